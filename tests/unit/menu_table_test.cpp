// The menu table through the `menu` commands: item states kept by the engine and mirrored on the
// platform menu, the chosen item's id, and the table staying sound when menus are destroyed, rebuilt,
// appended into themselves or gone with their window.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domains/ui/windows.h"
#include "fake_platform.h"
#include "script/events.h"
#include "script_fixture.h"

namespace rova {
namespace {

// A platform menu that shows nothing and records what it was told.
struct FakeMenu final : platform::Menu {
    struct Item {
        std::string caption;
        bool separator = false;
        FakeMenu* submenu = nullptr;
        bool marked = false;
        bool radio = false;
        bool greyed = false;
    };

    // Each menu raises the shared live count and is added to the shared list, so a test can check
    // that no menu outlives its use and can reach an earlier menu (made[0]) after its slot has
    // been rebuilt.
    FakeMenu(platform::MenuEvents& events, int& live, std::vector<FakeMenu*>& made)
        : events(events), live(live) {
        ++live;
        made.push_back(this);
    }
    // Giving the count back here makes live_menus the number of platform menus made and not yet
    // destroyed.
    ~FakeMenu() override { --live; }

    void add_text(std::string_view caption) override { items.push_back({std::string(caption)}); }
    void add_separator() override { items.push_back({"", true}); }
    void add_submenu(std::string_view caption, platform::Menu& submenu) override {
        // The static_cast holds because SetUp's make_menu hands the engine nothing but FakeMenus.
        items.push_back({std::string(caption), false, static_cast<FakeMenu*>(&submenu)});
    }
    // Later items move down one place, so positions keep matching the engine's order of items.
    void remove(int position) override { items.erase(items.begin() + position); }
    // at() throws std::out_of_range on a position the fake does not hold, so a wrong position
    // fails the test rather than writing elsewhere.
    void set_mark(int position, bool marked, bool radio) override {
        items.at(static_cast<std::size_t>(position)).marked = marked;
        items.at(static_cast<std::size_t>(position)).radio = radio;
    }
    void set_greyed(int position, bool greyed) override {
        items.at(static_cast<std::size_t>(position)).greyed = greyed;
    }
    void show_as_bar(platform::Form& form) override { bars.push_back(&form); }
    void remove_bar(platform::Form& form) override { std::erase(bars, &form); }
    // The user hook runs inside pop_up, as a person choosing while the menu is open, and may
    // answer through events.chosen.
    void pop_up(int x, int y, platform::MenuAlign h, platform::MenuAlign v, platform::Form* owner) override {
        popped = {x, y};
        horizontal = h;
        vertical = v;
        popup_owner = owner;
        if (user) user(*this); // the person at the menu
    }

    // These are the engine's callbacks for this menu; tests raise a choice through them.
    platform::MenuEvents& events;
    int& live;
    std::vector<Item> items;
    std::vector<platform::Form*> bars;
    platform::Point popped;
    platform::MenuAlign horizontal = platform::MenuAlign::Start;
    platform::MenuAlign vertical = platform::MenuAlign::Start;
    platform::Form* popup_owner = nullptr;
    // It is empty unless a test sets it, and then pop_up only records.
    std::function<void(FakeMenu&)> user;
};

class MenuTableTest : public ::testing::Test {
  protected:
    // The desktop and the platform are in place before the main window is made, and every menu the
    // engine asks for is a FakeMenu bound to this fixture's count and list.
    void SetUp() override {
        engine().use_desktop(&platform.desktop());
        engine().app.platform = &platform;
        platform.make_menu = [this](platform::MenuEvents& events) {
            return std::make_unique<FakeMenu>(events, live_menus, made);
        };
        ASSERT_TRUE(create_main_window(engine()));
    }

    Engine& engine() { return script.engine; }
    std::string run(std::string_view statement) { return script.result_of(statement).value_or("<none>"); }
    void run_all(std::initializer_list<std::string_view> statements) {
        for (std::string_view statement : statements)
            run(statement);
    }
    // It gives null for an empty slot; callers dereference the result, so they use it only on
    // slots they have filled.
    FakeMenu* shown(int slot) {
        MenuNode* node = engine().menus.at(slot);
        return node ? static_cast<FakeMenu*>(node->shown.get()) : nullptr;
    }

