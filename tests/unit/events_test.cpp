// Raising events, window-scoped names, the pending list, doevent and due events.
#include <gtest/gtest.h>

#include "base/messages.h"
#include "image_builder.h"
#include "script/events.h"

namespace rova {
namespace {

using test::load_lines;
using test::value_of;

// Each test gets a fresh engine whose host clock moves only when a test adds to host.now, so due
// times are checked to the millisecond without sleeping.
class Events : public testing::Test {
  protected:
    // Declared before engine, so it is built first and destroyed last, since the engine holds its
    // address.
    test::ManualClockHost host;
    Engine engine{&host};
    // A variable no handler has set reads as empty text here.
    std::string var(std::string_view name) { return value_of(engine, name); }
};

TEST_F(Events, WindowScopedNamesCarryTheGroupSuffix) {
    load_lines(engine, {"event.window:timer:clock()", "var.inc(grouped)", "event.end()",
                        "event.window:timer()", "var.inc(plain)", "event.end()"});
    engine.windows.names[3] = "clock";
    // Window 3, named clock, runs the grouped handler in window scope. Window 4 and the global
    // raise both fall to the plain one, giving grouped 1 and plain 2.
    EXPECT_TRUE(raise_event(engine, "window:timer", RunMode::Queued, 3, Scope::Window));
    EXPECT_TRUE(raise_event(engine, "window:timer", RunMode::Queued, 4, Scope::Window));
    EXPECT_TRUE(raise_event(engine, "window:timer", RunMode::Queued, 3, Scope::Global));
    EXPECT_EQ(var("grouped"), "1");
    EXPECT_EQ(var("plain"), "2");
}

TEST_F(Events, UnknownNamesAreRefusedWithoutQueueing) {
    load_lines(engine, {"event.go()", "event.end()"});
    engine.events.line_cursor = 0; // as if a handler ran
    // With the engine busy, a name that has no handler is refused and nothing is queued.
    EXPECT_FALSE(raise_event(engine, "stop", RunMode::Queued, 0, Scope::Global));
    EXPECT_EQ(engine.events.pending_count, 0);
}

TEST_F(Events, TwoHandlersOfOneNameRunInImageOrder) {
    load_lines(engine, {"event.go()", "&order=s({&order}a)", "event.end()", "event.go()",
                        "&order=s({&order}b)", "event.end()"});
    // Both go handlers run on one raise, each appending its letter, giving a then b.
    raise_event(engine, "go", RunMode::Queued, 0, Scope::Global);
    EXPECT_EQ(var("order"), "ab");
}

TEST_F(Events, BusyEngineQueuesAtMostTwoCopies) {
    load_lines(engine, {"event.a()", "b.raise()", "event.end()", "event.b()", "var.inc(b)", "event.end()",
                        "function.b:raise()", "function.end()"});
    engine.events.line_cursor = 0;
    // While busy, each raise returns false; the first two copies are kept and the third is
    // dropped.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(raise_event(engine, "b", RunMode::Queued, 0, Scope::Global));
    EXPECT_EQ(engine.events.pending_count, 2);
    // A cursor of -1 marks the engine idle; each call starts one copy, so the count falls from 2
    // to 1 to 0 while b climbs.
    engine.events.line_cursor = -1;
    run_due_events(engine);
    EXPECT_EQ(var("b"), "1");
    EXPECT_EQ(engine.events.pending_count, 1);
    run_due_events(engine);
    EXPECT_EQ(var("b"), "2");
    EXPECT_EQ(engine.events.pending_count, 0);
}

TEST_F(Events, PendingListHoldsTwoHundred) {
    std::vector<std::string> lines;
    engine.events.line_cursor = 0;
    // Of 250 names, the first 200 are kept in order, so slot 199 holds e199 and not e249.
    for (int i = 0; i < 250; ++i)
        queue_event(engine, "e" + std::to_string(i), 0, 0);
    EXPECT_EQ(engine.events.pending_count, 200);
    EXPECT_EQ(engine.events.pending[199].name, "e199");
}

TEST_F(Events, AnEventNeverInterruptsItself) {
    load_lines(engine, {"event.go()", "var.inc(n)", "again()", "event.end()", "function.again()",
                        "&refused=s(1)", "function.end()"});
    raise_event(engine, "go", RunMode::Queued, 0, Scope::Global);
    // Makes the engine look as if the go handler were still at its first line.
    engine.events.current_event = "go";
    engine.events.line_cursor = 1;
    // Refused outright, and unlike a busy queued raise it leaves nothing pending.
    EXPECT_FALSE(raise_event(engine, "go", RunMode::Now, 0, Scope::Global));
    EXPECT_EQ(engine.events.pending_count, 0);
}

TEST_F(Events, DoeventWaitsForItsDelay) {
    load_lines(engine, {"event.go()", "doevent.later(500)", "event.end()", "event.later()", "var.inc(ran)",
                        "event.end()"});
    raise_event(engine, "go", RunMode::Queued, 0, Scope::Global);
    ASSERT_EQ(engine.events.pending_count, 1);
    EXPECT_EQ(milliseconds_to_next_event(engine), 500);
    // At 499 ms nothing runs; one more millisecond makes the wait 0.
    host.now += 499;
    run_due_events(engine);
    EXPECT_EQ(var("ran"), "");
    host.now += 1;
    EXPECT_EQ(milliseconds_to_next_event(engine), 0);
    run_due_events(engine);
    EXPECT_EQ(var("ran"), "1");
    EXPECT_EQ(engine.events.pending_count, 0);
}

TEST_F(Events, DueTimesSurviveTheTickWrapping) {
    load_lines(engine, {"event.go()", "doevent.later(100)", "event.end()", "event.later()", "var.inc(ran)",
                        "event.end()"});
    // This is 16 ticks before the 32-bit count wraps, so the due time 0xFFFFFFF0 + 100 wraps to
    // 84.
    host.now = 0xFFFFFFF0u;
    raise_event(engine, "go", RunMode::Queued, 0, Scope::Global);
    // The clock now reads 34, before the due time of 84, so nothing runs; 60 more ticks make it 94
    // and later runs.
    host.now += 50; // wrapped past zero
    run_due_events(engine);
    EXPECT_EQ(var("ran"), "");
    host.now += 60;
    run_due_events(engine);
    EXPECT_EQ(var("ran"), "1");
}

TEST_F(Events, PendingNamesWithoutHandlerAreDroppedWhenDue) {
    load_lines(engine, {"event.go()", "doevent.nobody()", "doevent.nobody()", "doevent.later()",
                        "event.end()", "event.later()", "var.inc(ran)", "event.end()"});
    raise_event(engine, "go", RunMode::Queued, 0, Scope::Global);
    // Both doevents of nobody are queued, even though no handler has that name.
    EXPECT_EQ(engine.events.pending_count, 3);
    host.now += 1;
    // Handlerless names are dropped as they come due without using up the one start, so later
    // still runs on this call.
    run_due_events(engine);
    EXPECT_EQ(var("ran"), "1");
    EXPECT_EQ(engine.events.pending_count, 0);
}

TEST_F(Events, OnlyOnePendingEventStartsPerIdleCall) {
    load_lines(engine, {"event.a()", "var.inc(a)", "event.end()", "event.b()", "var.inc(b)", "event.end()"});
    queue_event(engine, "a", 0, 0);
    queue_event(engine, "b", 0, 0);
    // Two events due at once start one per call: a now, b on the next call.
    run_due_events(engine);
    EXPECT_EQ(var("a"), "1");
    EXPECT_EQ(var("b"), "");
    run_due_events(engine);
    EXPECT_EQ(var("b"), "1");
}

TEST_F(Events, HandlerReachingTheImageEndStopsSilently) {
    load_lines(engine, {"event.error()", "var.inc(errors)", "event.end()", "event.go()", "&x=s(1)"});
    // The go handler has no event.end; running off the image ends it without raising error.
    raise_event(engine, "go", RunMode::Queued, 0, Scope::Global);
    EXPECT_EQ(var("x"), "1");
    EXPECT_EQ(var("errors"), "");
    EXPECT_EQ(engine.events.line_cursor, -1);
}

TEST_F(Events, OutermostHandlerEndLeavesNoFunctionOrLoopOpen) {
    // An error inside a function inside loops: the error handler's event.end ends everything.
    load_lines(engine, {"event.go()", "for(i,0,3)", "while(1)", "f()", "while.end()", "for.next()",
                        "event.end()", "function.f()", "nosuch()", "function.end()", "event.error()",
                        "var.inc(errors)", "event.end()"});
    // nosuch is undefined, so the call inside f inside both loops raises error. That handler's
    // event.end resets depth to -1 and empties the function and loop stacks.
    raise_event(engine, "go", RunMode::Queued, 0, Scope::Global);
    EXPECT_EQ(var("errors"), "1");
    EXPECT_EQ(engine.calls.depth, -1);
    EXPECT_TRUE(engine.calls.current_function.empty());
    EXPECT_TRUE(engine.control.whiles.empty());
    EXPECT_TRUE(engine.control.fors.empty());
}

TEST_F(Events, HaltStopsTheHandlerAfterItsStatement) {
    load_lines(engine, {"event.go()", "&a=s(1)", "&b=s(2)", "event.end()"});
    // Set before the raise, halt still lets the first statement run and stops the handler before
    // the second.
    engine.events.halt = true;
    raise_event(engine, "go", RunMode::Queued, 0, Scope::Global);
    EXPECT_EQ(var("a"), "1");
    EXPECT_EQ(var("b"), "");
}

TEST_F(Events, StopFlagRefusesEverything) {
    load_lines(engine, {"event.go()", "&a=s(1)", "event.end()"});
    // The stop flag refuses even a run-now raise, so the assignment never happens.
    engine.statement.stop = true;
    EXPECT_FALSE(raise_event(engine, "go", RunMode::Now, 0, Scope::Global));
    EXPECT_EQ(var("a"), "");
}

// Run-now raises nest up to the limit; the next one is refused and reported as a script error, whose
// own `error` event waits in the pending list until the handlers have returned.
TEST_F(Events, RunNowNestingStopsAtItsLimit) {
    load_lines(engine, {"event.go()", "var.inc(ran)", "event.end()", "event.error()", "var.inc(errors)",
                        "event.end()"});
    engine.events.line_cursor = 0; // as if a handler ran
    // One below the limit the raise runs at once, and the counter is restored after the handler
    // returns.
    engine.events.run_now_nesting = limits::kRunNowNesting - 1;
    EXPECT_TRUE(raise_event(engine, "go", RunMode::Now, 0, Scope::Global));
    EXPECT_EQ(var("ran"), "1");
    EXPECT_EQ(engine.events.run_now_nesting, limits::kRunNowNesting - 1);
    // At the limit go is refused. The error event waits first in the pending list instead of
    // running now.
    engine.events.run_now_nesting = limits::kRunNowNesting;
    engine.events.line_cursor = 0;
    EXPECT_FALSE(raise_event(engine, "go", RunMode::Now, 0, Scope::Global));
    EXPECT_EQ(var("ran"), "1");
    EXPECT_EQ(var("errors"), "");
    EXPECT_NE(engine.error_report.find(msg::kEventsNestedTooDeep), std::string::npos);
    ASSERT_EQ(engine.events.pending_count, 1);
    EXPECT_EQ(engine.events.pending[0].name, "error");
    // Queued raises are not nested: they wait as before.
    EXPECT_FALSE(raise_event(engine, "go", RunMode::Queued, 0, Scope::Global));
    // The refused queued raise adds go behind error.
    EXPECT_EQ(engine.events.pending_count, 2);
    engine.events.run_now_nesting = 0;
    // Clearing the nesting and marking the engine idle lets error, first in the list, run on this
    // call.
    engine.events.line_cursor = -1;
    run_due_events(engine);
    EXPECT_EQ(var("errors"), "1");
}

} // namespace
} // namespace rova
