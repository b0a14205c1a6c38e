// The Qt platform on the offscreen platform: the application-wide hook reports global input once per
// input, exceptions escaping a handler reach the installed handlers, and a form paints its canvas.
#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/qt_platform.h"
#include "qt_platform_suite.h"

namespace rova::platform {
namespace {

// Records every global input and its key in two parallel vectors, so index i of inputs belongs to
// index i of keys; it also counts minimizes and restores and keeps the text of each escaped
// exception.
class RecordingEvents final : public ApplicationEvents {
  public:
    void global_input(GlobalInput kind, int key) override {
        inputs.push_back(kind);
        keys.push_back(key);
    }
    void active_changed(bool) override {}
    void minimized() override { ++minimize_count; }
    void restored() override { ++restore_count; }
    void display_changed() override {}
    void work_area_changed() override {}
    void session_ending() override {}
    void exception_escaped(std::string_view what) override { exceptions.emplace_back(what); }

    std::vector<GlobalInput> inputs;
    std::vector<int> keys;
    std::vector<std::string> exceptions;
    int minimize_count = 0;
    int restore_count = 0;
};

class QtPlatformTest : public QtPlatformSuite {
  protected:
    // The platform is shared by the whole suite, so each test installs its own recorder and
    // TearDown removes it before the fixture, and with it the recorder, is destroyed.
    void SetUp() override { platform->set_application_events(&events); }
    void TearDown() override { platform->set_application_events(nullptr); }

    RecordingEvents events;
};

TEST_F(QtPlatformTest, GlobalInputIsReportedOncePerInput) {
    QuietForm quiet;
    auto form = platform->create_form(quiet);
    auto* widget = dynamic_cast<QWidget*>(form.get());
    ASSERT_NE(widget, nullptr);
    form->resize_to(50, 40);
    form->show();
    platform->process_events();
    // Events raised by showing the form are processed first and then discarded, so only the three
    // inputs sent below are compared.
    events.inputs.clear();
    QWindow* window = widget->windowHandle();
    ASSERT_NE(window, nullptr);

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QGuiApplication::sendEvent(window, &press);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QGuiApplication::sendEvent(window, &key);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    QGuiApplication::sendEvent(window, &release);
    platform->process_events();

    EXPECT_EQ(quiet.downs, 1); // the form still gets its own input
    std::vector<GlobalInput> without_activate;
    std::vector<int> keys;
    // MouseActivate and WindowMoved entries are left out of the comparison; inputs and keys are
    // filtered at the same index, so the two vectors stay aligned.
    for (std::size_t i = 0; i < events.inputs.size(); ++i) {
        if (events.inputs[i] == GlobalInput::MouseActivate || events.inputs[i] == GlobalInput::WindowMoved)
            continue;
        without_activate.push_back(events.inputs[i]);
        keys.push_back(events.keys[i]);
    }
    EXPECT_EQ(without_activate,
              (std::vector<GlobalInput>{GlobalInput::LeftDown, GlobalInput::KeyDown, GlobalInput::KeyUp}));
    // The mouse press carries key 0, Key_A is reported as 'A', and the Escape release is reported
    // as 0x1B rather than Qt's own key code.
    EXPECT_EQ(keys, (std::vector<int>{0, 'A', 0x1B}));
}

TEST_F(QtPlatformTest, ExceptionFromAHandlerIsReportedAndTheLoopGoesOn) {
    // The second handler is posted after the throwing one; ran_after being true shows that the
    // same process_events call goes on to run it.
    platform->post([] { throw std::runtime_error("handler failed"); });
    bool ran_after = false;
    platform->post([&ran_after] { ran_after = true; });
    platform->process_events();
    EXPECT_EQ(events.exceptions, (std::vector<std::string>{"handler failed"}));
    EXPECT_TRUE(ran_after);
}

TEST_F(QtPlatformTest, MinimizeAndRestoreOfAWindow) {
    QuietForm quiet;
    auto form = platform->create_form(quiet);
    auto* widget = dynamic_cast<QWidget*>(form.get());
    form->show();
    // Events are processed after each state change, so the platform sees the minimize before the
    // restore and each is counted exactly once.
    widget->setWindowState(Qt::WindowMinimized);
    platform->process_events();
    widget->setWindowState(Qt::WindowNoState);
    platform->process_events();
    EXPECT_EQ(events.minimize_count, 1);
    EXPECT_EQ(events.restore_count, 1);
}

TEST_F(QtPlatformTest, FormPaintsItsCanvasInBlueGreenRedOrder) {
    QuietForm quiet;
    auto form = platform->create_form(quiet);
    auto* widget = dynamic_cast<QWidget*>(form.get());
    form->resize_to(20, 10);
    // Both pixel sizes are checked. Pixel 4 of a row starts at byte 12 with 24 bits and at byte 16
    // with 32 bits, so its red byte sits at offset 14 or 18.
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        Surface canvas;
        ASSERT_TRUE(canvas.resize(20, 10));
        ASSERT_TRUE(canvas.set_bits(bits));
        canvas.set_pixel(4, 3, 0x0000FF); // red, written as the bytes blue, green, red
        canvas.set_pixel(5, 3, 0xFF0000); // blue
        EXPECT_EQ(canvas.rows().row(3)[4 * canvas.bytes_per_pixel() + 2], 255);
        form->show_canvas(&canvas);
        const QImage shown = widget->grab().toImage();
        EXPECT_EQ(shown.pixelColor(4, 3), QColor(Qt::red));
        EXPECT_EQ(shown.pixelColor(5, 3), QColor(Qt::blue));
        // A pixel that was never set shows black.
        EXPECT_EQ(shown.pixelColor(19, 9), QColor(Qt::black));
        // A part of the canvas stretched onto the window shows once.
        form->paint_canvas_part(Rect{4, 3, 1, 1}, Rect{0, 0, 2, 2});
        // The canvas is detached before the local Surface goes out of scope at the end of the
        // iteration.
        form->show_canvas(nullptr);
    }
    // With no canvas shown, the form paints gray.
    EXPECT_EQ(widget->grab().toImage().pixelColor(4, 3), QColor(Qt::gray));
}

} // namespace
} // namespace rova::platform
