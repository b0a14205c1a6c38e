// The window command against a real X server (run under xvfb-run with Qt's xcb platform): windows
// really move, stack and hide, and asking X itself shows it. Without an X display every test skips.
#include <QApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "domains/ui/windows.h"
#include "platform/qt_platform.h"
#include "script_fixture.h"

// Xlib last: its macros clash with the headers above.
#include <X11/Xlib.h>

namespace rova {
namespace {

// Cleared again in main before the platform it points to is destroyed.
platform::Platform* g_platform = nullptr; // set once by main before any test runs

// Asks Qt's native interface for the Xlib connection; under any platform other than xcb the
// interface is absent, so this returns null and SetUp skips the test.
Display* x_display() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// Each test gets a fresh script fixture; SetUp attaches it to the shared Qt platform and TearDown
// empties its window slots.
class WindowX11Test : public ::testing::Test {
  protected:
    test::ScriptFixture fixture;
    Display* dpy = nullptr;

    void SetUp() override {
        dpy = x_display();
        if (!dpy) GTEST_SKIP() << "no X11 display";
        // Window commands issued by the script run against the platform built in main.
        fixture.engine.app.platform = g_platform;
    }
    void TearDown() override {
        // Unloads every slot from 1 up, whether or not a test filled it.
        for (int i = 1; i < kWindowSlots; ++i)
            unload_window(fixture.engine, i);
        // Objects queued with deleteLater are freed here, since no event loop runs between tests
        // to free them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::string run(std::string_view statement) { return fixture.result_of(statement).value_or("<none>"); }

    // Lets Qt send its requests and the server answer, until the condition holds (bounded).
    bool settle(const std::function<bool()>& done) {
        // Bounded at 400 rounds of up to 5 ms of event processing each, roughly two seconds,
        // before giving up with false.
        for (int round = 0; round < 400; ++round) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Waits until the server has handled every request sent so far, so the following
            // attribute queries see their effect.
            XSync(dpy, False);
            if (done()) return true;
        }
        return false;
    }

    Window handle_of(int window) {
        // The script returns the native handle as a decimal string, which becomes the X window id.
        return static_cast<Window>(std::stoull(run("window." + std::to_string(window) + ".handle()")));
    }

    XWindowAttributes attributes(Window w) {
        // Zero-initialised, so every field starts at zero before the query fills it.
        XWindowAttributes a{};
        XGetWindowAttributes(dpy, w, &a);
        return a;
    }

    // Position of the window in the stacking order of the root's children (higher is nearer the top).
    int stack_position(Window w) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        // The root's children come back ordered bottom to top, so a larger index means higher; a
        // window that is not a direct child of the root keeps position -1.
        XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &count);
        int position = -1;
        for (unsigned int i = 0; i < count; ++i)
            if (children[i] == w) position = static_cast<int>(i);
        if (children) XFree(children);
        return position;
    }
};

TEST_F(WindowX11Test, PosNowMovesAndSizesTheNativeWindow) {
    ASSERT_EQ(run("window.create(1)"), "1");
    // Arguments are left, top, width, height, as the check below shows: x 40, y 50, width 100,
    // height 60.
    run("window.1.pos.now(40, 50, 100, 60)");
    const Window w = handle_of(1);
    ASSERT_TRUE(settle([&] {
        XWindowAttributes a = attributes(w);
        return a.x == 40 && a.y == 50 && a.width == 100 && a.height == 60;
    }));
    EXPECT_EQ(run("window.1.left()"), "40");
    EXPECT_EQ(run("window.1.width()"), "100");
}

TEST_F(WindowX11Test, LeftMovesOnTheNextPositionPassOnlyWhileSynced) {
    run("window.create(1)");
    run("window.1.pos.now(10, 10, 50, 50)");
    const Window w = handle_of(1);
    run("window.1.left(120)");
    position_sync_pass(fixture.engine); // the pass after a create leaves the new window alone once
    // This second pass is the one that applies left(120).
    position_sync_pass(fixture.engine);
    ASSERT_TRUE(settle([&] { return attributes(w).x == 120; }));
    // With this border style, the next left(300) must not be carried out by a position pass.
    run("window.1.borderstyle(3)");
    run("window.1.left(300)");
    position_sync_pass(fixture.engine);
    // The condition never holds, so all 400 rounds run and any late move has time to arrive before
    // the negative check.
    settle([] { return false; });
    EXPECT_NE(attributes(w).x, 300);
    // Only the first argument is given, and the window still moves at once.
    run("window.1.pos.now(300)");
    EXPECT_TRUE(settle([&] { return attributes(w).x == 300; }));
}

