// The `draw` domain: the image store's management words, and the sub-commands that draw on the
// surface an image reference names.
#include <array>
#include <cstdlib>

#include "base/messages.h"
#include "domains/domain_handlers.h"
#include "domains/graphics/draw_words.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "services/image_references.h"

namespace rova {

namespace {

TextResult mem_exists(Engine&);
TextResult mem_create(Engine&);
TextResult mem_delete(Engine&);
TextResult isequal_x(Engine&);
TextResult isequal_y(Engine&);

TextResult surface_setpixel(Engine&, Surface&);
TextResult surface_getpixel(Engine&, Surface&);
TextResult surface_copymode(Engine&, Surface&);
TextResult surface_width(Engine&, Surface&);
TextResult surface_height(Engine&, Surface&);
TextResult surface_size(Engine&, Surface&);
TextResult surface_pixelformat(Engine&, Surface&);

// `draw.mem.<word>` and `draw.isequal.<word>`: keyword fields 2 and 3.
struct StoreWord {
    std::string_view group;
    std::string_view keyword;
    TextResult (*handler)(Engine&);
};
constexpr StoreWord kStoreWords[] = {
    {"mem", "exists", mem_exists}, {"mem", "create", mem_create}, {"mem", "delete", mem_delete},
    {"isequal", "x", isequal_x},   {"isequal", "y", isequal_y},
};

// `draw.<img>.<word>`
constexpr SurfaceWord kSurfaceWords[] = {
    {"line", draw_line},
    {"rect", draw_rect},
    {"ellipse", draw_ellipse},
    {"polygon", draw_polygon},
    {"setpixel", surface_setpixel},
    {"getpixel", surface_getpixel},
    {"copymode", surface_copymode},
    {"width", surface_width},
    {"height", surface_height},
    {"size", surface_size},
    {"pixelformat", surface_pixelformat},
    {"text", draw_text},
    {"load", draw_load},
    {"save", draw_save},
};

struct CopyModeName {
    std::string_view name;
    std::uint32_t code;
};
// `copymode` matches these names exactly and with case; every name is distinct, so at most one
// applies.
constexpr CopyModeName kCopyModes[] = {
    {"dstinvert", 0x00550009},  {"mergecopy", 0x00C000CA},   {"mergepaint", 0x00BB0226},
    {"notsrccopy", 0x00330008}, {"notsrcerase", 0x001100A6}, {"patcopy", 0x00F00021},
    {"patinvert", 0x005A0049},  {"srcand", 0x008800C6},      {"srccopy", 0x00CC0020},
    {"srcerase", 0x00440328},   {"srcinvert", 0x00660046},
};

// The entry of `draw.mem.exists/delete`: |n + 1| in 64 bits, so -1 is entry 0 and 1 is entry 2.
std::int64_t store_entry_arg(Engine& engine) {
    // A missing argument falls back to 2, which is entry 3.
    return std::llabs(static_cast<std::int64_t>(int_arg(engine, 1, 2)) + 1);
}

TextResult mem_exists(Engine& engine) {
    const std::int64_t entry = store_entry_arg(engine);
    // Entries past the store answer `-1`, a third value beside the two truth results.
    if (entry >= kImageStoreEntries) return std::string("-1");
    return truth(engine.images.entries[static_cast<std::size_t>(entry)] != nullptr);
}

TextResult mem_create(Engine& engine) {
    // Entry 255 is left to references: create hands out 0 .. 254.
    for (int entry = 0; entry < kImageStoreEntries - 1; ++entry) {
        // Entries are scanned from 0, so the lowest free one is taken.
        if (engine.images.entries[static_cast<std::size_t>(entry)]) continue;
        // A creation failure returns nothing at once, and later free entries are not tried.
        if (create_store_entry(engine, entry) == nullptr) return std::nullopt;
        // The reference is the negated entry minus one, which `store_entry_arg` turns back: entry
        // 4 gives -5, and |-5 + 1| is 4.
        return number_text(-(entry + 1));
    }
    // With every entry from 0 to 254 in use, there is no result.
    return std::nullopt;
}

TextResult mem_delete(Engine& engine) {
    const std::int64_t entry = store_entry_arg(engine);
    if (entry >= kImageStoreEntries) {
        // Unlike `exists`, an out-of-range entry here is a script error.
        report_script_error(engine, msg::kInvalidImage);
        return std::nullopt;
    }
    engine.images.entries[static_cast<std::size_t>(entry)].reset();
    return std::nullopt;
}

// Reports the x value held in the store's compare fields; nothing is computed here.
TextResult isequal_x(Engine& engine) {
    return number_text(engine.images.compare_x);
}

TextResult isequal_y(Engine& engine) {
    return number_text(engine.images.compare_y);
}

TextResult surface_setpixel(Engine& engine, Surface& surface) {
    surface.set_pixel(int_arg(engine, 1, 0), int_arg(engine, 2, 0),
                      static_cast<Colour>(int_arg(engine, 3, 0)));
    return std::nullopt;
}

// Reads (x, y), then up to five more pairs; the first pair with an empty x ends the list.
TextResult surface_getpixel(Engine& engine, Surface& surface) {
    // Each colour is printed through a cast to a signed 32-bit number.
    std::string colours =
        number_text(static_cast<std::int32_t>(surface.pixel(int_arg(engine, 1, 0), int_arg(engine, 2, 0))));
    // n runs 3, 5, 7, 9, 11, giving at most six pixels joined by the array separator.
    for (int n = 3; n <= 11; n += 2) {
        // Pairs after the first empty x are ignored, even if they are filled.
        if (engine.argument(n).empty()) break;
        colours += kArraySeparator;
        colours += number_text(
            static_cast<std::int32_t>(surface.pixel(int_arg(engine, n, 0), int_arg(engine, n + 1, 0))));
    }
    return colours;
}

TextResult surface_copymode(Engine& engine, Surface& surface) {
    for (const CopyModeName& mode : kCopyModes) {
        // An unknown name leaves the current copy mode as it was.
        if (mode.name == engine.argument(1)) surface.drawing.copy_mode = mode.code;
    }
    return std::nullopt;
}

TextResult surface_width(Engine& engine, Surface& surface) {
    // With no argument the width is read; otherwise it is set and the height kept.
    if (engine.argument(1).empty()) return number_text(surface.width());
    surface.resize(int_arg(engine, 1, 0), surface.height());
    return std::nullopt;
}

TextResult surface_height(Engine& engine, Surface& surface) {
    if (engine.argument(1).empty()) return number_text(surface.height());
    surface.resize(surface.width(), int_arg(engine, 1, 0));
    return std::nullopt;
}

TextResult surface_size(Engine& engine, Surface& surface) {
    // The width is set first, and the second resize reads the width just set, so both arguments
    // end up applied; a missing one counts as 0.
    surface.resize(int_arg(engine, 1, 0), surface.height());
    surface.resize(surface.width(), int_arg(engine, 2, 0));
    return std::nullopt;
}

TextResult surface_pixelformat(Engine& engine, Surface& surface) {
    // No argument means 24 bits.
    surface.set_bits(int_arg(engine, 1, 24));
    return std::nullopt;
}

} // namespace

TextResult draw_domain(Engine& engine) {
    const std::string_view group = engine.keyword(2);
    // Order matters: `mx` comes first, then the store groups, then `paint`, which runs for any
    // field 2 before that field is tried as an image reference.
    if (group == "mx") {
        if (TextResult (*handler)(Engine&) = find_mx_word(engine.keyword(3))) return handler(engine);
        return unknown_command(engine);
    }
    if (group == "mem" || group == "isequal") {
        for (const StoreWord& word : kStoreWords) {
            if (word.group == group && word.keyword == engine.keyword(3)) return word.handler(engine);
        }
        return unknown_command(engine);
    }
    if (engine.keyword(3) == "paint") return draw_paint(engine);
    Surface* surface = resolve_image_reference(engine, group);
    // A field 2 that names no surface is an unknown command, whatever field 3 says.
    if (surface == nullptr) return unknown_command(engine);
    for (const SurfaceWord& word : kSurfaceWords) {
        // The surface table is searched before the transfer words, so a name in both runs this
        // table's handler.
        if (word.keyword == engine.keyword(3)) return word.handler(engine, *surface);
    }
    if (const SurfaceWord* word = find_transfer_word(engine.keyword(3))) return word->handler(engine, *surface);
    return unknown_command(engine);
}

} // namespace rova