    test::FakePlatform platform;
    test::ScriptFixture script;
    int live_menus = 0;
    // It lists every menu made, in order, destroyed ones too; only entries still alive may be
    // read.
    std::vector<FakeMenu*> made;
};

TEST_F(MenuTableTest, NoChoiceYetGivesMinusOne) {
    // Before any item has been chosen, the id reads -1.
    EXPECT_EQ(run("menu.getitem()"), "-1");
}

TEST_F(MenuTableTest, CheckMarksAnswerThePreviousState) {
    // Item 10 starts checked (the fourth argument is 1) and item 20 unchecked.
    run_all({"menu.popup.create(1)", "menu.add.item(1, 10, Ten, 1)", "menu.add.item(1, 20, Twenty)"});
    struct Case {
        std::string_view statement;
        std::string_view answer;
        bool checked_after;
    };
    const Case cases[] = {
        {"menu.item.checked(1, 10, x)", "0", true}, // an unlisted state changes nothing
        {"menu.item.checked(1, 10, )", "1", false}, // an empty state clears the mark
        {"menu.item.checked(1, 10, )", "0", false},
        {"menu.item.checked(1, 10, 1)", "0", true},
        {"menu.item.checked(1, 10, 1abc)", "1", true}, // the first character decides
        {"menu.item.checked(1, 10, 0)", "1", false},
        {"menu.item.checked(1, 99, 1)", "0", false},  // no such item
        {"menu.item.checked(77, 10, 1)", "0", false}, // no such menu
    };
    // The cases run in order on one item, so each starts from the state the case before it left.
    // The answer is the mark before the command (case 2: 1; case 3: 0). Exceptions are an unlisted
    // state, a missing item and a missing menu, which answer 0 and leave the mark as it is.
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.statement), c.answer) << c.statement;
        EXPECT_EQ(shown(1)->items[0].marked, c.checked_after) << c.statement;
        EXPECT_EQ(engine().menus.at(1)->items[0].checked, c.checked_after) << c.statement;
    }
    // Only the named id changes; its neighbour keeps no mark.
    EXPECT_FALSE(shown(1)->items[1].marked);
}