TEST_F(WindowX11Test, VisibleMapsAndUnmaps) {
    run("window.create(1)");
    run("window.1.pos.now(0, 0, 30, 30)");
    const Window w = handle_of(1);
    // Waiting for the first map ensures that the unmap seen later comes from visible(0).
    ASSERT_TRUE(settle([&] { return attributes(w).map_state == IsViewable; }));
    run("window.1.visible(0)");
    EXPECT_TRUE(settle([&] { return attributes(w).map_state == IsUnmapped; }));
    EXPECT_EQ(run("window.1.visible()"), "0");
    run("window.1.visible(1)");
    EXPECT_TRUE(settle([&] { return attributes(w).map_state == IsViewable; }));
}

TEST_F(WindowX11Test, StackingCommandsReorderTheRootsChildren) {
    run("window.create(1)");
    run("window.create(1)");
    run("window.1.pos.now(0, 0, 30, 30)");
    run("window.2.pos.now(10, 10, 30, 30)");
    const Window one = handle_of(1);
    const Window two = handle_of(2);
    ASSERT_TRUE(settle(
        [&] { return attributes(one).map_state == IsViewable && attributes(two).map_state == IsViewable; }));
    run("window.1.bringtofront()");
    EXPECT_TRUE(settle([&] { return stack_position(one) > stack_position(two); }));
    run("window.1.sendtoback()");
    EXPECT_TRUE(settle([&] { return stack_position(one) < stack_position(two); }));
    run("window.2.zorder(1)"); // directly behind window 1
    EXPECT_TRUE(settle([&] { return stack_position(two) + 1 == stack_position(one); }));
    // Gives window 2 a caption that zinsertafter can look it up by.
    run("window.2.title(rova stack probe)");
    run("window.1.bringtofront()");
    // The result is not checked; this only puts window 1 on top, so the move below is observable.
    settle([&] { return stack_position(one) > stack_position(two); });
    // Returns 1 when a window with that caption exists and places window 1 directly below it.
    EXPECT_EQ(run("window.1.zinsertafter(rova stack probe)"), "1");
    EXPECT_TRUE(settle([&] { return stack_position(one) + 1 == stack_position(two); }));
    EXPECT_EQ(run("window.1.zinsertafter(no window has this caption)"), "0");
}

TEST_F(WindowX11Test, FromPointFindsTheWindowUnderThePoint) {
    run("window.create(1)");
    run("window.1.pos.now(200, 150, 40, 40)");
    const Window w = handle_of(1);
    ASSERT_TRUE(settle([&] { return attributes(w).map_state == IsViewable && attributes(w).x == 200; }));
    // The point 210, 160 lies inside the window, which spans 200–240 by 150–190.
    EXPECT_EQ(run("window.frompoint(210, 160)"), "1");
    EXPECT_EQ(run("window.frompoint(5, 5)"), "<none>");
}

// A parent closed with children inside: every slot empties and nothing is freed twice.
TEST_F(WindowX11Test, ClosingAParentTakesItsChildrenFirst) {
    run("window.create(1)");
    // Creates window 2 as a child of window 1, and the next line creates window 3 as a child of
    // window 2.
    run("window.1.create(1)");
    run("window.2.create(1)");
    EXPECT_EQ(run("window.3.getparentid()"), "2");
    EXPECT_EQ(run("window.1.close()"), "1");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both the parent and its nested children are gone from the slot table.
    EXPECT_EQ(run("window.count()"), "0");
    // Getting slot 1 back shows the slots were really freed.
    EXPECT_EQ(run("window.create(1)"), "1");
}

} // namespace
} // namespace rova

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Qt is started once, after gtest has taken its own flags from argv, and is shared by every
    // test.
    std::unique_ptr<rova::platform::Platform> platform = rova::platform::make_qt_platform(argc, argv, false);
    rova::g_platform = platform.get();
    const int result = RUN_ALL_TESTS();
    rova::g_platform = nullptr;
    return result;
}
