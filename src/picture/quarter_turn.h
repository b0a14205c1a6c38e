#pragma once
// A picture turned by a quarter turn onto another picture.

#include "picture/pixel_rows.h"

namespace rova {

enum class TurnDirection { CounterClockwise, Clockwise };

// Source pixel (x, y) of a W x H source goes to (y, W - 1 - x) counter-clockwise and to (H - 1 - y, x)
// clockwise. Destination pixels outside the turned area, or turned pixels outside the destination,
// are left alone. The two pictures must not share memory.
void quarter_turn(const PixelRows& source, const PixelRows& destination, TurnDirection direction);

} // namespace rova
