// Outlines, status icons and desktop bars as the engine hands them to the platform: what reaches the
// form, what is refused before it does, and what goes with a window when it is unloaded.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compiler/compiler.h"
#include "domains/ui/windows.h"
#include "fake_platform.h"
#include "script/events.h"
#include "script/script_image.h"
#include "state/engine.h"

namespace rova {
namespace {

class WindowShapeTest : public ::testing::Test {
  protected:
    WindowShapeTest() { engine.use_desktop(&platform.desktop()); }

    void SetUp() override {
        engine.app.platform = &platform;
        ASSERT_TRUE(create_main_window(engine));
    }

    // Runs the lines as the main window's `load` handler.
    void run(const std::string& lines) {
        auto compiled = compiler::compile_source("event.load()\n" + lines + "\nevent.end()\n");
        ASSERT_TRUE(compiled.errors.empty());
        compiler::complement(compiled.image);
        auto image = ScriptImage::from_text(compiled.image);
        ASSERT_FALSE(image.is_error());
        engine.image = image.release_value();
        raise_event(engine, "load", RunMode::Now, 0, Scope::Window);
    }

    std::string variable(std::string_view name) {
        return engine.variables.at(engine.variables.find_or_create(name)).elements[0];
    }

    test::FakePlatform platform;
    test::RecordingHost host{platform};
    Engine engine{&host};
};

TEST_F(WindowShapeTest, IconAndBarGoWithTheirWindow) {
    // 61 ASCII bytes, then a two-byte letter across the 63-byte cut.
    run("&w=window.create(1)\n"
        "window.&w.height(40)\n"
        "window.&w.statusicon.show(\"" +
        std::string(62, 'a') +
        "\xC3\xA9zzz\", icon.ico)\n"
        "window.&w.appbar.enable(1)\n"
        "window.&w.appbar.refreshpos(3)\n"
        "window.&w.close()");
    const std::vector<std::string> expected = {"icon " + std::string(62, 'a'), "bar 3 0,728,1024,40",
                                               "icon hidden", "no bar"};
    EXPECT_EQ(platform.form_calls, expected);
}

// Script rectangles that reach beyond the screen or turn inside out reserve what lies on the screen,
// and an empty one nothing.
TEST_F(WindowShapeTest, BarRectanglesStayOnTheScreen) {
    run("window.main.appbar.setpos(1, 10, 0, 100, 30)\n" // not registered: nothing reserved
        "window.main.appbar.enable(1)\n"
        "window.main.appbar.setpos(1, 0, 0, -500, 30)\n"
        "window.main.appbar.setpos(2, 2000000000, 2000000000, 2000000000, 2000000000)\n"
        "window.main.appbar.setpos(0, -100, -5, 150, 2000000000)\n"
        "window.main.appbar.setpos(3, 0, 700, 1024, 68)\n"
        "window.main.appbar.enable(0)\n"
        "window.main.appbar.enable(0)");
    const std::vector<std::string> expected = {"bar 1 0,0,0,30", "bar 2 1024,768,0,0", "bar 0 0,0,50,768",
                                               "bar 3 0,700,1024,68", "no bar"};
    EXPECT_EQ(platform.form_calls, expected);
}

TEST_F(WindowShapeTest, RefusedOutlinesChangeNothing) {
    run("window.main.width(30)\n"
        "window.main.height(20)\n"
        "draw.-1.size(4, 4)\n"
        "window.main.shape.from.-1(0, 0, 100000, 100000)\n"
        "window.main.shape.from.-1(0, 0, 4, 4, -2000000000)\n"
        "window.main.shape.elliptic(0, 0, 40000, 5)\n"
        "&far[]=\"0^^0^^5^^2000000000\"\n"
        "window.main.shape.polygon(far)");
    EXPECT_TRUE(platform.form_calls.empty());
    EXPECT_EQ(engine.window_table.slots[0].form->width(), 30);
    EXPECT_EQ(engine.images.entries[0]->width(), 4);
}

TEST_F(WindowShapeTest, RoundedCornersAndPolygonsReachTheForm) {
    run("window.main.shape.rect(2, 3, 50, 20, 10, 6)\n"
        "&tri[]=\"0^^0^^100^^0^^50^^80\"\n"
        "window.main.shape.polygon(tri)");
    ASSERT_EQ(platform.form_calls.size(), 2u);
    auto& form = static_cast<test::FakeForm&>(*engine.window_table.slots[0].form);
    EXPECT_EQ(form.last_outline.polygon.size(), 3u);
    EXPECT_EQ(form.w, 100);
    EXPECT_EQ(form.h, 80);
}

// Each call starts from the plain window; alpha stays within 0..255 so that 256 never wraps to
// invisible; without window opacity nothing changes and the answer is 0.
TEST_F(WindowShapeTest, TranslucencyIsClampedAndNeverAddsUp) {
    auto& form = static_cast<test::FakeForm&>(*engine.window_table.slots[0].form);
    run("&r=window.main.transparency(, 128)");
    EXPECT_TRUE(platform.form_calls.empty());
    EXPECT_EQ(variable("r"), "0");
    form.has_opacity = true;
    run("&a=window.main.transparency(, 256)\n"
        "&b=window.main.transparency(255, -5, 1)\n"
        "&c=window.main.transparency()");
    EXPECT_EQ(variable("a") + variable("b") + variable("c"), "111");
    const std::vector<std::string> expected = {"alpha 255", "no key", "not through", "alpha 0",    "key 255",
                                               "through",   "no key", "alpha 255",   "not through"};
    EXPECT_EQ(platform.form_calls, expected);
}

} // namespace
} // namespace rova
