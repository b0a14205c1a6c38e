#pragma once
// The blend: a source area mixed into a destination area channel by channel, each channel taking its
// percentage of the difference, with the effect modes (channel cycle, sample and hold, doubled
// pixels), the steps, the channel read offsets, the deformation and an optional transparent colour.

#include <cstdint>

#include "picture/effect_settings.h"
#include "picture/picture_area.h"
#include "picture/pixel_rows.h"

namespace rova {

// The transparent colour of a blend: source pixels of this colour leave the destination alone.
struct ColourKey {
    bool on = false;
    std::int32_t colour = 0; // a colour number; -1 takes the source's pixel at the area's top-left corner
};

inline constexpr std::int32_t kKeyFromSourceCorner = -1;

// Reads only source bytes inside the source's rows (offsets included) and writes only inside the
// destination; a destination pixel whose source lies outside stays as it was. The two pictures must
// not share memory. Nothing happens when the area starts beyond the source.
void blend(const PixelRows& source, const PictureArea& from, const PixelRows& destination,
           const PictureArea& to, const ColourKey& key, const EffectSettings& effects,
           const DeformSettings& deform);

} // namespace rova
