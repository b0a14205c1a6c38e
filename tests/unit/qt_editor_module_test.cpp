// The editor module as the engine loads it, on the offscreen platform: messages from a hostile script
// never make the component read or write outside the engine's own buffers (the sanitizer build shows
// any that do), the editor goes with its window, notifications carry the typed character, and the
// navigation keys move the caret instead of the focus.
#include <QApplication>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/editor_control.h"

namespace rova::platform {
namespace {

class RecordingEvents final : public EditorEvents {
  public:
    void editor_notified(int code, int character) override {
        codes.push_back(code);
        if (code == 2001) characters.push_back(character);
    }
    std::vector<int> codes;
    std::vector<int> characters;
};

EditorParameter number(std::int32_t value) {
    return {false, value, {}};
}
EditorParameter text(std::string_view value) {
    return {true, 0, value};
}

bool maps_component() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libqscintilla2") != std::string::npos) return true;
    return false;
}

class EditorModuleTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        mapped_before_load = maps_component();
        setenv("QT_QPA_PLATFORM", "offscreen", 1); // no display needed, whatever the caller has
        static int argc = 1;
        static char name[] = "qt_editor_module_test";
        static char* argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        std::string problem;
        module = load_editor_module(problem).release();
        ASSERT_NE(module, nullptr) << problem;
    }
    static void TearDownTestSuite() {
        delete module;
        delete app;
    }

    void SetUp() override {
        ASSERT_NE(module, nullptr);
        host = std::make_unique<QWidget>();
        host->resize(400, 300);
        host->show();
        editor = module->create(host.get(), {0, 0, 300, 200}, events);
        ASSERT_NE(editor, nullptr);
    }

    std::int32_t send(std::int64_t message, EditorParameter first, EditorParameter second) {
        return editor->send(message, first, second);
    }
    void set_text(std::string_view value) { send(2181, number(0), text(value)); }
    // The widget that takes the keys: the editor, in the active window.
    QWidget* focused_editor() {
        host->activateWindow();
        (void)QTest::qWaitForWindowActive(host.get(), 1000); // offscreen windows may never be active
        editor->take_focus();
        return QApplication::focusWidget();
    }
    std::string all_text() {
        const std::int32_t length = send(2183, number(0), number(0));
        return editor->read_text(2182, length + 1, length);
    }

    static inline QApplication* app = nullptr;
    static inline EditorModule* module = nullptr;
    static inline bool mapped_before_load = true;
    RecordingEvents events;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<EditorControl> editor;
};

TEST_F(EditorModuleTest, ComponentIsMappedOnlyOnceTheModuleLoads) {
    EXPECT_FALSE(mapped_before_load);
    EXPECT_TRUE(maps_component());
}

TEST_F(EditorModuleTest, ReadTextNeverWritesPastTheLength) {
    set_text("hello world");
    send(2025, number(11), number(0)); // the caret at the end: the current line gives 11
    struct Case {
        std::int64_t message;
        std::int32_t first;
        std::int32_t length;
        std::string expected;
    };
    const Case cases[] = {
        {2182, 1000, 5, "hello"},        // the size asks for more than the buffer holds
        {2182, 100, 100, "hello world"}, // more room than text
        {2182, 1000, 0, ""},             // no room: nothing is sent
        {2182, 1000, -7, ""},
        {2182, 0, 5, ""}, // a size below 1 writes without end: not sent
        {2182, -3, 5, ""},
        {2027, 0, 10, ""}, // the current line with a size of 0
        {2027, INT_MAX, 4, "hell"},
        {2153, 0, 3, "hel"}, // a line has no size parameter: the component is asked first
        {2161, 0, 3, ""},    // no selection
        {4012, 0, 2, ""},    // no lexer: an empty name
        {2150, 0, 10, ""},   // a record with addresses is never made of a buffer
        {2015, 0, 10, ""},
        {2184, 0, 10, ""},  // an address result
        {2181, 0, 10, ""},  // a text the component reads: the buffer holds none
        {99999, 0, 10, ""}, // no message of the component
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editor->read_text(c.message, c.first, c.length), c.expected)
            << c.message << " " << c.first << " " << c.length;
    }
    EXPECT_EQ(all_text(), "") << "setting text from a buffer sets an empty text";
}

