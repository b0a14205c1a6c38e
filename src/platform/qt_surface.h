// A surface's rows seen as a QImage, without a copy: what QPainter draws on and from.
#pragma once

#include <QImage>

#include "picture/surface.h"

namespace rova::platform {

// Valid while the surface keeps its size and format. Blue, green, red rows are Format_BGR888; the
// 32-bit form (blue, green, red, unused) is Format_RGB32 on this little-endian machine.
inline QImage wrap_surface(Surface& surface) {
    const QImage::Format format =
        surface.bytes_per_pixel() == 4 ? QImage::Format_RGB32 : QImage::Format_BGR888;
    PixelRows rows = surface.rows();
    return QImage(rows.data, rows.width, rows.height, static_cast<qsizetype>(rows.stride), format);
}

} // namespace rova::platform
