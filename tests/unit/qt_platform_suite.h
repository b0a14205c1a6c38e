// For the tests of the Qt platform on the offscreen platform: one platform for the whole suite, and a
// form that takes its input quietly (it only counts presses).
#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/qt_platform.h"

namespace rova::platform {

class QuietForm final : public FormEvents {
  public:
    void mouse_down(MouseButton, Point, Point) override { ++downs; }
    void mouse_up(MouseButton, Point, Point) override {}
    void mouse_move(Point, Point) override {}
    void double_click() override {}
    void wheel(bool) override {}
    void key_down(int, bool) override {}
    void key_press(char) override {}
    void key_up(int) override {}
    void mouse_enter() override {}
    void mouse_leave() override {}
    void close_requested() override {}
    void moved() override {}
    void resized() override {}
    void activated(bool) override {}
    void window_timer() override {}
    int downs = 0;
};

// A fixture whose tests share one headless Qt platform (Qt allows one application a process).
class QtPlatformSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        setenv("QT_QPA_PLATFORM", "offscreen", 1); // no display needed, whatever the caller has
        static int argc = 1;
        static char name[] = "rova_qt_test";
        static char* argv[] = {name, nullptr};
        platform = make_qt_platform(argc, argv, true).release();
    }
    static void TearDownTestSuite() {
        delete platform;
        platform = nullptr;
    }

    inline static Platform* platform = nullptr;
};

} // namespace rova::platform