TEST_F(EditorModuleTest, SendGivesTextsAsPrivateCopiesAndRefusesNumbersForAddresses) {
    set_text("hello world");
    const std::string script_text = "ab";
    // A message that writes into its text writes into a copy as large as the text, never further.
    EXPECT_LE(send(2182, number(1000), text(script_text)), 2);
    EXPECT_EQ(script_text, "ab");
    EXPECT_EQ(send(2027, number(0), text(script_text)), 0);
    // A number where an address belongs: 0 is none, anything else is not sent.
    EXPECT_EQ(send(2181, number(0), number(12345)), 0);
    EXPECT_EQ(all_text(), "hello world");
    EXPECT_EQ(send(2182, number(0), number(0)), 12) << "no buffer asks for the size";
    EXPECT_EQ(send(2182, number(100), number(0x1000)), 0);
    EXPECT_EQ(send(2001, number(5), number(0)), 0);
    EXPECT_EQ(all_text(), "hello world");
    // A count larger than the text reads only the text.
    send(2282, number(1 << 30), text("!!"));
    EXPECT_EQ(all_text(), "hello world!!");
    send(2194, number(-1), text("whole")); // -1 counts to the terminating zero; the target is empty at 0
    EXPECT_EQ(all_text(), "wholehello world!!");
    // Records with addresses of their own, and address results, never pass.
    for (const std::int64_t message : {2150, 2151, 2162, 2015}) {
        EXPECT_EQ(send(message, number(0), number(0)), 0) << message;
        EXPECT_EQ(send(message, number(0), number(64)), 0) << message;
        EXPECT_EQ(send(message, number(0), text("0123456789abcdef0123456789abcdef")), 0) << message;
    }
    for (const std::int64_t message : {2184, 2185, 2520, 2643, 2632, 4013})
        EXPECT_EQ(send(message, number(0), number(0)), 0) << message;
    // Numbers the component does not declare (window messages of another system among them).
    for (const std::int64_t message :
         {std::int64_t(0), std::int64_t(0x000C), std::int64_t(0x00B0), std::int64_t(1999), std::int64_t(5000),
          std::int64_t(-2182), std::int64_t(1) << 40})
        EXPECT_EQ(send(message, number(0), number(0)), 0) << message;
    EXPECT_EQ(all_text(), "wholehello world!!");
}

TEST_F(EditorModuleTest, PicturesAreMadeFromTheScriptsBytesAndStylesGetRoomForTheLine) {
    constexpr std::int64_t kSymbolOf = 2529, kPixmapSymbol = 25, kRgbaSymbol = 30;
    // This port reads a picture parameter as a toolkit object: a script's bytes never pass as one.
    EXPECT_EQ(send(2049, number(1), text("not a pixmap at all")), 0);
    EXPECT_EQ(send(2049, number(1), number(0)), 0);
    EXPECT_EQ(send(2049, number(1), number(4096)), 0);
    EXPECT_NE(send(kSymbolOf, number(1), number(0)), kPixmapSymbol);
    // A text pixmap whose rows are fewer and shorter than its header says.
    send(2049, number(1),
         text("/* XPM */ static char *x[] = {\"64 64 2 1\", \"a c #000000\", \"b c #FFFFFF\", \"ab\"};"));
    send(2049, number(3),
         text("/* XPM */ static char *x[] = {\"2 1 2 1\", \"a c #000000\", \"b c #FFFFFF\", \"ab\"};"));
    EXPECT_EQ(send(kSymbolOf, number(3), number(0)), kPixmapSymbol);
    // RGBA pixels: width x height x 4 bytes; a shorter text leaves the rest transparent.
    send(2624, number(40), number(0));
    send(2625, number(30), number(0));
    send(2626, number(2), text("abc"));
    send(2627, number(3), text(""));
    EXPECT_EQ(send(kSymbolOf, number(2), number(0)), kRgbaSymbol);
    EXPECT_EQ(send(2626, number(4), number(0)), 0);
    send(2624, number(1 << 30), number(0));
    EXPECT_EQ(send(2626, number(5), text("abcd")), 0) << "a picture larger than the module takes";
    EXPECT_NE(send(kSymbolOf, number(5), number(0)), kRgbaSymbol);
    // Styles for margin and annotation text: one byte for each byte of the line's text.
    set_text("one\ntwo");
    send(2530, number(0), text("a rather long margin text"));
    send(2534, number(0), text("x"));
    send(2540, number(1), text("an annotation of some length"));
    send(2544, number(1), text(""));
    EXPECT_EQ(editor->read_text(2531, 0, 100), "a rather long margin text");
}

