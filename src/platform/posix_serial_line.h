// The terminal settings of a raw serial line, as a pure function so they can be checked without a
// device (a pseudo-terminal forces 8 data bits and drops parity, so tests cannot read them back there).
#pragma once

#include <termios.h>

#include "platform/serial_port.h"

namespace rova::platform {

// The record for `settings` built on `current`: raw mode, receiver on, modem lines ignored, no flow
// control, the data bits, parity (mark and space through CMSPAR; parity checking for odd and mark only)
// and stop bits. The speed is not set here. False when the data bits lie outside 5 to 8.
bool build_serial_termios(const termios& current, const SerialLineSettings& settings, termios& out);

// The speed constant for a standard rate, or 0 when the rate needs a custom divisor.
speed_t standard_serial_speed(std::int64_t baud);

// Sets a rate that has no constant (BOTHER); false when the line refuses it.
bool set_custom_serial_speed(int fd, std::int64_t baud);

} // namespace rova::platform
