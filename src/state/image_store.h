// The image store: 256 off-screen surfaces scripts name by negative image references, and the
// engine-wide fields of the drawing commands.
#pragma once

#include <array>
#include <memory>

#include "picture/effect_settings.h"
#include "picture/surface.h"

namespace rova {

inline constexpr int kImageStoreEntries = 256;

struct ImageStore {
    std::array<std::unique_ptr<Surface>, kImageStoreEntries> entries; // none: the entry is empty
    // Where the last comparison of two pictures found its first difference (`draw.isequal.x/y`).
    int compare_x = 0;
    int compare_y = 0;
    // The effect and deformation settings of every scaled copy and blend (`draw.mx.effects/deform`).
    EffectSettings effects;
    DeformSettings deform;
};

} // namespace rova
