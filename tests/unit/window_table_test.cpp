// The window table: 255 slots, window names, the high-water mark, the skip-once index, stored positions
// in hundredths of a pixel with the position pass, group names on window events, and the form input
// rules that close windows or stay quiet.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/compiler.h"
#include "domains/ui/windows.h"
#include "engine/application_events.h"
#include "fake_platform.h"
#include "script/events.h"
#include "script/script_image.h"
#include "state/engine.h"

namespace rova {
namespace {

class WindowTableTest : public ::testing::Test {
  protected:
    WindowTableTest() { engine.use_desktop(&platform.desktop()); }

    void SetUp() override {
        engine.app.platform = &platform;
        ASSERT_TRUE(create_main_window(engine));
    }

    // Loads handlers that report their own name through the fatal box.
    void load_handlers(const std::vector<std::string>& names) {
        std::string source;
        for (const std::string& name : names)
            source += "event." + name + "()\nsystem.message(\"" + name + "\")\nevent.end()\n";
        auto compiled = compiler::compile_source(source);
        ASSERT_TRUE(compiled.errors.empty());
        compiler::complement(compiled.image);
        auto image = ScriptImage::from_text(compiled.image);
        ASSERT_FALSE(image.is_error());
        engine.image = image.release_value();
    }

    // `window.create(shown, group, movable, on top, escape closes, right click closes, can go out)`
    int create(std::vector<std::string> arguments = {"1"}) {
        held = std::move(arguments);
        for (std::size_t i = 0; i < engine.statement.arguments.size(); ++i)
            engine.statement.arguments[i] = i < held.size() ? std::string_view(held[i]) : std::string_view();
        const TextResult made = create_window(engine, false);
        return made ? std::stoi(*made) : -1;
    }
    test::FakeForm& form(int index) {
        return static_cast<test::FakeForm&>(*engine.window_table.slots[index].form);
    }

