// `draw.<img>.text`, its font words and `text.ex`. The font belongs to the surface and stays set.
#include <algorithm>

#include "domains/graphics/draw_words.h"
#include "platform/platform.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova {

namespace {

// A face name holds at most this many bytes, as font descriptions always did.
constexpr std::size_t kFaceBytes = 31;
constexpr int kBoldWeight = 700;

TextResult text_write(Engine&, Surface&);
TextResult text_getwidth(Engine&, Surface&);
TextResult text_size(Engine&, Surface&);
TextResult text_height(Engine&, Surface&);
TextResult text_charset(Engine&, Surface&);
TextResult text_style(Engine&, Surface&);
TextResult text_font(Engine&, Surface&);
TextResult text_ex(Engine&, Surface&);

// `draw.<img>.text.<word>`: keyword field 4 (empty: write the text).
constexpr SurfaceWord kTextWords[] = {
    {"", text_write},          {"getwidth", text_getwidth}, {"size", text_size}, {"height", text_height},
    {"charset", text_charset}, {"style", text_style},       {"font", text_font}, {"ex", text_ex},
};

// Character set names a script may give instead of the platform's number.
struct CharsetName {
    std::string_view name;
    int code;
};
constexpr CharsetName kCharsets[] = {
    {"ansi", 0},     {"default", 1},      {"symbol", 2},        {"mac", 77},      {"shiftjis", 128},
    {"hangul", 129}, {"gb2312", 134},     {"chinesebig5", 136}, {"oem", 255},     {"johab", 130},
    {"hebrew", 177}, {"arabic", 178},     {"greek", 161},       {"turkish", 162}, {"vietnamese", 163},
    {"thai", 222},   {"easteurope", 238}, {"russian", 204},     {"baltic", 186},
};

platform::SurfacePainter* painter_of(Engine& engine) {
    return engine.app.platform != nullptr ? engine.app.platform->painter() : nullptr;
}

platform::TextExtent measure(Engine& engine, const FontState& font, std::string_view text) {
    platform::SurfacePainter* painter = painter_of(engine);
    return painter != nullptr ? painter->measure_text(font, text) : platform::TextExtent{};
}

// Writes the text with its top-left corner at (x, y), growing the surface to hold it.
void write_at(Engine& engine, Surface& surface, std::int64_t x, std::int64_t y, std::string_view text,
              platform::TextExtent extent) {
    surface.drawing.brush_style = BrushStyle::Clear;
    surface.grow_to(x + extent.width, y + extent.height);
    if (platform::SurfacePainter* painter = painter_of(engine)) painter->text(surface, x, y, text);
}

// Aligned in the box (w, h) when its sides are given: "center", "right" / "center", "bottom".
TextResult text_write(Engine& engine, Surface& surface) {
    std::int64_t x = int_arg(engine, 1, 0);
    std::int64_t y = int_arg(engine, 2, 0);
    const std::string_view text = engine.argument(5);
    const platform::TextExtent extent = measure(engine, surface.drawing.font, text);
    if (!engine.argument(3).empty()) {
        const std::int64_t w = int_arg(engine, 3, 0);
        if (engine.argument(7) == "center") x += w / 2 - extent.width / 2;
        if (engine.argument(7) == "right") x += w - extent.width;
    }
    if (!engine.argument(4).empty()) {
        const std::int64_t h = int_arg(engine, 4, 0);
        if (engine.argument(8) == "center") y += h / 2 - extent.height / 2;
        if (engine.argument(8) == "bottom") y += h - extent.height;
    }
    surface.drawing.font.colour = static_cast<Colour>(int_arg(engine, 6, 0));
    write_at(engine, surface, x, y, text, extent);
    return std::nullopt;
}

TextResult text_getwidth(Engine& engine, Surface& surface) {
    return number_text(measure(engine, surface.drawing.font, engine.argument(1)).width);
}

TextResult text_size(Engine& engine, Surface& surface) {
    surface.drawing.font.points = int_arg(engine, 1, 10);
    surface.drawing.font.pixel_height = 0;
    return std::nullopt;
}

TextResult text_height(Engine& engine, Surface& surface) {
    surface.drawing.font.pixel_height = std::abs(int_arg(engine, 1, 10));
    return std::nullopt;
}

// A number is the platform's character set code; a name from the table stands for its code.
TextResult text_charset(Engine& engine, Surface& surface) {
    for (const CharsetName& charset : kCharsets) {
        if (charset.name == engine.argument(1)) {
            surface.drawing.font.charset = charset.code;
            return std::nullopt;
        }
    }
    surface.drawing.font.charset = int_arg(engine, 1, surface.drawing.font.charset);
    return std::nullopt;
}

TextResult text_style(Engine& engine, Surface& surface) {
    FontState& font = surface.drawing.font;
    font.bold = truth_arg(engine, 1);
    font.italic = truth_arg(engine, 2);
    font.underline = truth_arg(engine, 3);
    font.strikeout = truth_arg(engine, 4);
    font.weight = 0;
    return std::nullopt;
}

// The " Bold" the name once carried becomes the font's bold style: font matching knows no such face.
TextResult text_font(Engine& engine, Surface& surface) {
    surface.drawing.font.face = std::string(engine.argument(1));
    if (truth_arg(engine, 2)) surface.drawing.font.bold = true;
    return std::nullopt;
}

// A fresh font from the arguments; every other field starts from zero. Writes the text unless keyword
// field 5 is `getwidth`. Result: the text's width in the new font.
TextResult text_ex(Engine& engine, Surface& surface) {
    FontState font;
    font.face = std::string(engine.argument(4).substr(0, kFaceBytes));
    if (!engine.argument(5).empty()) font.pixel_height = std::abs(int_arg(engine, 5, 0));
    if (!engine.argument(7).empty()) {
        const int weight = int_arg(engine, 7, 0);
        font.weight = weight == 1 ? kBoldWeight : std::clamp(weight, 0, 1000);
    }
    if (!engine.argument(8).empty()) font.average_width = std::max(int_arg(engine, 8, 0), 0);
    if (!engine.argument(9).empty())
        font.angle_tenths =
            static_cast<int>(std::clamp<std::int64_t>(std::int64_t{int_arg(engine, 9, 0)} * 10, -3600, 3600));
    if (!engine.argument(10).empty()) font.italic = engine.argument(10) == "1";
    if (!engine.argument(11).empty()) font.underline = engine.argument(11) == "1";
    font.colour =
        engine.argument(6).empty() ? surface.drawing.font.colour : static_cast<Colour>(int_arg(engine, 6, 0));
    surface.drawing.font = font;
    surface.drawing.brush_style = BrushStyle::Clear;
    const std::string_view text = engine.argument(3);
    const platform::TextExtent extent = measure(engine, font, text);
    // Extended text never grows the surface: it may stand at any angle.
    if (engine.keyword(5) != "getwidth")
        if (platform::SurfacePainter* painter = painter_of(engine))
            painter->text(surface, int_arg(engine, 1, 0), int_arg(engine, 2, 0), text);
    return number_text(extent.width);
}

} // namespace

TextResult draw_text(Engine& engine, Surface& surface) {
    for (const SurfaceWord& word : kTextWords) {
        if (word.keyword == engine.keyword(4)) return word.handler(engine, surface);
    }
    return unknown_command(engine);
}

} // namespace rova