// Each message of the component's range with small numbers and short texts, in a child process of
// its own (a failed assertion of the component ends the process), from the same start.
TEST_F(EditorModuleTest, EveryMessageWithSmallNumbersOrShortTextsIsSafe) {
    set_text("line one\nline two\n");
    const auto hostile = [this](std::int64_t message) {
        send(message, number(0), number(0));
        send(message, number(1), text("x"));
        send(message, text("k"), text(""));
        send(message, number(-1), number(7));
        editor->read_text(message, 1, 4);
    };
    const auto survives = [](const auto& work) {
        const pid_t child = fork();
        if (child == 0) {
            try {
                work();
            } catch (...) {
                std::_Exit(2);
            }
            std::_Exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    // Printing, pasting and taking the focus reach outside the editor.
    const auto skipped = [](std::int64_t message) {
        return message == 2151 || message == 2179 || message == 2400;
    };
    for (std::int64_t message = 2000; message <= 4100; ++message) {
        if (skipped(message)) continue;
        EXPECT_TRUE(survives([&] { hostile(message); })) << message;
    }
}

TEST_F(EditorModuleTest, DocumentsGoThroughNumbersTheModuleIssued) {
    set_text("first");
    const std::int32_t first = send(2357, number(0), number(0));
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 100);
    EXPECT_EQ(send(2357, number(0), number(0)), first) << "the same document keeps its number";
    const std::int32_t created = send(2375, number(0), number(0));
    EXPECT_GT(created, 0);
    EXPECT_NE(created, first);
    EXPECT_EQ(send(2358, number(0), number(created + 50)), 0);
    EXPECT_EQ(all_text(), "first") << "an unknown number changes nothing";
    send(2358, number(0), number(created));
    EXPECT_EQ(all_text(), "");
    set_text("second");
    send(2358, number(0), number(first));
    EXPECT_EQ(all_text(), "first");
    // The script holds one reference of the created document: a second release is refused, so the
    // document the editor still shows through its number stays.
    send(2377, number(0), number(created));
    send(2377, number(0), number(created));
    send(2377, number(0), number(first)); // never taken by the script
    send(2358, number(0), number(created));
    EXPECT_EQ(all_text(), "second");
    EXPECT_EQ(send(2376, number(0), number(0)), 0);
    EXPECT_EQ(send(2358, number(0), text("x")), 0);
}

TEST_F(EditorModuleTest, TheEditorGoesWithItsWindow) {
    set_text("kept");
    editor->place({10, 10, 100, 100});
    EXPECT_EQ(editor->area().width, 100);
    EXPECT_EQ(editor->area().left, 10);
    host.reset();
    EXPECT_FALSE(editor->alive());
    EXPECT_EQ(send(2183, number(0), number(0)), 0);
    EXPECT_EQ(editor->read_text(2182, 10, 10), "");
    editor->place({0, 0, 5, 5});
    editor->take_focus();
    EXPECT_FALSE(editor->has_focus());
}

TEST_F(EditorModuleTest, ADroppedEditorStaysButReportsNothing) {
    editor.reset();
    ASSERT_EQ(host->children().size(), 1U) << "the earlier editor stays in its window";
    auto* widget = qobject_cast<QWidget*>(host->children().front());
    ASSERT_NE(widget, nullptr);
    widget->setFocus();
    QTest::keyClicks(widget, "xy");
    EXPECT_TRUE(events.codes.empty());
}

TEST_F(EditorModuleTest, TypingReportsEachCharacter) {
    QWidget* target = focused_editor();
    ASSERT_NE(target, nullptr);
    QTest::keyClicks(target, "hi!");
    EXPECT_EQ(all_text(), "hi!");
    EXPECT_EQ(events.characters, (std::vector<int>{'h', 'i', '!'}));
    EXPECT_NE(std::find(events.codes.begin(), events.codes.end(), 2008), events.codes.end()) << "modified";
}

TEST_F(EditorModuleTest, NavigationKeysMoveTheCaretNotTheFocus) {
    ASSERT_NE(focused_editor(), nullptr);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::int32_t start;
        std::int32_t caret;
        std::int32_t anchor;
    };
    // "aaaaa bbbb\naaaaa cccc\n": the second word at 6, line 2 at 11 (same columns, same x).
    const Case cases[] = {
        {Qt::Key_Right, Qt::NoModifier, 0, 1, 1},
        {Qt::Key_Right, Qt::ShiftModifier, 0, 1, 0},
        {Qt::Key_Right, Qt::ControlModifier, 0, 6, 6},
        {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, 0, 6, 0},
        {Qt::Key_Left, Qt::NoModifier, 8, 7, 7},
        {Qt::Key_Left, Qt::ShiftModifier, 8, 7, 8},
        {Qt::Key_Left, Qt::ControlModifier, 8, 6, 6},
        {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, 8, 6, 8},
        {Qt::Key_Down, Qt::NoModifier, 2, 13, 13},
        {Qt::Key_Down, Qt::ShiftModifier, 2, 13, 2},
        {Qt::Key_Down, Qt::ControlModifier, 2, 2, 2}, // scrolls, the caret stays
        {Qt::Key_Up, Qt::NoModifier, 13, 2, 2},
        {Qt::Key_Up, Qt::ShiftModifier, 13, 2, 13},
        {Qt::Key_Up, Qt::ControlModifier, 13, 13, 13},
    };
    for (const Case& c : cases) {
        set_text("aaaaa bbbb\naaaaa cccc\n");
        send(2025, number(c.start), number(0)); // go to the position
        send(2399, number(0), number(0));       // and take its column for moves up and down
        QTest::keyClick(focused_editor(), c.key, c.modifiers);
        EXPECT_EQ(send(2008, number(0), number(0)), c.caret)
            << c.key << " " << c.modifiers << " from " << c.start;
        EXPECT_EQ(send(2009, number(0), number(0)), c.anchor)
            << c.key << " " << c.modifiers << " from " << c.start;
    }
    set_text("x");
    send(2025, number(0), number(0));
    QTest::keyClick(focused_editor(), Qt::Key_Tab);
    EXPECT_EQ(all_text(), "\tx");
    EXPECT_TRUE(editor->has_focus()) << "Tab stays in the editor";
    send(2025, number(1), number(0)); // in the indentation: Shift+Tab takes it back
    QTest::keyClick(focused_editor(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(all_text(), "x");
    EXPECT_TRUE(editor->has_focus());
}

} // namespace
} // namespace rova::platform