    test::FakePlatform platform;
    test::RecordingHost host{platform};
    Engine engine{&host};
    std::vector<std::string> held;
};

TEST_F(WindowTableTest, WindowNames) {
    ASSERT_EQ(create(), 1);
    ASSERT_EQ(create(), 2);
    ASSERT_EQ(create(), 3);
    unload_window(engine, 2);
    const std::pair<const char*, int> cases[] = {{"main", 0}, {"0", 0},    {"3", 3},   {"1", 1},
                                                 {"2", -1},   {"255", -1}, {"-1", -1}, {"", -1},
                                                 {"254", -1}, {"MAIN", -1}};
    for (const auto& [name, index] : cases)
        EXPECT_EQ(resolve_window_name(engine, name), index) << name;
}

TEST_F(WindowTableTest, SlotsFillLowestFirstUpTo254) {
    for (int expected = 1; expected < kWindowSlots; ++expected)
        ASSERT_EQ(create(), expected);
    EXPECT_EQ(create(), -1); // full: no text, nothing changes
    EXPECT_EQ(engine.window_table.high_water, kWindowSlots);
    unload_window(engine, 3);
    EXPECT_FALSE(engine.window_table.exists(3));
    EXPECT_EQ(create(), 3);
}

TEST_F(WindowTableTest, HighWaterMarkNeverFalls) {
    EXPECT_EQ(engine.window_table.high_water, 1);
    create();
    create();
    EXPECT_EQ(engine.window_table.high_water, 3);
    unload_window(engine, 2);
    unload_window(engine, 1);
    EXPECT_EQ(engine.window_table.high_water, 3);
    EXPECT_EQ(create(), 1);
    EXPECT_EQ(engine.window_table.high_water, 3);
}

TEST_F(WindowTableTest, PositionPassAppliesHundredthsAndSkipsTheNewWindowOnce) {
    const int w = create();
    EXPECT_EQ(engine.window_table.skip_once, w);
    WindowRecord& record = engine.window_table.slots[w];
    record.stored_x = 12'399.0f; // 123.99 px: the pass cuts, it does not round
    record.stored_y = -250.0f;
    position_sync_pass(engine);
    EXPECT_EQ(form(w).left(), 0); // left alone once
    EXPECT_EQ(engine.window_table.skip_once, -1);
    position_sync_pass(engine);
    EXPECT_EQ(form(w).left(), 123);
    EXPECT_EQ(form(w).top(), -2);
    // A window moved by other means springs back; with the sync off it stays where it was put.
    form(w).move_to(500, 500);
    position_sync_pass(engine);
    EXPECT_EQ(form(w).left(), 123);
    record.position_sync = false;
    form(w).move_to(500, 500);
    position_sync_pass(engine);
    EXPECT_EQ(form(w).left(), 500);
}

// An idle engine moves nothing: a window at its stored place stays untouched however many passes run,
// and every window, synced or not, has its frame checked.
TEST_F(WindowTableTest, PositionPassLeavesAWindowAtItsPlaceAlone) {
    const int w = create();
    WindowRecord& record = engine.window_table.slots[w];
    record.stored_x = 4'000.0f;
    record.stored_y = 3'000.0f;
    position_sync_pass(engine); // the skipped pass after the create
    position_sync_pass(engine);
    EXPECT_EQ(form(w).moves, 1);
    for (int pass = 0; pass < 50; ++pass)
        position_sync_pass(engine);
    EXPECT_EQ(form(w).moves, 1);
    record.position_sync = false;
    position_sync_pass(engine);
    EXPECT_EQ(form(w).frame_checks, 53);
}

// A window system that keeps the window elsewhere is asked twice for the same place, not on every
// pass; a new stored place is asked for again.
TEST_F(WindowTableTest, PositionPassStopsAskingAWindowSystemThatRefuses) {
    const int w = create();
    WindowRecord& record = engine.window_table.slots[w];
    position_sync_pass(engine); // the skipped pass after the create
    form(w).keeps_place = true;
    record.stored_x = 10'000.0f;
    for (int pass = 0; pass < 20; ++pass)
        position_sync_pass(engine);
    EXPECT_EQ(form(w).moves, 2);
    record.stored_x = 20'000.0f;
    for (int pass = 0; pass < 20; ++pass)
        position_sync_pass(engine);
    EXPECT_EQ(form(w).moves, 4);
    // Moved elsewhere by someone else, it is asked again.
    form(w).x = 7;
    position_sync_pass(engine);
    EXPECT_EQ(form(w).moves, 5);
    form(w).keeps_place = false;
    form(w).x = 8;
    position_sync_pass(engine);
    EXPECT_EQ(form(w).left(), 200);
}

// A maximized or minimized window is the window system's: the pass leaves it, and the stored place
// applies again once the window is normal.
TEST_F(WindowTableTest, PositionPassLeavesMaximizedAndMinimizedWindows) {
    const int w = create();
    WindowRecord& record = engine.window_table.slots[w];
    position_sync_pass(engine); // the skipped pass after the create
    record.stored_x = 5'000.0f;
    for (const platform::WindowState state :
         {platform::WindowState::Maximized, platform::WindowState::Minimized}) {
        form(w).state = state;
        position_sync_pass(engine);
        EXPECT_EQ(form(w).moves, 0);
    }
    form(w).state = platform::WindowState::Normal;
    position_sync_pass(engine);
    EXPECT_EQ(form(w).left(), 50);
}

TEST_F(WindowTableTest, GroupNamesSuffixWindowEventsOnly) {
    load_handlers({"mouse:down:cards", "mouse:down", "winmove", "unload:cards"});
    const int grouped = create({"1", "cards"});
    const int plain = create({"1", ""});
    raise_event(engine, "mouse:down", RunMode::Now, grouped, Scope::Window);
    raise_event(engine, "mouse:down", RunMode::Now, plain, Scope::Window);
    raise_event(engine, "winmove", RunMode::Now, grouped, Scope::Global);
    unload_window(engine, grouped);
    EXPECT_EQ(host.boxes,
              (std::vector<std::string>{"mouse:down:cards", "mouse:down", "winmove", "unload:cards"}));
    // The slot's group goes with the window.
    EXPECT_EQ(engine.windows.name_of(grouped), "");
}

TEST_F(WindowTableTest, RightClickClosingRaisesNoMouseEvents) {
    load_handlers({"mouse:up", "mouse:rightclick", "mouse:right:click", "unload", "window:close"});
    const int closes = create({"1", "", "1", "1", "1", "1"});
    const int stays = create({"1", "", "1", "1", "1", "0"});
    auto& closing = *engine.window_table.slots[closes].events;
    closing.mouse_up(platform::MouseButton::Right, {1, 1}, {1, 1});
    EXPECT_FALSE(engine.window_table.exists(closes));
    host.boxes.push_back("--");
    engine.window_table.slots[stays].events->mouse_up(platform::MouseButton::Right, {1, 1}, {1, 1});
    EXPECT_TRUE(engine.window_table.exists(stays));
    EXPECT_EQ(host.boxes, (std::vector<std::string>{"unload", "window:close", "--", "mouse:rightclick",
                                                    "mouse:right:click"}));
}

TEST_F(WindowTableTest, HeldKeyRaisesOneDownAndEscapeCloses) {
    load_handlers({"keyboard:down", "keyboard:up"});
    const int w = create();
    auto& events = *engine.window_table.slots[w].events;
    events.key_down('A', false);
    events.key_down('A', false); // auto-repeat
    events.key_down('A', false);
    events.key_up('A');
    EXPECT_EQ(host.boxes, (std::vector<std::string>{"keyboard:down", "keyboard:up"}));
    events.key_down('B', true); // any key while Escape is held
    EXPECT_FALSE(engine.window_table.exists(w));
}

TEST_F(WindowTableTest, CloseRequestOfTheMainWindowShutsDown) {
    load_handlers({"window:close", "unload", "terminate"});
    const int other = create();
    engine.window_table.slots[other].events->close_requested(); // Alt+F4 on another window: nothing
    EXPECT_TRUE(engine.window_table.exists(other));
    EXPECT_TRUE(host.boxes.empty());
    engine.window_table.slots[0].events->close_requested();
    // Once stopping, the windows' own close events do not run any more.
    EXPECT_EQ(host.boxes, (std::vector<std::string>{"unload", "terminate"}));
    EXPECT_TRUE(engine.statement.stop);
    EXPECT_FALSE(engine.window_table.exists(0));
    EXPECT_FALSE(engine.window_table.exists(1));
    EXPECT_TRUE(platform.quit_requested);
}

TEST_F(WindowTableTest, MainWindowSkipsItsFirstTwoFocusEvents) {
    load_handlers({"window:gotfocus", "window:activate"});
    auto& events = *engine.window_table.slots[0].events;
    events.activated(true);
    events.activated(true);
    events.activated(true);
    EXPECT_EQ(host.boxes, (std::vector<std::string>{"window:activate", "window:activate", "window:gotfocus",
                                                    "window:activate"}));
}

} // namespace
} // namespace rova

