// `draw.<img>.copyfrom.<src>`, `brushfrom.<src>`, `rotate.<src>` and `isegual.<src>`: pictures copied
// between surfaces, and `draw.mx.effects` / `draw.mx.deform`, the engine-wide settings that shape the
// scaled copies and blends. Keyword field 4 names the source.
#include <memory>

#include "base/messages.h"
#include "domains/graphics/draw_words.h"
#include "picture/blend.h"
#include "picture/channel_brush.h"
#include "picture/picture_compare.h"
#include "picture/quarter_turn.h"
#include "picture/raster_ops.h"
#include "picture/scaled_copy.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "services/image_references.h"

namespace rova {
namespace {

TextResult draw_copyfrom(Engine& engine, Surface& destination);
TextResult draw_brushfrom(Engine& engine, Surface& destination);
TextResult draw_rotate(Engine& engine, Surface& destination);
TextResult draw_isegual(Engine& engine, Surface& destination);
TextResult draw_mx_effects(Engine& engine);
TextResult draw_mx_deform(Engine& engine);

// `draw.<img>.<word>.<src>`
constexpr SurfaceWord kTransferWords[] = {
    {"copyfrom", draw_copyfrom},
    {"brushfrom", draw_brushfrom},
    {"rotate", draw_rotate},
    {"isegual", draw_isegual},
};

// `draw.mx.<word>`
struct MxWord {
    std::string_view keyword;
    TextResult (*handler)(Engine&);
};
constexpr MxWord kMxWords[] = {
    {"effects", draw_mx_effects},
    {"deform", draw_mx_deform},
};

// The transfers work on 24- or 32-bit rows as they are; a surface at a lower depth is taken to 24
// bits first (it already stores 24-bit rows, so only its format changes) and stays there.
void ensure_direct_colour(Surface& surface) {
    if (surface.bits() < 24) surface.set_bits(24);
}

// The source surface of keyword field 4, ready for reading; none after "Invalid image.".
Surface* source_surface(Engine& engine) {
    Surface* source = resolve_image_reference(engine, engine.keyword(4));
    if (source == nullptr) report_script_error(engine, msg::kInvalidImage);
    return source;
}

// The rows to read from: the source's own, or, when the source is the destination, a copy taken now
// so that no pixel is read after it was written. Empty rows when memory for the copy is short.
struct SourceRows {
    std::unique_ptr<Surface> snapshot;
    PixelRows rows;
};

SourceRows rows_to_read(Surface& source, const Surface& destination) {
    SourceRows result;
    if (&source != &destination) {
        result.rows = source.rows();
        return result;
    }
    result.snapshot = source.clone();
    if (result.snapshot) result.rows = result.snapshot->rows();
    return result;
}

// The destination becomes a copy of the source: size, format and pixels; its drawing state stays.
void copy_whole(Surface& destination, const Surface& source) {
    if (&destination == &source) return;
    std::unique_ptr<Surface> copy = source.clone();
    if (!copy) return;
    DrawingState drawing = destination.drawing;
    destination = std::move(*copy);
    destination.drawing = std::move(drawing);
}

// Scaled copy and blend: both pictures grow to hold their areas, unless the area starts beyond the
// source, in which case nothing happens.
bool prepare_areas(Surface& source, const PictureArea& from, Surface& destination, const PictureArea& to) {
    if (source.width() < from.x || source.height() < from.y) return false;
    source.grow_to(from.x + from.w, from.y + from.h);
    destination.grow_to(to.x + to.w, to.y + to.h);
    return true;
}

// copyfrom.<src>(sx, sy, w, h, dx, dy, dw, dh, opacity, transparent, key)
TextResult draw_copyfrom(Engine& engine, Surface& destination) {
    Surface* source = source_surface(engine);
    if (source == nullptr) return std::nullopt;
    if (engine.argument(1).empty()) {
        copy_whole(destination, *source);
        return std::nullopt;
    }
    const PictureArea from{int_arg(engine, 1, 0), int_arg(engine, 2, 0),
                           int_arg(engine, 3, destination.width()), int_arg(engine, 4, destination.height())};
    const PictureArea to{int_arg(engine, 5, 0), int_arg(engine, 6, 0),
                         int_arg(engine, 7, static_cast<std::int32_t>(from.w)),
                         int_arg(engine, 8, static_cast<std::int32_t>(from.h))};
    // 1. The opacity sets all three channel shares, unless it begins with `m` (keep the effect settings').
    EffectSettings& effects = engine.images.effects;
    const std::string_view opacity = engine.argument(9);
    if (opacity.empty() || (opacity[0] != 'm' && opacity[0] != 'M'))
        effects.set_percentages(int_arg(engine, 9, 100));
    // 2. The transparent colour.
    const ColourKey key{truth_arg(engine, 10), int_arg(engine, 11, 0)};
    ensure_direct_colour(*source);
    ensure_direct_colour(destination);
    // 3. The destination grows to hold the area.
    destination.grow_to(to.x + to.w, to.y + to.h);
    const bool plain =
        effects.percent[0] == 100 && effects.percent[1] == 100 && effects.percent[2] == 100 && !key.on;
    const bool same_size = from.w == to.w && from.h == to.h;
    // 4. Plain copies of the same size go through the destination's copy mode; plain copies of another
    // size are scaled copies; everything else is blended.
    if (plain && same_size) {
        const SourceRows read = rows_to_read(*source, destination);
        copy_with_raster_op(destination.rows(), to.x, to.y, read.rows, Area{from.x, from.y, to.w, to.h},
                            destination.drawing.copy_mode, destination.drawing.brush_colour);
        return std::nullopt;
    }
    if (!prepare_areas(*source, from, destination, to)) return std::nullopt;
    const SourceRows read = rows_to_read(*source, destination);
    if (plain)
        scaled_copy(read.rows, from, destination.rows(), to, effects, engine.images.deform);
    else
        blend(read.rows, from, destination.rows(), to, key, effects, engine.images.deform);
    return std::nullopt;
}

// brushfrom.<src>(sx, sy, w, h, dx, dy, colour, strength, channel)
TextResult draw_brushfrom(Engine& engine, Surface& destination) {
    Surface* source = source_surface(engine);
    if (source == nullptr) return std::nullopt;
    const std::int64_t sx = int_arg(engine, 1, 0);
    const std::int64_t sy = int_arg(engine, 2, 0);
    const PictureArea to{int_arg(engine, 5, 0), int_arg(engine, 6, 0),
                         int_arg(engine, 3, destination.width()), int_arg(engine, 4, destination.height())};
    const std::string_view channel = engine.argument(9);
    ChannelBrush brush{int_arg(engine, 7, 0), int_arg(engine, 8, 100), kRed};
    if (!channel.empty() && channel[0] == 'b') brush.channel = kBlue;
    if (!channel.empty() && channel[0] == 'g') brush.channel = kGreen;
    ensure_direct_colour(*source);
    ensure_direct_colour(destination);
    source->grow_to(sx + to.w, sy + to.h);
    destination.grow_to(to.x + to.w, to.y + to.h);
    const SourceRows read = rows_to_read(*source, destination);
    channel_brush(read.rows, sx, sy, destination.rows(), to, brush);
    return std::nullopt;
}

// rotate.<src>(direction): "0" a quarter turn counter-clockwise, anything else clockwise.
TextResult draw_rotate(Engine& engine, Surface& destination) {
    Surface* source = source_surface(engine);
    if (source == nullptr) return std::nullopt;
    const TurnDirection direction =
        engine.argument(1) == "0" ? TurnDirection::CounterClockwise : TurnDirection::Clockwise;
    ensure_direct_colour(*source);
    ensure_direct_colour(destination);
    const SourceRows read = rows_to_read(*source, destination);
    if (read.rows.data == nullptr) return std::nullopt;
    destination.grow_to(read.rows.height, read.rows.width);
    quarter_turn(read.rows, destination.rows(), direction);
    return std::nullopt;
}

// isegual.<src>(x, y, w, h, sx, sy, ignore): the destination's colour at the first difference.
TextResult draw_isegual(Engine& engine, Surface& destination) {
    Surface* source = source_surface(engine);
    if (source == nullptr) return std::nullopt;
    const PictureArea at{int_arg(engine, 1, 0), int_arg(engine, 2, 0), int_arg(engine, 3, source->width()),
                         int_arg(engine, 4, source->height())};
    const std::int64_t sx = int_arg(engine, 5, 0);
    const std::int64_t sy = int_arg(engine, 6, 0);
    ensure_direct_colour(*source);
    ensure_direct_colour(destination);
    source->grow_to(sx + at.w, sy + at.h);
    destination.grow_to(at.x + at.w, at.y + at.h);
    // Reading only: one surface may be both sides without a copy.
    const std::optional<PictureDifference> difference =
        first_difference(source->rows(), sx, sy, destination.rows(), at, int_arg(engine, 7, 0));
    engine.images.compare_x = difference ? static_cast<int>(difference->x) : 0;
    engine.images.compare_y = difference ? static_cast<int>(difference->y) : 0;
    if (!difference) return std::nullopt;
    return number_text(difference->colour);
}

// draw.mx.effects(mode, xstep, ystep, blue %, green %, red %, blue offset, green offset, red offset,
// cycle): each argument left empty keeps its setting.
TextResult draw_mx_effects(Engine& engine) {
    EffectSettings& effects = engine.images.effects;
    effects.mode = int_arg(engine, 1, effects.mode);
    effects.x_step = int_arg(engine, 2, effects.x_step);
    effects.y_step = int_arg(engine, 3, effects.y_step);
    for (int c = 0; c < 3; ++c)
        effects.percent[c] = int_arg(engine, 4 + c, effects.percent[c]);
    for (int c = 0; c < 3; ++c)
        effects.offset[c] = int_arg(engine, 7 + c, effects.offset[c]);
    effects.cycle = int_arg(engine, 10, effects.cycle);
    return std::nullopt;
}

// draw.mx.deform(top-left, top-right, bottom-left, bottom-right)
TextResult draw_mx_deform(Engine& engine) {
    DeformSettings& deform = engine.images.deform;
    for (int corner = 0; corner < 4; ++corner)
        deform.corner[corner] = int_arg(engine, 1 + corner, deform.corner[corner]);
    return std::nullopt;
}

} // namespace

const SurfaceWord* find_transfer_word(std::string_view keyword) {
    for (const SurfaceWord& word : kTransferWords)
        if (word.keyword == keyword) return &word;
    return nullptr;
}

TextResult (*find_mx_word(std::string_view keyword))(Engine&) {
    for (const MxWord& word : kMxWords)
        if (word.keyword == keyword) return word.handler;
    return nullptr;
}

void blend_translucent_shape(Engine& engine, Surface& surface, Surface& shape, const PictureArea& to,
                             std::int32_t opacity, std::uint32_t key) {
    EffectSettings& effects = engine.images.effects;
    effects.set_percentages(opacity);
    const PictureArea from{0, 0, to.w, to.h};
    ensure_direct_colour(surface);
    ensure_direct_colour(shape);
    if (!prepare_areas(shape, from, surface, to)) return;
    blend(shape.rows(), from, surface.rows(), to, {true, static_cast<std::int32_t>(key)}, effects,
          engine.images.deform);
}

} // namespace rova
