// The tree view and the input box on the real Qt widgets (offscreen platform): clicks, typing, Return
// and Tab, drops on each zone, level-styled drawing, placing, and a save that fails half way.
#include <QApplication>
#include <QImage>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "domains/ui/windows.h"
#include "platform/qt_platform.h"
#include "script/events.h"
#include "script_fixture.h"

namespace rova {
namespace {

platform::Platform* g_platform = nullptr;

// Counters for the events a test looks at, and a getter for the selected item's text.
constexpr std::string_view kHandlers = R"(
event.treeview:onchange()
  var.inc(changes)
event.end()
event.treeview:click()
  var.inc(clicks)
event.end()
event.keyboard:down()
  var.inc(keys)
event.end()
event.inputbox:change()
  var.inc(edits)
event.end()
event.selected()
  &selected=treeview.1.selecteditem.text.get()
event.end()
event.typed()
  &typed=inputbox.1.text.get.list()
event.end()
)";

class QtControlsTest : public ::testing::Test {
  protected:
    test::ScriptFixture fixture;

    void SetUp() override { fixture.engine.app.platform = g_platform; }
    void TearDown() override {
        for (int i = 1; i < kWindowSlots; ++i)
            unload_window(fixture.engine, i);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Loads `go` (the statements of the test's start) with the handlers and runs it.
    void start(std::string_view go) {
        fixture.load("event.go()\n" + std::string(go) + "\nevent.end()\n" + std::string(kHandlers));
        fixture.raise("go");
        settle();
    }

    // Lets Qt handle what waits, then runs every queued event.
    void settle() {
        QCoreApplication::processEvents();
        for (int i = 0; i < 50 && fixture.engine.events.pending_count > 0; ++i)
            run_due_events(fixture.engine);
    }

    int count(std::string_view name) { return std::stoi(fixture.variable(name).value_or("0")); }

    QWidget* form() { return dynamic_cast<QWidget*>(fixture.engine.window_table.slots[1].form.get()); }
    QTreeWidget* tree() { return form()->findChild<QTreeWidget*>(); }
    QPlainTextEdit* box() { return form()->findChild<QPlainTextEdit*>(); }

    std::string tree_shape() {
        std::string text;
        for (const platform::TreeLine& line : fixture.engine.controls.windows[1].tree->lines())
            text += std::string(static_cast<std::size_t>(line.level), '>') + line.text + "/";
        return text;
    }

    QTreeWidgetItem* item_named(const char* text) {
        const QList<QTreeWidgetItem*> found = tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
};

constexpr std::string_view kTreeWindow = R"(
  window.create(1)
  window.1.pos.now(0, 0, 800, 700)
  treeview.1.pos(0, 0, 780, 680)
  treeview.1.visible(1))";

TEST_F(QtControlsTest, AClickSelectsTheItemAndIsReported) {
    start(std::string(kTreeWindow) + R"(
  treeview.1.selecteditem.new("A")
  treeview.1.selecteditem.new("B"))");
    fixture.raise("selected");
    ASSERT_EQ(fixture.variable("selected"), "B");
    const int changes_before = count("changes");
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {},
                      tree()->visualItemRect(item_named("A")).center());
    settle();
    fixture.raise("selected");
    EXPECT_EQ(fixture.variable("selected"), "A");
    EXPECT_GT(count("changes"), changes_before);
    EXPECT_EQ(count("clicks"), 1);
}

// A drop as the tree's own drag delivers it, at a point of the viewport; `from_self` false stands for a
// drag that began in another tree.
void drop_at(QTreeWidget& tree, QPoint at, bool from_self = true) {
    QMimeData data;
    const QByteArray identity = QByteArray::number(QCoreApplication::applicationPid()) + ':' +
                                QByteArray::number(reinterpret_cast<quintptr>(from_self ? &tree : nullptr));
    data.setData("application/x-rovavudar-tree-item", identity);
    // The drop goes where the drag entered, as during a real drag.
    QDragEnterEvent enter(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &enter);
    QDropEvent drop(QPointF(at), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tree.viewport(), &drop);
}

TEST_F(QtControlsTest, DropsFollowTheZoneUnderThePointer) {
    enum class Zone { Label, Indent, Empty };
    struct Case {
        const char* moving;
        const char* target; // none: empty space
        Zone zone;
        bool from_self;
        const char* expected;
    };
    const Case cases[] = {
        {"D", "A", Zone::Label, true, "A/>D/B/>C/"},    // onto an item: its last child
        {"D", "B", Zone::Indent, true, "A/D/B/>C/"},    // its indent or button: before it
        {"A", nullptr, Zone::Empty, true, "B/>C/D/A/"}, // empty space: end of the top level
        {"B", "C", Zone::Label, true, "A/B/>C/D/"},     // into its own child: a cycle, nothing
        {"B", "B", Zone::Label, true, "A/B/>C/D/"},     // onto itself: nothing
        {"D", "A", Zone::Label, false, "A/B/>C/D/"},    // from another tree: nothing
    };
    for (const Case& c : cases) {
        start(std::string(kTreeWindow) + R"(
  treeview.1.selecteditem.new("A")
  treeview.1.selecteditem.new("B")
  treeview.1.selecteditem.newchild("C")
  treeview.1.fullexpand())");
        // "D" after B at the top level.
        tree()->setCurrentItem(item_named("B"));
        fixture.engine.controls.windows[1].tree->add_item("D", false);
        tree()->setCurrentItem(item_named(c.moving));
        settle();
        QPoint at(700, 670); // below every row
        if (c.target != nullptr) {
            const QRect row = tree()->visualItemRect(item_named(c.target));
            at = c.zone == Zone::Label ? row.center() : QPoint(row.left() - 5, row.center().y());
        }
        drop_at(*tree(), at, c.from_self);
        settle();
        EXPECT_EQ(tree_shape(), c.expected) << c.moving << " onto " << (c.target ? c.target : "empty space");
        fixture.raise("selected");
        EXPECT_EQ(fixture.variable("selected"), c.moving);
        unload_window(fixture.engine, 1);
    }
}

// The colour of a pixel of the tree as drawn now.
QColor drawn(QTreeWidget& tree, QPoint at) {
    return tree.viewport()->grab().toImage().pixelColor(at);
}

TEST_F(QtControlsTest, LevelStylesDrawEachDepthAndDeeperItemsUseTheLastEntry) {
    start(std::string(kTreeWindow) + R"(
  treeview.1.multistyle.setcolors(0, 0, 255, 0, 0, 0, 0)
  treeview.1.multistyle.setcolors(1, 0, 65280, 0, 0, 0, 0)
  treeview.1.multistyle.setcolors(23, 0, 16711680, 0, 0, 0, 0)
  treeview.1.multistyle.enabled(1)
  treeview.1.indent(10)
  treeview.1.selecteditem.new("top")
  treeview.1.selecteditem.newchild("second"))");
    // A chain down to depth 25, then a sibling of the deepest one so that it is not the selected item.
    for (int depth = 2; depth <= 25; ++depth)
        fixture.engine.controls.windows[1].tree->add_child("deep" + std::to_string(depth), false);
    fixture.engine.controls.windows[1].tree->add_item("last", false);
    tree()->setCurrentItem(item_named("last"));
    settle();
    const auto right_of = [&](const char* name) {
        const QRect row = tree()->visualItemRect(item_named(name));
        return QPoint(row.right() - 3, row.center().y());
    };
    item_named("top")->setSelected(false);
    EXPECT_EQ(drawn(*tree(), right_of("top")), QColor(255, 0, 0));
    EXPECT_EQ(drawn(*tree(), right_of("second")), QColor(0, 255, 0));
    EXPECT_EQ(drawn(*tree(), right_of("deep25")), QColor(0, 0, 255)); // depth 25 draws with entry 23
    fixture.raise("selected");
    EXPECT_EQ(fixture.variable("selected"), "last");
}

TEST_F(QtControlsTest, LevelsOutsideTheTableWriteNothing) {
    start(std::string(kTreeWindow) + R"(
  treeview.1.multistyle.set(24, Arial, 14, 1, 1, 1)
  treeview.1.multistyle.set(-1, Arial, 14, 1, 1, 1)
  treeview.1.multistyle.setcolors(99999, 1, 2, 3, 4, 5, 6))");
    EXPECT_EQ(fixture.engine.controls.windows[1].level_styles, nullptr);
    fixture.raise("go"); // no crash, nothing made
    fixture.load("event.go()\n  treeview.1.multistyle.set(23, Arial, 14, 1, 0, 0)\nevent.end()\n");
    fixture.raise("go");
    ASSERT_NE(fixture.engine.controls.windows[1].level_styles, nullptr);
    const platform::TreeLevelStyle& last = (*fixture.engine.controls.windows[1].level_styles)[23];
    EXPECT_EQ(last.font_name, "arial"); // unquoted words are lower case
    EXPECT_EQ(last.font_size, 14);
    EXPECT_TRUE(last.bold);
    EXPECT_FALSE(last.italic);
}

TEST_F(QtControlsTest, PosMovesTheTreeWithoutResizingAndLeavesTheInputBox) {
    start(R"(
  window.create(1)
  window.1.pos.now(0, 0, 300, 300)
  treeview.1.pos(0, 0, 100, 80)
  inputbox.1.pos(5, 5, 50, 40)
  treeview.1.pos(10, 20))");
    EXPECT_EQ(tree()->geometry(), QRect(10, 20, 100, 80));
    EXPECT_EQ(box()->geometry(), QRect(5, 5, 50, 40));
    EXPECT_FALSE(box()->isHidden()); // pos shows the input box
    EXPECT_TRUE(tree()->isHidden()); // the tree stays hidden until shown
}

TEST_F(QtControlsTest, TypingReturnAndTabFollowTheSettings) {
    start(R"(
  window.create(1)
  window.1.pos.now(0, 0, 300, 300)
  inputbox.1.pos(0, 0, 200, 100)
  inputbox.1.setfocus())");
    QTest::keyClicks(box(), "hi");
    QTest::keyClick(box(), Qt::Key_Return);
    QTest::keyClicks(box(), "yo");
    settle();
    fixture.raise("typed");
    EXPECT_EQ(fixture.variable("typed"), "hi^^yo");
    EXPECT_GE(count("keys"), 5); // the window's own key events fire while the input box has the keys
    EXPECT_GE(count("edits"), 1);

    fixture.load("event.go()\n  inputbox.1.wantreturns(0)\nevent.end()\n" + std::string(kHandlers));
    fixture.raise("go");
    QTest::keyClick(box(), Qt::Key_Return);
    QTest::keyClick(box(), Qt::Key_Tab); // moves the focus: no tab in the text
    fixture.raise("typed");
    EXPECT_EQ(fixture.variable("typed"), "hi^^yo");

    fixture.load("event.go()\n  inputbox.1.wanttabs(1)\n  inputbox.1.setfocus()\nevent.end()\n" +
                 std::string(kHandlers));
    fixture.raise("go");
    QTest::keyClick(box(), Qt::Key_Tab);
    fixture.raise("typed");
    EXPECT_EQ(fixture.variable("typed"), "hi^^yo\t");
}

// The old file stays whole when the new one cannot be written to its end (a file size limit makes the
// write fail half way, as a full disk would; mounting a small full file system needs rights a unit
// test does not have).
TEST_F(QtControlsTest, ASaveThatFailsHalfWayKeepsTheOldFile) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("rova-tree-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string target = (folder / "tree.txt").string();
    { std::ofstream(target) << "old\n\tcontent\n"; }
    start(std::string(kTreeWindow));
    for (int i = 0; i < 3000; ++i)
        fixture.engine.controls.windows[1].tree->add_item(
            "an item with a long enough text " + std::to_string(i), false);

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    fixture.load("event.go()\n  treeview.1.savetofile(\"" + target + "\")\nevent.end()\n");
    fixture.raise("go");
    setrlimit(RLIMIT_FSIZE, &before);

    std::stringstream kept;
    kept << std::ifstream(target).rdbuf();
    EXPECT_EQ(kept.str(), "old\n\tcontent\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "a temporary file stayed";
    fixture.raise("go"); // without the limit the same save replaces the file
    std::stringstream saved;
    saved << std::ifstream(target).rdbuf();
    EXPECT_EQ(saved.str().substr(0, 33), "an item with a long enough text 0");
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace rova

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int qt_argc = 1;
    char name[] = "qt_controls_test";
    char* qt_argv[] = {name, nullptr};
    std::unique_ptr<rova::platform::Platform> platform =
        rova::platform::make_qt_platform(qt_argc, qt_argv, true);
    rova::g_platform = platform.get();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