namespace rova {
namespace {

TEST_F(WindowTableTest, ApplicationWideInputRaisesScopedThenGlobalNames) {
    load_handlers({"mouse:global:lbutton:down", "mouse:global:left:down", "keyboard:global:down",
                   "window:moved", "minimize", "restore"});
    EngineApplicationEvents events(engine);
    events.global_input(platform::GlobalInput::LeftDown, 0);
    events.global_input(platform::GlobalInput::KeyDown, 0x41);
    events.global_input(platform::GlobalInput::WindowMoved, 0);
    events.minimized();
    events.restored();
    EXPECT_EQ(engine.window_table.global_last_key, 0x41);
    EXPECT_EQ(host.boxes,
              (std::vector<std::string>{"mouse:global:lbutton:down", "mouse:global:left:down",
                                        "keyboard:global:down", "window:moved", "minimize", "restore"}));
}

TEST_F(WindowTableTest, EscapedExceptionRunsTheHandlerOrEndsTheRun) {
    EngineApplicationEvents events(engine);
    events.exception_escaped("out of memory");
    EXPECT_EQ(engine.error_report, "out of memory");
    EXPECT_TRUE(platform.quit_requested); // no handler: the application ends
    platform.quit_requested = false;
    load_handlers({"exception"});
    events.exception_escaped("again");
    EXPECT_EQ(host.boxes, (std::vector<std::string>{"exception"}));
    EXPECT_FALSE(platform.quit_requested);
}

} // namespace
} // namespace rova
