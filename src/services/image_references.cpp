/*
 * Maps a script's image reference to a drawing surface. Text starting with 'm' or a number from 0
 * names a window slot. Its canvas is made on first use, sized to the client area and handed to the
 * form. Numbers from -1 down to -kImageStoreEntries name image store entries, made empty on first
 * use. The form is told of the canvas again after growth, and given null before the canvas is
 * freed.
 */
#include "services/image_references.h"

#include <algorithm>
#include <new>

#include "script/expressions.h"

namespace rova {

namespace {

// The fallback that marks reference text that does not evaluate as an integer.
constexpr std::int32_t kNoReference = -10000;

} // namespace

// Uses a nothrow allocation, giving null if either the object or its pixel data could not be made.
// Assigning the new surface frees any surface the entry held before.
Surface* create_store_entry(Engine& engine, int entry) {
    if (entry < 0 || entry >= kImageStoreEntries) return nullptr;
    std::unique_ptr<Surface> surface(new (std::nothrow) Surface());
    if (!surface || surface->data() == nullptr) return nullptr;
    engine.images.entries[static_cast<std::size_t>(entry)] = std::move(surface);
    return engine.images.entries[static_cast<std::size_t>(entry)].get();
}

Surface* ensure_window_canvas(Engine& engine, int index) {
    if (!engine.window_table.exists(index)) return nullptr;
    WindowRecord& record = engine.window_table.slots[static_cast<std::size_t>(index)];
    // An existing canvas is reused unchanged.
    if (record.canvas) return record.canvas.get();
    std::unique_ptr<Surface> canvas(new (std::nothrow) Surface());
    if (!canvas || canvas->data() == nullptr) return nullptr;
    const platform::Rect client = record.form->client_rect();
    // A window too large for the limit keeps a canvas of 1 x 1 that grows as far as drawing allows.
    canvas->resize(std::max(client.width, 1), std::max(client.height, 1));
    record.canvas = std::move(canvas);
    record.form->show_canvas(record.canvas.get());
    return record.canvas.get();
}

// Grows the canvas to the current client size; it is not shrunk here.
void repaint_from_canvas(Engine& engine, int index) {
    if (!engine.window_table.exists(index)) return;
    WindowRecord& record = engine.window_table.slots[static_cast<std::size_t>(index)];
    if (!record.canvas) return;
    const platform::Rect client = record.form->client_rect();
    record.canvas->grow_to(client.width, client.height);
    // Growing may have moved the rows: the form is told again.
    record.form->show_canvas(record.canvas.get());
}

void release_window_canvas(Engine& engine, int index) {
    // Checks only the slot range, not whether a window exists. The form loses its pointer before
    // the canvas is freed, so it never holds freed pixels.
    if (index < 0 || index >= kWindowSlots) return;
    WindowRecord& record = engine.window_table.slots[static_cast<std::size_t>(index)];
    if (record.form) record.form->show_canvas(nullptr);
    record.canvas.reset();
}

Surface* resolve_image_reference(Engine& engine, std::string_view reference) {
    // Any text starting with 'm' names window 0.
    if (!reference.empty() && reference[0] == 'm') return ensure_window_canvas(engine, 0);
    const std::int32_t n = evaluate_integer(reference, kNoReference);
    if (n == kNoReference) return nullptr;
    if (n >= 0) return n < kWindowSlots ? ensure_window_canvas(engine, n) : nullptr;
    if (n < -kImageStoreEntries) return nullptr;
    // Numbers count down from -1: -1 is entry 0 and -kImageStoreEntries is the last entry.
    const int entry = -n - 1;
    Surface* surface = engine.images.entries[static_cast<std::size_t>(entry)].get();
    return surface != nullptr ? surface : create_store_entry(engine, entry);
}

} // namespace rova
