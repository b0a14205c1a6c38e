// `draw.<w>.paint`: shows (part of) a window's canvas on the window.
#include "base/messages.h"
#include "domains/graphics/draw_words.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "services/image_references.h"

namespace rova {

TextResult draw_paint(Engine& engine) {
    const std::string_view name = engine.keyword(2);
    // A keyword beginning with m means slot 0; any other keyword is read as an integer, with -1 as
    // the fallback, which the range check below rejects.
    const int index = !name.empty() && name[0] == 'm' ? 0 : evaluate_integer(name, -1);
    // The window table holds 0 .. 254.
    if (index < 0 || index >= kWindowSlots) {
        report_script_error(engine, msg::kWindowIndexInvalid);
        return std::nullopt;
    }
    // With no x given, the whole window is repainted from its canvas, and the existence checks
    // below are skipped.
    if (engine.argument(1).empty()) {
        repaint_from_canvas(engine, index);
        return std::nullopt;
    }
    // A missing window or canvas is silently ignored; no script error is reported.
    if (!engine.window_table.exists(index)) return std::nullopt;
    WindowRecord& record = engine.window_table.slots[static_cast<std::size_t>(index)];
    if (!record.canvas) return std::nullopt;
    const platform::Rect client = record.form->client_rect();
    const int x = int_arg(engine, 1, 0);
    const int y = int_arg(engine, 2, 0);
    // Width and height default to the client area right of and below (x, y): a client area 400
    // wide with x = 100 gives w = 300.
    const int w = int_arg(engine, 3, client.width - x);
    const int h = int_arg(engine, 4, client.height - y);
    const platform::Rect source{x, y, w, h};
    // Each omitted target field takes the source's value, so leaving all four out paints the part
    // in place at the same size.
    const platform::Rect target{int_arg(engine, 5, x), int_arg(engine, 6, y), int_arg(engine, 7, w),
                                int_arg(engine, 8, h)};
    record.form->paint_canvas_part(source, target);
    return std::nullopt;
}

} // namespace rova
