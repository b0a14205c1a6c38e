#pragma once
// The scaled copy: a source area stretched or shrunk onto a destination area, on the effect steps,
// with the deformation shift, and with doubled pixels when the effect mode is not normal.

#include "picture/effect_settings.h"
#include "picture/picture_area.h"
#include "picture/pixel_rows.h"

namespace rova {

// Reads only source pixels inside the source and writes only inside the destination; a destination
// pixel whose source lies outside stays as it was. The two pictures must not share memory. Nothing
// happens when the source area starts beyond the source (narrower than from.x or lower than from.y).
void scaled_copy(const PixelRows& source, const PictureArea& from, const PixelRows& destination,
                 const PictureArea& to, const EffectSettings& effects, const DeformSettings& deform);

} // namespace rova
