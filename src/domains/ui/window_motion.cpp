/*
 * Runs the motion arithmetic of motion.h on one window's numbers and raises the events it reports.
 * step_window_motion copies direction, speed, sensibility, friction, stored position and flags
 * into a MotionState, steps it against the limits from limits_of, writes the result back and then
 * raises the events. The anim_busy flag is set while those events run, so a step arriving
 * meanwhile is skipped, and it is cleared only if the window is still open afterwards.
 * throw_window turns the last cursor samples into a direction and speed, raises `anim:start` and
 * starts the timer through start_window_motion.
 */
#include "domains/ui/window_motion.h"

#include "domains/ui/motion.h"
#include "script/events.h"

namespace rova {

namespace {

// The largest left and top the window may take: inside its parent's area, or the screen's.
motion::MotionLimits limits_of(Engine& engine, const WindowRecord& record) {
    // Example: a 200x100 window in an 800x600 parent gets {600, 500}. Without a parent or
    // platform, the limits are {0, 0}.
    const int width = record.form->width();
    const int height = record.form->height();
    if (engine.window_table.exists(record.parent)) {
        const platform::Form& parent = *engine.window_table.slots[record.parent].form;
        return {parent.width() - width, parent.height() - height};
    }
    if (!engine.app.platform) return {0, 0};
    return {engine.app.platform->screen_width() - width, engine.app.platform->screen_height() - height};
}

// Raises one of the step's events; false once the window is gone (a handler closed it).
bool raise(Engine& engine, int index, const char* name) {
    raise_event(engine, name, RunMode::Queued, index, Scope::Window);
    // The existence check runs after the raise, because a handler may close the window before this
    // returns.
    return engine.window_table.exists(index);
}

// An edge's own event, then the one every edge raises.
bool raise_edge(Engine& engine, int index, bool edge_raised) {
    // The specific edge event is raised as the argument first, and the general one only if the
    // window survived it.
    return edge_raised && raise(engine, index, "hit:screenborder");
}

} // namespace

void start_window_motion(Engine& engine, int index) {
    WindowRecord& record = engine.window_table.slots[index];
    if (!record.form) return;
    record.anim_running = true;
    // Both the flag and the form's motion timer are set. The timer's ticks reach
    // step_window_motion through WindowFormEvents::motion_step.
    record.form->set_motion_timer(true);
}

void stop_window_motion(Engine& engine, int index) {
    WindowRecord& record = engine.window_table.slots[index];
    record.anim_running = false;
    // The flag is cleared even when the form is already gone.
    if (record.form) record.form->set_motion_timer(false);
}

void step_window_motion(Engine& engine, int index) {
    WindowTable& table = engine.window_table;
    if (!table.exists(index)) return;
    WindowRecord& record = table.slots[index];
    // Skips a step that arrives while an earlier step's events are still being raised.
    if (record.anim_busy) return;
    motion::MotionState state{table.anim_direction[index], record.anim_speed,     record.anim_sensibility,
                              record.anim_friction,        record.stored_x,       record.stored_y,
                              record.can_go_out,           record.drag_state == 2};
    const motion::StepOutcome outcome = motion::step(state, limits_of(engine, record));
    // A step that did not run writes nothing back and raises nothing.
    if (!outcome.ran) return;
    table.anim_direction[index] = state.direction;
    record.anim_speed = state.speed;
    record.stored_x = state.x;
    record.stored_y = state.y;
    // Set before any event so that a re-entrant step is skipped.
    record.anim_busy = true;
    // Each event may run its handler at once, and a handler may close the window: stop there.
    if (outcome.ended) {
        stop_window_motion(engine, index);
        if (!raise(engine, index, "anim:end")) return;
    }
    // Short-circuits: each event is raised only if its outcome flag is set and the window survived
    // every earlier one. Example: hitting right and bottom raises `anim:move`,
    // `hit:screenborder:right`, `hit:screenborder`, `hit:screenborder:bottom`, `hit:screenborder`.
    const bool open =
        (!outcome.moved || raise(engine, index, "anim:move")) &&
        (!outcome.hit_right || raise_edge(engine, index, raise(engine, index, "hit:screenborder:right"))) &&
        (!outcome.hit_left || raise_edge(engine, index, raise(engine, index, "hit:screenborder:left"))) &&
        (!outcome.hit_bottom || raise_edge(engine, index, raise(engine, index, "hit:screenborder:bottom"))) &&
        (!outcome.hit_top || raise_edge(engine, index, raise(engine, index, "hit:screenborder:top")));
    if (open) table.slots[index].anim_busy = false;
}

void throw_window(Engine& engine, int index, platform::Point release) {
    WindowRecord& record = engine.window_table.slots[index];
    if (!record.form || !engine.app.platform) return;
    // Uses the sample kept two cursor events back together with the release point.
    const motion::ThrowSamples samples{record.cursor_before_x, record.cursor_before_y, release.x, release.y};
    const motion::ThrowSetting setting{record.anim_sensibility, record.move_axis,
                                       engine.app.platform->screen_width(),
                                       engine.app.platform->screen_height()};
    const std::optional<motion::Throw> thrown = motion::throw_motion(samples, setting);
    // Without a throw, nothing is raised and the timer stays off.
    if (!thrown) return;
    engine.window_table.anim_direction[index] = thrown->direction;
    record.anim_speed = thrown->speed;
    // A handler of `anim:start` that closes the window keeps the timer from starting.
    if (!raise(engine, index, "anim:start")) return;
    start_window_motion(engine, index);
}

} // namespace rova