TEST_F(MenuTableTest, EnabledStatesAndWhatTheyShow) {
    // The arguments after the caption are checked, disabled and greyed.
    run_all({"menu.popup.create(1)", "menu.add.item(1, 1, A)", "menu.add.item(1, 2, B, 0, 1)",
             "menu.add.item(1, 3, C, 0, 0, 1)", "menu.add.item(1, 4, D, 0, 1, 1)"});
    // Disabled items look enabled; greyed ones (with or without the disabled flag) look greyed.
    EXPECT_FALSE(shown(1)->items[0].greyed);
    EXPECT_FALSE(shown(1)->items[1].greyed);
    EXPECT_TRUE(shown(1)->items[2].greyed);
    EXPECT_TRUE(shown(1)->items[3].greyed);
    struct Case {
        std::string_view statement;
        std::string_view answer;
        bool greyed_after;
    };
    // The answer is 1 when the item was enabled before the command. Empty and "1" enable; "0"
    // disables and greys; "2" disables without greying; an unlisted state answers 0 and changes
    // nothing.
    const Case cases[] = {
        {"menu.item.enabled(1, 2, )", "0", false}, // was disabled; empty enables
        {"menu.item.enabled(1, 2, 0)", "1", true},    {"menu.item.enabled(1, 2, 2)", "0", false},
        {"menu.item.enabled(1, 2, x)", "0", false}, // unlisted: nothing changes
        {"menu.item.enabled(1, 2, 1)", "0", false},   {"menu.item.enabled(1, 2, 1)", "1", false},
        {"menu.item.enabled(1, 100, 0)", "0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.statement), c.answer) << c.statement;
        EXPECT_EQ(shown(1)->items[1].greyed, c.greyed_after) << c.statement;
    }
}

TEST_F(MenuTableTest, EmptyIdsAndSubMenuNumbersTakeOne) {
    // An empty id and an empty submenu number both take 1, so the popup item holds menu 1.
    run_all({"menu.popup.create(1)", "menu.create(2)", "menu.add.item(2, , Item)",
             "menu.add.popup(2, , \"Sub\")", "menu.add.separator(2)"});
    const MenuNode& bar = *engine().menus.at(2);
    ASSERT_EQ(bar.items.size(), 3u);
    EXPECT_EQ(bar.items[0].id, 1);
    EXPECT_EQ(bar.items[1].submenu, engine().menus.at(1));
    EXPECT_EQ(bar.items[2].kind, MenuItemKind::Separator);
    // The platform menu mirrors the engine's link: item 1 of menu 2 points at menu 1's platform
    // menu.
    EXPECT_EQ(shown(2)->items[1].submenu, shown(1));
    EXPECT_EQ(shown(2)->items[1].caption, "Sub");
    EXPECT_TRUE(shown(2)->items[2].separator);
}

TEST_F(MenuTableTest, RadioMarksOneItemOfTheRun) {
    // Items 5 to 7 form the run and 6 is chosen. Item 5 loses the check it was created with, while
    // 8, outside the run, keeps a plain mark.
    run_all({"menu.popup.create(1)", "menu.add.item(1, 5, A, 1)", "menu.add.item(1, 6, B)",
             "menu.add.item(1, 7, C)", "menu.add.item(1, 8, D, 1)", "menu.item.radio(1, 5, 7, 6)"});
    const std::vector<FakeMenu::Item>& items = shown(1)->items;
    EXPECT_FALSE(items[0].marked);
    EXPECT_TRUE(items[1].marked && items[1].radio);
    EXPECT_FALSE(items[2].marked);
    EXPECT_TRUE(items[3].marked && !items[3].radio); // outside the run
    // A radio mark answers as checked.
    EXPECT_EQ(run("menu.item.checked(1, 6, 1)"), "1");
    run("menu.item.radio(1, 5, 7, 8)"); // outside the run: nothing changes
    EXPECT_TRUE(shown(1)->items[1].marked);
}

TEST_F(MenuTableTest, AChoiceRaisesOneQueuedClickWithTheSixteenBitId) {
    script.load("event.menu:click()\nvar.inc(clicks)\nevent.end()\n");
    // Only the low 16 bits of an id are kept: 65543 − 65536 = 7, and -1 reads as 65535. Item 9 is
    // disabled.
    run_all({"menu.popup.create(3)", "menu.add.item(3, 65543, Seven)", "menu.add.item(3, -1, Last)",
             "menu.add.item(3, 9, Off, 0, 1)"});
    // The person picks the item at this position, or nothing.
    int pick = 0;
    shown(3)->user = [&](FakeMenu& menu) {
        if (pick >= 0) menu.events.chosen(pick);
    };
    struct Case {
        int pick;
        std::string_view id_after;
        int clicks;
    };
    // Case by case: picking position 0 clicks once and sets id 7; no pick clicks nothing and the
    // id stays 7; position 1 sets 65535; the disabled item at position 2 clicks nothing and leaves
    // 65535.
    const Case cases[] = {{0, "7", 1}, {-1, "7", 0}, {1, "65535", 1}, {2, "65535", 0}};
    for (const Case& c : cases) {
        pick = c.pick;
        // The counter goes back to "0" before each case, so the clicks counted belong to that case
        // alone.
        engine().variables.store_element(engine().variables.find_or_create("clicks"), 0, "0");
        // The go handler shows the popup and then copies clicks into during within the same
        // statement. A click dispatched inside pop_up would therefore show in during.
        script.load_image_text(test::ScriptFixture::compiled("event.go") + "\r\n" +
                               test::ScriptFixture::compiled("menu.popup.show(main, 3, 10, 20)") + "\r\n" +
                               test::ScriptFixture::compiled("&during=s(&clicks)") + "\r\n" +
                               test::ScriptFixture::compiled("event.end") + "\r\n" +
                               test::ScriptFixture::compiled("event.menu:click") + "\r\n" +
                               test::ScriptFixture::compiled("var.inc(clicks)") + "\r\n" +
                               test::ScriptFixture::compiled("event.end") + "\r\n");
        script.raise();
        EXPECT_EQ(script.variable("during"), "0") << "the click waits for the statement";
        // Several turns let every queued event run before the counts are read.
        for (int turn = 0; turn < 5; ++turn)
            run_due_events(engine());
        EXPECT_EQ(script.variable("clicks"), std::to_string(c.clicks)) << c.pick;
        EXPECT_EQ(run("menu.getitem()"), c.id_after) << c.pick;
    }
}

TEST_F(MenuTableTest, PopUpPlacesByItsWordsAndFallsBackToTheMainWindow) {
    // right and bottom map to End. The owner "nowindow" falls back to the main window in slot 0.
    run_all({"menu.popup.create(2)", "menu.popup.show(nowindow, 2, 100, 120, right, bottom, none)"});
    EXPECT_EQ(shown(2)->popped.x, 100);
    EXPECT_EQ(shown(2)->popped.y, 120);
    EXPECT_EQ(shown(2)->horizontal, platform::MenuAlign::End);
    EXPECT_EQ(shown(2)->vertical, platform::MenuAlign::End);
    EXPECT_EQ(shown(2)->popup_owner, engine().window_table.slots[0].form.get());
    // sideways is not a placement word, so the vertical placement takes Start.
    run("menu.popup.show(main, 2, 1, 2, center, sideways)");
    EXPECT_EQ(shown(2)->horizontal, platform::MenuAlign::Center);
    EXPECT_EQ(shown(2)->vertical, platform::MenuAlign::Start);
}

TEST_F(MenuTableTest, SetOnAnInvalidWindowReportsAndGivesZero) {
    run("menu.create(1)");
    EXPECT_EQ(script.result_of("menu.set(9, 1)"), std::optional<std::string>("0"));
    EXPECT_NE(engine().error_report.find("The window index is invalid."), std::string::npos);
    EXPECT_TRUE(shown(1)->bars.empty());
}

TEST_F(MenuTableTest, DestroyTakesSubMenusAndEveryReferenceAlong) {
    // Menu 1 holds 2, and 2 holds 3; menu 4 also holds 3, and menu 1 becomes the main window's
    // bar.
    run_all({"menu.create(1)", "menu.popup.create(2)", "menu.popup.create(3)", "menu.popup.create(4)",
             "menu.add.item(3, 30, Deep)", "menu.add.popup(2, 3, Three)", "menu.add.popup(1, 2, Two)",
             "menu.add.popup(4, 3, AlsoThree)", "menu.set(main, 1)"});
    EXPECT_EQ(live_menus, 4);
    run("menu.destroy(1)");
    // Destroying 1 takes 2 and 3 along (4 menus down to 1); menu 4 is left.
    EXPECT_EQ(live_menus, 1);
    for (int slot : {1, 2, 3}) {
        EXPECT_EQ(engine().menus.at(slot), nullptr) << slot;
    }
    // Menu 4 held menu 3: its item went with it, on the platform too.
    EXPECT_TRUE(engine().menus.at(4)->items.empty());
    EXPECT_TRUE(shown(4)->items.empty());
    // Every command on a slot that went does nothing.
    EXPECT_EQ(run("menu.item.checked(3, 30, 1)"), "0");
    EXPECT_EQ(run("menu.item.enabled(2, 30, 1)"), "0");
    // Adding into gone slots, showing one, destroying one again and setting a gone bar make no
    // menu and give menu 4 no item.
    run_all({"menu.add.item(3, 1, X)", "menu.add.popup(4, 2, X)", "menu.popup.show(main, 3, 0, 0)",
             "menu.destroy(2)", "menu.set(main, 1)"});
    EXPECT_EQ(live_menus, 1);
    EXPECT_TRUE(engine().menus.at(4)->items.empty());
}

TEST_F(MenuTableTest, AMenuNeverHoldsItself) {
    // 1 holds 2 and 2 holds 3. Then 1 into itself, 1 into 3 and 1 into 2 would each close a loop,
    // so all three are refused.
    run_all({"menu.popup.create(1)", "menu.popup.create(2)", "menu.popup.create(3)",
             "menu.add.popup(1, 2, A)", "menu.add.popup(2, 3, B)", "menu.add.popup(1, 1, Self)",
             "menu.add.popup(3, 1, Loop)", "menu.add.popup(2, 1, Back)"});
    EXPECT_EQ(engine().menus.at(1)->items.size(), 1u);
    EXPECT_EQ(engine().menus.at(2)->items.size(), 1u);
    EXPECT_TRUE(engine().menus.at(3)->items.empty());
    // The id search through submenus ends because no chain of menus leads back to its start.
    EXPECT_EQ(run("menu.item.checked(1, 5, 1)"), "0"); // the search ends
    run("menu.destroy(1)");
    // Destroying 1 takes 2 and 3 through the chain, leaving no menu.
    EXPECT_EQ(live_menus, 0);
}

TEST_F(MenuTableTest, RebuildingAPopUpInItsSlotLeavesNoMenuBehind) {
    // Each create in slot 7 frees the menu it replaces, since nothing shows or holds it.
    for (int round = 0; round < 50; ++round)
        run_all({"menu.popup.create(7)", "menu.add.item(7, 1, Again)"});
    EXPECT_EQ(live_menus, 1);
    EXPECT_EQ(engine().menus.nodes.size(), 1u);
}

TEST_F(MenuTableTest, ARebuiltMenuThatIsShownOrHeldStays) {
    // The old menu 1 is still the main window's bar, so the rebuild keeps it alive: 2 menus.
    run_all({"menu.create(1)", "menu.set(main, 1)", "menu.create(1)"});
    EXPECT_EQ(live_menus, 2);
    FakeMenu* old_bar = made[0];
    EXPECT_EQ(old_bar->bars.size(), 1u);
    // The old menu 5 is held by menu 6, so it stays: 2 + 2 + 1 = 5 menus.
    run_all({"menu.popup.create(5)", "menu.popup.create(6)", "menu.add.popup(6, 5, Sub)",
             "menu.popup.create(5)"});
    EXPECT_EQ(live_menus, 5);
    // Replacing the bar with the new menu 1 frees the old one, which no slot names any more.
    run("menu.set(main, 1)");
    EXPECT_EQ(live_menus, 4);
    EXPECT_EQ(shown(1)->bars.size(), 1u);
}

TEST_F(MenuTableTest, ABarGoesWithItsWindow) {
    // The command answers the new window's index as text, and later statements use it as such.
    const std::string window = run("window.create(1, second)");
    run_all({"menu.create(1)", "menu.popup.create(2)", "menu.add.popup(1, 2, File)",
             std::string("menu.set(" + window + ", 1)").c_str()});
    EXPECT_EQ(shown(1)->bars.size(), 1u);
    // Unloading the window frees its bar and the submenu the bar holds.
    unload_window(engine(), std::stoi(window));
    EXPECT_EQ(engine().menus.at(1), nullptr);
    EXPECT_EQ(engine().menus.at(2), nullptr);
    EXPECT_EQ(live_menus, 0);
    EXPECT_EQ(run("menu.item.checked(1, 1, 1)"), "0");
}

TEST_F(MenuTableTest, NumbersOutsideTheTableNameNoMenu) {
    // Each number is out of the table's range or does not read as a number.
    for (std::string_view number : {"-1", "10000", "2147483647", "-2147483648", "99999999999", "x"}) {
        const std::string n(number);
        run_all({std::string("menu.create(" + n + ")").c_str(),
                 std::string("menu.add.item(" + n + ", 1, A)").c_str()});
        EXPECT_EQ(run(std::string("menu.item.checked(" + n + ", 1, 1)").c_str()), "0") << n;
    }
    // "x" and the numbers that do not read as one fall back to menu 0.
    EXPECT_LE(live_menus, 1);
}

TEST_F(MenuTableTest, WithoutAWindowSystemTheEngineStillKeepsTheStates) {
    // With no platform, no platform menu is made and showing does nothing.
    engine().app.platform = nullptr;
    run_all({"menu.popup.create(1)", "menu.add.item(1, 4, A, 1)", "menu.popup.show(main, 1, 0, 0)"});
    // The engine's own node still answers the previous mark: 1 first, then 0.
    EXPECT_EQ(run("menu.item.checked(1, 4, 0)"), "1");
    EXPECT_EQ(run("menu.item.checked(1, 4, 0)"), "0");
}

} // namespace
} // namespace rova
