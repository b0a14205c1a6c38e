// Window motion: the step of a gliding window against worked numbers (friction, edges, corners, going
// out, saturation), the throw at a drag release, direction arithmetic, and a drag through a window's
// own input handlers on a platform without a window system.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/compiler.h"
#include "domains/ui/motion.h"
#include "domains/ui/windows.h"
#include "fake_platform.h"
#include "image_builder.h"
#include "script/script_image.h"
#include "state/engine.h"

namespace rova {
namespace {

using motion::MotionLimits;
using motion::MotionState;
using motion::StepOutcome;

constexpr std::int32_t kRight = 270;
constexpr std::int32_t kDown = 0;
constexpr std::int32_t kUp = 180;
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();

MotionState moving(std::int32_t direction, std::int32_t speed, std::int32_t friction, float x, float y) {
    MotionState state;
    state.direction = direction;
    state.speed = speed;
    state.friction = friction;
    state.sensibility = 10;
    state.x = x;
    state.y = y;
    return state;
}

const MotionLimits kRoom{100, 80}; // a 100 × 80 pixel room for the window's left and top

TEST(MotionStep, FrictionGlideStopsWhereTheNumbersSay) {
    // speed(5) with friction 1: 4.9 pixels, then 4.8, ... nothing in the 50th step, the 51st ends.
    MotionState state = moving(kRight, 500, 1, 0.0f, 5000.0f);
    const MotionLimits wide{100000, 100000};
    StepOutcome first = motion::step(state, wide);
    EXPECT_TRUE(first.moved);
    EXPECT_FLOAT_EQ(state.x, 490.0f);
    EXPECT_EQ(state.speed, 490);
    motion::step(state, wide);
    EXPECT_FLOAT_EQ(state.x, 970.0f);
    for (int i = 3; i <= 49; ++i)
        motion::step(state, wide);
    EXPECT_EQ(state.speed, 10);
    const float before_last = state.x;
    StepOutcome fiftieth = motion::step(state, wide);
    EXPECT_TRUE(fiftieth.moved);
    EXPECT_FALSE(fiftieth.ended);
    EXPECT_EQ(state.speed, 0);
    EXPECT_FLOAT_EQ(state.x, before_last);
    EXPECT_FLOAT_EQ(state.x, 12250.0f); // 10 × (49 + 48 + ... + 1) hundredths
    EXPECT_FLOAT_EQ(state.y, 5000.0f);
    StepOutcome last = motion::step(state, wide);
    EXPECT_TRUE(last.ended);
    EXPECT_FALSE(last.moved);
}

struct EdgeCase {
    const char* name;
    std::int32_t direction;
    float x, y;
    bool can_go_out;
    float want_x, want_y;
    std::int32_t want_direction;
    bool right, left, bottom, top;
};

class MotionEdges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(MotionEdges, BouncesOffTheEdgesItTouches) {
    const EdgeCase& c = GetParam();
    MotionState state = moving(c.direction, 1000, 0, c.x, c.y);
    state.can_go_out = c.can_go_out;
    const StepOutcome out = motion::step(state, kRoom);
    EXPECT_TRUE(out.moved);
    EXPECT_NEAR(state.x, c.want_x, 0.01);
    EXPECT_NEAR(state.y, c.want_y, 0.01);
    EXPECT_EQ(state.direction, c.want_direction);
    EXPECT_EQ(out.hit_right, c.right);
    EXPECT_EQ(out.hit_left, c.left);
    EXPECT_EQ(out.hit_bottom, c.bottom);
    EXPECT_EQ(out.hit_top, c.top);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MotionEdges,
    ::testing::Values(
        // 10 pixels right from 95: held at 100, turned to 90 (left).
        EdgeCase{"right_edge_stops_and_turns", kRight, 9500, 4000, false, 10000, 4000, 90, true, false, false,
                 false},
        // May go out: it passes the edge and still turns.
        EdgeCase{"right_edge_going_out", kRight, 9500, 4000, true, 10500, 4000, 90, true, false, false,
                 false},
        // Lying on the left edge while moving down: the left edge every step, direction unchanged.
        EdgeCase{"left_edge_while_moving_down", kDown, 0, 1000, false, 0, 2000, 0, false, true, false, false},
        // Up through the top: held at 0, turned down.
        EdgeCase{"top_edge", kUp, 5000, 500, false, 5000, 0, 0, false, false, false, true},
        // Diagonally into the bottom right corner (315: right and down): both parts mirror, 135 is
        // left and up.
        EdgeCase{"bottom_right_corner", 315, 9800, 7800, false, 10000, 8000, 135, true, false, true, false},
        // Diagonally up and left into the top left corner (135): mirrors to 315.
        EdgeCase{"top_left_corner", 135, 300, 300, false, 0, 0, 315, false, true, false, true}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST(MotionStep, LeftEdgeRaisesOnEveryStep) {
    MotionState state = moving(kDown, 100, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        const StepOutcome out = motion::step(state, kRoom);
        EXPECT_TRUE(out.hit_left) << "step " << i;
    }
    EXPECT_EQ(state.direction, kDown);
    EXPECT_FLOAT_EQ(state.y, 300.0f);
}

TEST(MotionStep, NothingWithoutSensibilityOrDuringADrag) {
    MotionState off = moving(kRight, 1000, 0, 100, 100);
    off.sensibility = 0;
    EXPECT_FALSE(motion::step(off, kRoom).ran);
    MotionState held = moving(kRight, 1000, 0, 100, 100);
    held.dragging = true;
    EXPECT_FALSE(motion::step(held, kRoom).ran);
    EXPECT_FLOAT_EQ(held.x, 100.0f);
    EXPECT_EQ(held.speed, 1000);
}

TEST(MotionStep, AtRestEndsAndPutsTheWindowBackInside) {
    MotionState outside = moving(kRight, 0, 1, 12345, -50);
    const StepOutcome out = motion::step(outside, kRoom);
    EXPECT_TRUE(out.ended);
    EXPECT_FALSE(out.moved);
    EXPECT_FLOAT_EQ(outside.x, 10000.0f);
    EXPECT_FLOAT_EQ(outside.y, 0.0f);
    MotionState free = moving(kRight, 0, 1, 12345, -50);
    free.can_go_out = true;
    EXPECT_TRUE(motion::step(free, kRoom).ended);
    EXPECT_FLOAT_EQ(free.x, 12345.0f);
}

TEST(MotionStep, SpeedAndPositionSaturate) {
    // Friction of the lowest 32-bit value speeds the window up past the 32-bit range: the speed stops
    // at its largest value, the position at the largest place a window can have.
    MotionState state = moving(kRight, kInt32Max - 5, kInt32Min, 0, 0);
    state.can_go_out = true;
    for (int i = 0; i < 3; ++i)
        motion::step(state, {100000, 100000});
    EXPECT_EQ(state.speed, kInt32Max);
    EXPECT_FLOAT_EQ(state.x, static_cast<float>(motion::kStoredLimit));
    EXPECT_EQ(motion::stored_to_pixels(state.x), 32767);
    // Far out to the left at the largest speed: the place stops where X can still put a window.
    MotionState left = moving(90, kInt32Max, 0, 0, 0);
    left.can_go_out = true;
    EXPECT_TRUE(motion::step(left, kRoom).hit_left);
    EXPECT_EQ(motion::stored_to_pixels(left.x), -32767);
    EXPECT_EQ(motion::stored_to_pixels(1e30f), 32767);
    EXPECT_EQ(motion::stored_to_pixels(-1e30f), -32767);
    EXPECT_EQ(motion::stored_to_pixels(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(MotionDirection, WrapsByModulo) {
    struct Case {
        std::int64_t in;
        std::int32_t want;
    };
    const Case cases[] = {
        {400, 40}, {-1, 359}, {360, 0}, {270 + 2147483647LL, 37}, {-2147483648LL - 270, 322}};
    for (const Case& c : cases)
        EXPECT_EQ(motion::wrap_direction(c.in), c.want) << c.in;
    EXPECT_EQ(motion::direction_from_script(0), 270);
    EXPECT_EQ(motion::direction_from_script(90), 180);
    EXPECT_EQ(motion::direction_from_script(300), 330);
    EXPECT_EQ(motion::direction_from_script(kInt32Min), 38);
}

TEST(MotionMove, AlongAndAgainstTheDirection) {
    const motion::StoredPoint along = motion::moved_by({1000, 1000}, kRight, 500, true);
    EXPECT_NEAR(along.x, 1500.0f, 0.01);
    EXPECT_NEAR(along.y, 1000.0f, 0.01);
    const motion::StoredPoint against = motion::moved_by({1000, 1000}, kRight, 500, false);
    EXPECT_NEAR(against.x, 500.0f, 0.01);
    const motion::StoredPoint far = motion::moved_by({0, 0}, kDown, kInt32Max, true);
    EXPECT_FLOAT_EQ(far.y, static_cast<float>(motion::kStoredLimit));
}

struct ThrowCase {
    const char* name;
    motion::ThrowSamples samples;
    std::int32_t sensibility;
    int axis;
    bool thrown;
    std::int32_t direction;
    std::int32_t speed;
};

class MotionThrow : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(MotionThrow, FromTheLastCursorMotion) {
    const ThrowCase& c = GetParam();
    const auto thrown = motion::throw_motion(c.samples, {c.sensibility, c.axis, 1024, 768});
    ASSERT_EQ(thrown.has_value(), c.thrown);
    if (!thrown) return;
    EXPECT_EQ(thrown->direction, c.direction);
    EXPECT_EQ(thrown->speed, c.speed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MotionThrow,
    ::testing::Values(
        // Right and a little down: atan2(-1, -10) = -174.29°, + 90 → -84 → 276; (10240 + 768) × 10 ÷ 1000.
        ThrowCase{"right_and_down", {100, 100, 110, 101}, 10, 0, true, 276, 110},
        ThrowCase{"purely_horizontal", {100, 100, 130, 100}, 10, 0, false, 0, 0},
        ThrowCase{"purely_vertical", {100, 100, 100, 130}, 10, 0, false, 0, 0},
        ThrowCase{"no_sensibility", {100, 100, 110, 101}, 0, 0, false, 0, 0},
        // Up and right, horizontal only: 225 becomes exactly 270 (right).
        ThrowCase{"up_right_horizontal_only", {100, 100, 110, 90}, 10, 1, true, 270, 179},
        // The same throw vertical only: 225 lies between 90 and 270, so up (180).
        ThrowCase{"up_right_vertical_only", {100, 100, 110, 90}, 10, 2, true, 180, 179},
        // Down and left, vertical only: atan2(-10, 10) = -45°, + 90 → 45 → 0 (down).
        ThrowCase{"down_left_vertical_only", {100, 100, 90, 110}, 10, 2, true, 0, 179},
        // A throw across the whole 32-bit range with the largest sensibility saturates.
        ThrowCase{
            "saturates", {kInt32Min, kInt32Min, kInt32Max, kInt32Max}, kInt32Max, 0, true, 315, kInt32Max}),
    [](const ::testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.name); });

TEST(MotionThrowSpeed, NoThrowWithoutSpeed) {
    // (100 × 1 + 100 × 1) × 1 ÷ 1000 is 0: the window stays.
    EXPECT_FALSE(motion::throw_motion({100, 100, 101, 101}, {1, 0, 100, 100}).has_value());
    EXPECT_TRUE(motion::throw_motion({100, 100, 101, 101}, {5, 0, 100, 100}).has_value());
}

// A drag through the window's own input handlers, on a platform without a window system.
class MotionDrag : public ::testing::Test {
  protected:
    void SetUp() override {
        engine.app.platform = &platform;
        ASSERT_TRUE(create_main_window(engine));
        // Handlers for the events the drag may raise, so each can be counted.
        std::string source;
        for (const char* name : {"anim:start", "mouse:click", "mouse:up"})
            source += std::string("event.") + name + "()\nvar.inc(" + counter(name) + ")\nevent.end()\n";
        auto compiled = compiler::compile_source(source);
        ASSERT_TRUE(compiled.errors.empty());
        compiler::complement(compiled.image);
        auto image = ScriptImage::from_text(compiled.image);
        ASSERT_FALSE(image.is_error());
        engine.image = image.release_value();
        WindowRecord& main = record();
        main.form->resize_to(50, 50);
        main.stored_x = 20000; // 200, 300
        main.stored_y = 30000;
        position_sync_pass(engine);
        main.anim_sensibility = 10;
    }
    static std::string counter(const char* name) {
        std::string text(name);
        for (char& c : text)
            if (c == ':') c = '_';
        return text;
    }
    int count(const char* name) {
        const int index = engine.variables.find(counter(name));
        return index < 0 ? 0 : std::stoi(engine.variables.at(index).elements[0]);
    }
    WindowRecord& record() { return engine.window_table.slots[0]; }
    platform::FormEvents& input() { return *record().events; }

    // Press at a screen point inside the window, then let the drag delay pass.
    void press(platform::Point screen) {
        const platform::Point at{screen.x - record().form->left(), screen.y - record().form->top()};
        input().mouse_down(platform::MouseButton::Left, at, screen);
        host.now += 200;
    }
    void move_to(platform::Point screen) {
        const platform::Point at{screen.x - record().form->left(), screen.y - record().form->top()};
        input().mouse_move(at, screen);
        position_sync_pass(engine);
    }
    void release(platform::Point screen) {
        const platform::Point at{screen.x - record().form->left(), screen.y - record().form->top()};
        input().mouse_up(platform::MouseButton::Left, at, screen);
    }

    test::FakePlatform platform;
    test::ManualClockHost host;
    Engine engine{&host};
};

TEST_F(MotionDrag, OnePointerEventThrowsFromThePressPoint) {
    press({210, 310});
    move_to({230, 320}); // the window follows to 220, 310
    ASSERT_EQ(record().form->left(), 220);
    release({230, 320});
    // From the press point: dx = -20, dy = -10: atan2 → -153.43° + 90 → -63 → 297;
    // (1024 × 20 + 768 × 10) × 10 ÷ 1000 = 281. Never from the screen's corner.
    EXPECT_EQ(count("anim:start"), 1);
    EXPECT_EQ(count("mouse:up"), 1);
    EXPECT_EQ(count("mouse:click"), 0);
    EXPECT_EQ(engine.window_table.anim_direction[0], 297);
    EXPECT_EQ(record().anim_speed, 281);
    EXPECT_TRUE(record().anim_running);
}

TEST_F(MotionDrag, LongerDragsThrowFromTheSampleBeforeTheLast) {
    press({210, 310});
    move_to({220, 320});
    move_to({240, 330});
    move_to({250, 331});
    release({250, 331}); // from (240, 330): dx = -10, dy = -1, as in the worked throw
    EXPECT_EQ(engine.window_table.anim_direction[0], 276);
    EXPECT_EQ(record().anim_speed, 110);
}

TEST_F(MotionDrag, PressStopsAGlideAndAHorizontalReleaseNeitherThrowsNorClicks) {
    record().anim_speed = 900;
    press({210, 310});
    EXPECT_EQ(record().anim_speed, 0);
    move_to({240, 310});
    release({240, 310});
    EXPECT_EQ(count("anim:start"), 0);
    EXPECT_EQ(count("mouse:click"), 0);
    EXPECT_EQ(count("mouse:up"), 1);
    EXPECT_EQ(record().anim_speed, 0);
}

} // namespace
} // namespace rova
