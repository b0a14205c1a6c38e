// The `anim` domain: a script window's motion. `anim.<w>.<word>(...)`; each setter's getter is the
// same word with an empty argument.
#include "base/messages.h"
#include "domains/domain_handlers.h"
#include "domains/ui/motion.h"
#include "domains/ui/window_motion.h"
#include "domains/ui/windows.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova {

namespace {

TextResult direction(Engine&, int);
TextResult turn(Engine&, int);
TextResult move(Engine&, int);
TextResult sensibility(Engine&, int);
TextResult friction(Engine&, int);
TextResult speed(Engine&, int);

// One keyword paired with its handler; anim_domain compares keyword field 3 against each entry in
// table order and calls the first match with the resolved window index.
struct AnimWord {
    std::string_view keyword;
    TextResult (*handler)(Engine&, int);
};

// `anim.<w>.<word>`: keyword field 3.
constexpr AnimWord kWords[] = {
    {"direction", direction},     {"turn", turn},         {"move", move},
    {"sensibility", sensibility}, {"friction", friction}, {"speed", speed},
};

// Example: speed(5) stores 500, and speed() returns 500 / 100 = 5, with integer division.
constexpr std::int32_t kSpeedScale = 100; // the script's pixels per step, stored in hundredths
// move replaces this marker with the form's current left or top, times 100, before moving.
constexpr float kNotPlaced = -1.0f;       // a stored coordinate that takes the window's own place

// An empty first argument makes a word a read, so `speed()` reads and `speed(3)` writes.
bool getter(const Engine& engine) {
    return engine.argument(1).empty();
}

// The index comes from anim_domain, which has already rejected negative results.
WindowRecord& record_of(Engine& engine, int window) {
    return engine.window_table.slots[window];
}

TextResult direction(Engine& engine, int window) {
    std::int32_t& stored = engine.window_table.anim_direction[window];
    if (getter(engine)) return number_text(stored);
    // Script values are converted through direction_from_script; the getter returns the stored
    // value without converting back.
    stored = motion::direction_from_script(int_arg(engine, 1, 0));
    return std::nullopt;
}

// Keyword field 4 picks the side: `left` negates the amount, so turn.left(10) equals
// turn.right(-10); any other word, empty included, is an unknown command and leaves the direction
// untouched.
TextResult turn(Engine& engine, int window) {
    const std::string_view side = engine.keyword(4);
    std::int64_t amount = int_arg(engine, 1, 0);
    if (side == "left")
        amount = -amount;
    else if (side != "right")
        return unknown_command(engine);
    std::int32_t& stored = engine.window_table.anim_direction[window];
    // The sum is taken in 64 bits, so a large amount cannot overflow before wrap_direction brings
    // it back into range.
    stored = motion::wrap_direction(static_cast<std::int64_t>(stored) + amount);
    return std::nullopt;
}

// Moves the stored position by a distance in hundredths of a pixel: against the direction of travel,
// or along it with any fourth word (`move.on`).
TextResult move(Engine& engine, int window) {
    WindowRecord& record = record_of(engine, window);
    const platform::Rect place = record.form->frame_rect();
    // Seeding in hundredths: a frame left of 120 becomes 12000.0.
    if (record.stored_x == kNotPlaced) record.stored_x = static_cast<float>(place.left) * 100.0f;
    if (record.stored_y == kNotPlaced) record.stored_y = static_cast<float>(place.top) * 100.0f;
    // The distance is argument 1, default 0; a non-empty fourth keyword switches from against the
    // direction of travel to along it.
    const motion::StoredPoint moved =
        motion::moved_by({record.stored_x, record.stored_y}, engine.window_table.anim_direction[window],
                         int_arg(engine, 1, 0), !engine.keyword(4).empty());
    // Only the stored coordinates change here; the form itself is not moved by this handler.
    record.stored_x = moved.x;
    record.stored_y = moved.y;
    return std::nullopt;
}

TextResult sensibility(Engine& engine, int window) {
    WindowRecord& record = record_of(engine, window);
    if (getter(engine)) return number_text(record.anim_sensibility);
    record.anim_sensibility = int_arg(engine, 1, 0);
    return std::nullopt;
}

TextResult friction(Engine& engine, int window) {
    WindowRecord& record = record_of(engine, window);
    if (getter(engine)) return number_text(record.anim_friction);
    record.anim_friction = int_arg(engine, 1, 0);
    return std::nullopt;
}

TextResult speed(Engine& engine, int window) {
    WindowRecord& record = record_of(engine, window);
    if (getter(engine)) return number_text(record.anim_speed / kSpeedScale);
    // The product is formed in 64 bits and saturated to 32, so a huge script value clamps instead
    // of wrapping; the window is then repainted and its motion started.
    record.anim_speed = motion::saturate32(static_cast<std::int64_t>(int_arg(engine, 1, 0)) * kSpeedScale);
    repaint_from_canvas(engine, window);
    start_window_motion(engine, window);
    return std::nullopt;
}

} // namespace

// Resolves keyword field 2 to a window; a negative index reports a script error and yields no
// result, and an unmatched keyword field 3 is an unknown command.
TextResult anim_domain(Engine& engine) {
    const int window = resolve_window_name(engine, engine.keyword(2));
    if (window < 0) {
        report_script_error(engine, msg::kWindowIndexInvalid);
        return std::nullopt;
    }
    const std::string_view word = engine.keyword(3);
    for (const AnimWord& entry : kWords) {
        if (entry.keyword == word) return entry.handler(engine, window);
    }
    return unknown_command(engine);
}

} // namespace rova
