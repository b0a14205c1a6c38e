// Menus on the real Qt widgets (offscreen): a pop-up that a person closes by choosing an item or by
// Escape, the bar a form shows, marks and states on the actions, and menus and forms going in either
// order.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "platform/qt_menu.h"
#include "platform/qt_platform.h"
#include "qt_platform_suite.h"

namespace rova::platform {
namespace {

struct RecordedChoices final : MenuEvents {
    void chosen(int position) override { positions.push_back(position); }
    std::vector<int> positions;
};

class QtMenuTest : public QtPlatformSuite {
  protected:
    // A menu that really opens (not the headless one, which returns at once).
    std::unique_ptr<Menu> open_menu() { return make_qt_menu(choices, false); }

    RecordedChoices choices;
    QuietForm quiet;
};

// What the person does once the pop-up is open; `done` tells that the timer found it.
void when_open(std::function<void(QMenu&)> act, bool& done) {
    QTimer::singleShot(50, [act = std::move(act), &done] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        done = true;
        act(*menu);
    });
}

TEST_F(QtMenuTest, APopUpReportsTheItemClicked) {
    auto menu = open_menu();
    menu->add_text("First");
    menu->add_separator();
    menu->add_text("Third");
    bool done = false;
    when_open(
        [](QMenu& open) {
            QAction* third = open.actions().at(2);
            QTest::mouseClick(&open, Qt::LeftButton, {}, open.actionGeometry(third).center());
        },
        done);
    menu->pop_up(100, 100, MenuAlign::Start, MenuAlign::Start, nullptr);
    ASSERT_TRUE(done);
    EXPECT_EQ(choices.positions, std::vector<int>{2});
}

TEST_F(QtMenuTest, EscapeClosesWithoutAChoiceAndGreyedItemsCannotBeChosen) {
    auto menu = open_menu();
    menu->add_text("Greyed");
    menu->set_greyed(0, true);
    bool done = false;
    when_open(
        [](QMenu& open) {
            QTest::mouseClick(&open, Qt::LeftButton, {}, open.actionGeometry(open.actions().at(0)).center());
            QTest::keyClick(&open, Qt::Key_Escape);
        },
        done);
    menu->pop_up(10, 10, MenuAlign::Center, MenuAlign::End, nullptr);
    ASSERT_TRUE(done);
    EXPECT_TRUE(choices.positions.empty());
}

TEST_F(QtMenuTest, TheAlignmentPlacesTheMenusCorner) {
    auto menu = open_menu();
    menu->add_text("An item of some width");
    QPoint corner;
    bool done = false;
    when_open(
        [&corner](QMenu& open) {
            corner = open.geometry().bottomRight() + QPoint(1, 1);
            open.close();
        },
        done);
    menu->pop_up(400, 300, MenuAlign::End, MenuAlign::End, nullptr);
    ASSERT_TRUE(done);
    EXPECT_EQ(corner, QPoint(400, 300));
}

TEST_F(QtMenuTest, ABarFollowsItsFormAndItsMenu) {
    auto form = platform->create_form(quiet);
    auto* widget = dynamic_cast<QWidget*>(form.get());
    form->resize_to(300, 200);
    auto submenu = open_menu();
    submenu->add_text("Open");
    auto menu = open_menu();
    menu->add_submenu("File", *submenu);
    menu->show_as_bar(*form);
    menu->add_text("Help"); // an item added later shows too
    auto* bar = widget->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions().at(0)->text(), "File");
    EXPECT_EQ(bar->actions().at(0)->menu()->actions().at(0)->text(), "Open");
    EXPECT_EQ(bar->width(), 300);
    form->show();
    form->resize_to(420, 200);
    QApplication::processEvents();
    EXPECT_EQ(bar->width(), 420);

    menu->set_mark(1, true, true);
    QAction* help = bar->actions().at(1);
    EXPECT_TRUE(help->isChecked());
    ASSERT_NE(help->actionGroup(), nullptr);
    EXPECT_TRUE(help->actionGroup()->isExclusive()); // drawn as a radio mark
    menu->set_mark(1, false, false);
    EXPECT_FALSE(help->isCheckable());
    EXPECT_EQ(help->actionGroup(), nullptr);

    menu->remove(0); // the item that opened the sub-menu leaves the bar
    EXPECT_EQ(bar->actions().size(), 1);
    menu->remove_bar(*form);
    EXPECT_EQ(widget->findChild<QMenuBar*>(), nullptr);
}

TEST_F(QtMenuTest, MenusAndFormsMayGoInEitherOrder) {
    auto form = platform->create_form(quiet);
    auto menu = open_menu();
    menu->add_text("Item");
    menu->show_as_bar(*form);
    form.reset(); // the form takes its bar along; the menu knows
    menu->add_text("More");
    menu.reset();

    form = platform->create_form(quiet);
    menu = open_menu();
    menu->show_as_bar(*form);
    menu.reset(); // the bar goes with its menu
    EXPECT_EQ(dynamic_cast<QWidget*>(form.get())->findChild<QMenuBar*>(), nullptr);
}

TEST_F(QtMenuTest, ASubMenuMayGoBeforeTheMenuThatOpensIt) {
    auto form = platform->create_form(quiet);
    auto submenu = open_menu();
    submenu->add_text("Inner");
    auto menu = open_menu();
    menu->add_submenu("Outer", *submenu);
    menu->show_as_bar(*form);
    submenu.reset();
    auto* bar = dynamic_cast<QWidget*>(form.get())->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->actions().at(0)->menu(), nullptr);
    menu.reset();
}

TEST_F(QtMenuTest, AHeadlessPopUpReturnsAtOnce) {
    auto menu = make_qt_menu(choices, true);
    menu->add_text("Item");
    menu->pop_up(0, 0, MenuAlign::Start, MenuAlign::Start, nullptr);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(choices.positions.empty());
}

} // namespace
} // namespace rova::platform
