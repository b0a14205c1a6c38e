// The `reg` domain and the settings store: private and shared values, the five roots, the object key,
// window places, the uninstall entry, permissions, crashes and two writers at once.
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "image_builder.h"
#include "services/registry_keys.h"
#include "system_test_support.h"

namespace rova {
namespace {

using test::value_of;

// Each test gets a temporary folder for the settings database, a manual clock host and an engine
// whose store points into that folder. The package ids "fam" and "obj1" make up the object key
// that reg.save and reg.load use.
class Reg : public testing::Test {
  protected:
    test::TemporaryFolder folder;
    test::ManualClockHost host;
    // Members are built in declaration order, and the engine takes &host, so host has to stay
    // declared above engine.
    Engine engine{&host};

    void SetUp() override {
        point_at_folder(engine);
        engine.package.family_id = "fam";
        engine.package.header.object_id = "obj1";
    }
    // Opens a separate SqliteSettingsStore on the same database file for any engine. This lets a
    // second engine built inside a test see what the first one wrote.
    void point_at_folder(Engine& other) {
        other.system.settings = std::make_unique<SqliteSettingsStore>(test::settings_database_in(folder));
    }
    std::string var(std::string_view name) { return value_of(engine, name); }
    // A new store on the same file, not the engine's own object, so checks read what the file
    // holds.
    SqliteSettingsStore fresh_store() { return SqliteSettingsStore(test::settings_database_in(folder)); }
};

// reg.load returns its third argument when the value is missing: "size" was never saved, so s is
// "10", and section "other" does not see "colour". An empty section name still saves and loads.
// The last check shows where reg.save(options, colour, blue) landed: CurrentUser, at the object
// key plus the section name.
TEST_F(Reg, SaveThenLoadAndDefaults) {
    test::run_source(engine, "reg.save(options, colour, blue)\n&c = reg.load(options, colour, red)\n"
                             "&s = reg.load(options, size, 10)\n&o = reg.load(other, colour, none)\n"
                             "reg.save(, top, 1)\n&t = reg.load(, top, 0)");
    EXPECT_EQ(var("c"), "blue");
    EXPECT_EQ(var("s"), "10");
    EXPECT_EQ(var("o"), "none");
    EXPECT_EQ(var("t"), "1");
    auto store = fresh_store();
    EXPECT_EQ(store.read(SettingsRoot::CurrentUser, "Software\\vezezizid\\fam\\obj1\\options", "colour"),
              "blue");
}

// The second engine has the same family but object "obj2". Private values are kept apart by object
// id, so its reg.load gets "absent". reg.save.shared and reg.load.shared meet under one shared key
// whatever the object.
TEST_F(Reg, ObjectsAreApartButShareTheSharedKey) {
    Engine other{&host};
    point_at_folder(other);
    other.package.family_id = "fam";
    other.package.header.object_id = "obj2";
    test::run_source(engine, "reg.save(s, v, mine)\nreg.save.shared(s, v, common)");
    test::run_source(other, "&p = reg.load(s, v, absent)\n&q = reg.load.shared(s, v, absent)");
    EXPECT_EQ(value_of(other, "p"), "absent");
    EXPECT_EQ(value_of(other, "q"), "common");
    test::run_source(engine, "&p = reg.load(s, v, absent)");
    EXPECT_EQ(var("p"), "mine");
}

// object_key joins only the non-empty parts, so an empty family or object id never leaves a
// doubled backslash. section_key with an empty section still appends one trailing backslash.
TEST_F(Reg, EmptyFamilyAddsNoEmptyKeyName) {
    engine.package.family_id.clear();
    EXPECT_EQ(object_key(engine.package), "Software\\vezezizid\\obj1");
    engine.package.header.object_id.clear();
    EXPECT_EQ(object_key(engine.package), "Software\\vezezizid");
    engine.package.family_id = "fam";
    engine.package.header.object_id = "obj1";
    EXPECT_EQ(object_key(engine.package), "Software\\vezezizid\\fam\\obj1");
    EXPECT_EQ(shared_key(), "Software\\vezezizid\\[Shared]");
    EXPECT_EQ(section_key(shared_key(), ""), "Software\\vezezizid\\[Shared]\\");
}

// Reads return the default until a value is written, and an empty value name writes the key's
// default value. r2 finds the value through "SOFTWARE/X", so case and '/' versus '\' do not
// matter. Roots are separate: the local_machine value is not seen by current_user. Each delete
// returns 1 the first time and 0 once nothing is left. An unknown root name writes where
// current_user reads.
TEST_F(Reg, GeneralCommandsOverTheRoots) {
    test::run_source(engine, "&r0 = reg.read.current_user(Software\\x, , none)\n"
                             "&w = reg.write.current_user(Software\\x, , dflt)\n"
                             "&r1 = reg.read.current_user(Software\\x, , none)\n"
                             "&r2 = reg.read.current_user(SOFTWARE/X, , none)\n"
                             "&lm = reg.write.local_machine(Software\\y\\z, v, 5)\n"
                             "&cu = reg.read.current_user(Software\\y\\z, v, none)\n"
                             "&ck = reg.createkey.users(a\\b)\n"
                             "&dv1 = reg.deletevalue.local_machine(Software\\y\\z, v)\n"
                             "&dv2 = reg.deletevalue.local_machine(Software\\y\\z, v)\n"
                             "&dk1 = reg.deletekey.local_machine(Software\\y)\n"
                             "&dk2 = reg.deletekey.local_machine(Software\\y)\n"
                             "&other = reg.write.nosuchroot(k, n, v)\n"
                             "&viacu = reg.read.current_user(k, n, none)");
    const std::pair<const char*, const char*> expected[] = {
        {"r0", "none"}, {"w", "1"},     {"r1", "dflt"}, {"r2", "dflt"}, {"lm", "1"},
        {"cu", "none"}, {"ck", "1"},    {"dv1", "1"},   {"dv2", "0"},   {"dk1", "1"},
        {"dk2", "0"},   {"other", "1"}, {"viacu", "v"},
    };
    // Streaming the name labels each failure with the variable that differs.
    for (const auto& [name, value] : expected)
        EXPECT_EQ(var(name), value) << name;
    auto store = fresh_store();
    // createkey also makes every parent, so both "a\b" and its parent "a" exist.
    EXPECT_TRUE(store.key_exists(SettingsRoot::Users, "a\\b"));
    EXPECT_TRUE(store.key_exists(SettingsRoot::Users, "a"));
    // Deleting a key takes every key below it.
    EXPECT_FALSE(store.key_exists(SettingsRoot::LocalMachine, "Software\\y\\z"));
    // Deleting "Software\y" removed it and its subkey z but kept the parent "Software".
    EXPECT_TRUE(store.key_exists(SettingsRoot::LocalMachine, "Software"));
}

// Deleting "a\b" matches whole path parts: "a\bc" shares the text prefix and survives, while the
// child "a\b\c" goes. An empty key path returns false.
TEST_F(Reg, DeleteKeyLeavesKeysThatOnlyShareAPrefix) {
    auto store = fresh_store();
    ASSERT_TRUE(store.write(SettingsRoot::CurrentUser, "a\\b", "n", "1"));
    ASSERT_TRUE(store.write(SettingsRoot::CurrentUser, "a\\bc", "n", "2"));
    ASSERT_TRUE(store.write(SettingsRoot::CurrentUser, "a\\b\\c", "n", "3"));
    EXPECT_TRUE(store.delete_key(SettingsRoot::CurrentUser, "a\\b"));
    EXPECT_EQ(store.read(SettingsRoot::CurrentUser, "a\\bc", "n"), "2");
    EXPECT_FALSE(store.read(SettingsRoot::CurrentUser, "a\\b\\c", "n").has_value());
    EXPECT_FALSE(store.delete_key(SettingsRoot::CurrentUser, ""));
}

// Quotes, a semicolon and a comment marker round-trip unchanged as key, name and value, and the
// table still answers reads afterwards. Reading the name "_" finds nothing although "%" exists, so
// neither character acts as a wildcard in lookups.
TEST_F(Reg, NamesAndValuesAreDataNeverStatementText) {
    const std::string hostile = "x'); DROP TABLE settings_values; --\"";
    auto store = fresh_store();
    ASSERT_TRUE(store.write(SettingsRoot::CurrentUser, hostile, hostile, hostile));
    EXPECT_EQ(store.read(SettingsRoot::CurrentUser, hostile, hostile), hostile);
    ASSERT_TRUE(store.write(SettingsRoot::CurrentUser, "k", "%", "percent"));
    EXPECT_FALSE(store.read(SettingsRoot::CurrentUser, "k", "_").has_value());
    EXPECT_EQ(store.read(SettingsRoot::CurrentUser, "k", "%"), "percent");
}

// str.len counts characters, not bytes. The value's 20 are: значение 8, five single letters 5, six
// spaces 6 and one more for... no: 8 letters, then " я ю Ж А " adds 4 letters and 5 spaces, and
// 日本語 adds 3, giving 20. The fresh store's read shows the Cyrillic section name went into the key
// path unchanged.
TEST_F(Reg, TextsInAnyLanguageAreStoredWhole) {
    // я ю А end in the image's marker bytes: names and values keep every byte, in and out.
    test::run_source(engine, "reg.save(\"ключ ю\", \"имя я\", \"значение я ю Ж А 日本語\")\n"
                             "&v = reg.load(\"ключ ю\", \"имя я\", none)\n&n = str.len(&v)");
    EXPECT_EQ(var("v"), "значение я ю Ж А 日本語");
    EXPECT_EQ(var("n"), "20");
    auto store = fresh_store();
    EXPECT_EQ(store.read(SettingsRoot::CurrentUser, "Software\\vezezizid\\fam\\obj1\\ключ ю", "имя я"),
              "значение я ю Ж А 日本語");
}

// One save creates the database. Only the permission bits are compared: 0700 for its folder and
// 0600 for each of the three files that exist.
TEST_F(Reg, DatabaseAndFolderAreClosedToOtherUsers) {
    test::run_source(engine, "reg.save(a, b, c)");
    struct stat info {};
    auto database = test::settings_database_in(folder);
    ASSERT_EQ(stat(database.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::string file = database.string() + suffix;
        if (stat(file.c_str(), &info) != 0) continue; // the log files exist only while a connection is open
        EXPECT_EQ(info.st_mode & 0777, 0600u) << file;
    }
}

// Nothing can be created below /dev/null, so this store never opens. The script still runs to its
// end: reg.load falls back to its default, and write and createkey return "0".
TEST_F(Reg, StoreThatCannotOpenGivesDefaultsAndZero) {
    engine.system.settings = std::make_unique<SqliteSettingsStore>("/dev/null/rovavudar/settings.sqlite");
    test::run_source(engine,
                     "reg.save(a, b, c)\n&l = reg.load(a, b, dflt)\n&w = reg.write.local_machine(k, n, v)\n"
                     "&c = reg.createkey.current_user(k)");
    EXPECT_EQ(var("l"), "dflt");
    EXPECT_EQ(var("w"), "0");
    EXPECT_EQ(var("c"), "0");
}

// save_window_place writes each field as a value under the object key's "[Pos]\main" subkey, shown
// here by Height being "200".
TEST_F(Reg, WindowPlacesUnderTheObjectKey) {
    SettingsStore& store = *engine.system.settings;
    ASSERT_TRUE(save_window_place(store, engine.package, "main", WindowPlace{10, 20, 300, 200}));
    EXPECT_EQ(store.read(SettingsRoot::CurrentUser, "Software\\vezezizid\\fam\\obj1\\[Pos]\\main", "Height"),
              "200");
    auto place = load_window_place(store, engine.package, "main");
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->left, 10);
    EXPECT_EQ(place->top, 20);
    EXPECT_EQ(place->width, 300);
    EXPECT_EQ(place->height, 200);
    // A window that was never saved loads as no value.
    EXPECT_FALSE(load_window_place(store, engine.package, "nowhere").has_value());
    // With only Height removed, the remaining fields no longer count as a place.
    store.delete_value(SettingsRoot::CurrentUser, window_place_key(engine.package, "main"), "Height");
    EXPECT_FALSE(load_window_place(store, engine.package, "main").has_value());
    // A place with width 0 is saved but refused on load.
    ASSERT_TRUE(save_window_place(store, engine.package, "2", WindowPlace{1, 1, 0, 5}));
    EXPECT_FALSE(load_window_place(store, engine.package, "2").has_value()); // zero width
}

// Only the non-empty fields of the entry are written, under LocalMachine at kUninstallParentKey
// plus the display name. The three other names checked stay absent.
TEST_F(Reg, UninstallEntryWritesOnlyGivenValues) {
    SettingsStore& store = *engine.system.settings;
    UninstallEntry entry{"My Object", "rovavudar --remove", "", "Me", "", "icon.png"};
    ASSERT_TRUE(write_uninstall_entry(store, entry));
    std::string key = std::string(kUninstallParentKey) + "\\My Object";
    EXPECT_EQ(store.read(SettingsRoot::LocalMachine, key, "DisplayName"), "My Object");
    EXPECT_EQ(store.read(SettingsRoot::LocalMachine, key, "UninstallString"), "rovavudar --remove");
    EXPECT_EQ(store.read(SettingsRoot::LocalMachine, key, "Publisher"), "Me");
    EXPECT_EQ(store.read(SettingsRoot::LocalMachine, key, "DisplayIcon"), "icon.png");
    EXPECT_FALSE(store.read(SettingsRoot::LocalMachine, key, "HelpLink").has_value());
    EXPECT_FALSE(store.read(SettingsRoot::LocalMachine, key, "URLInfoAbout").has_value());
    EXPECT_FALSE(store.read(SettingsRoot::LocalMachine, key, "InstallLocation").has_value());
    // Deleting removes the entry's key but keeps the parent key, and an empty name returns false.
    EXPECT_TRUE(delete_uninstall_entry(store, "My Object"));
    EXPECT_FALSE(store.key_exists(SettingsRoot::LocalMachine, key));
    EXPECT_TRUE(store.key_exists(SettingsRoot::LocalMachine, kUninstallParentKey));
    EXPECT_FALSE(delete_uninstall_entry(store, ""));
}

// The value saved by the engine must survive both its store closing and another process dying
// mid-run.
TEST_F(Reg, ValuesSurviveTheEngineAndAKilledProcess) {
    test::run_source(engine, "reg.save.shared(run, first, kept)");
    // Closing first means no open connection is carried into the forked child.
    engine.system.settings.reset(); // the engine's store closes
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SqliteSettingsStore store(test::settings_database_in(folder));
        bool written =
            store.write(SettingsRoot::CurrentUser, "Software\\vezezizid\\[Shared]\\run", "second", "also");
        // _exit(3) runs only when the write failed; the process then exits instead of being
        // signalled, and the parent's WIFSIGNALED check fails.
        if (written) kill(getpid(), SIGKILL); // no clean close, no checkpoint
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child could not write";
    auto store = fresh_store();
    // After reopening, both the engine's value and the killed child's committed value are present.
    EXPECT_EQ(store.read(SettingsRoot::CurrentUser, "Software\\vezezizid\\[Shared]\\run", "first"), "kept");
    EXPECT_EQ(store.read(SettingsRoot::CurrentUser, "Software\\vezezizid\\[Shared]\\run", "second"), "also");
}

// Each of the eight children opens the not-yet-existing database at once and writes its own name,
// e0 to e7. The parent requires every child to exit 0 and all eight values to be present.
TEST_F(Reg, EnginesOpeningANewStoreTogetherAllSucceed) {
    // Several engines starting at once all create and set up the same new database.
    constexpr int kEngines = 8;
    pid_t children[kEngines] = {};
    for (int engine = 0; engine < kEngines; ++engine) {
        children[engine] = fork();
        ASSERT_GE(children[engine], 0);
        if (children[engine] == 0) {
            SqliteSettingsStore store(test::settings_database_in(folder));
            bool written = store.write(SettingsRoot::CurrentUser, "Software\\together",
                                       "e" + std::to_string(engine), "1");
            // _exit skips atexit handlers and static destructors, so a child never runs the
            // parent's test teardown or reporting.
            _exit(written ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an engine could not write";
    }
    auto store = fresh_store();
    for (int engine = 0; engine < kEngines; ++engine)
        EXPECT_EQ(store.read(SettingsRoot::CurrentUser, "Software\\together", "e" + std::to_string(engine)),
                  "1");
}

// Each of two processes writes 200 rounds. Each round writes a name unique to it, "w0:i" or
// "w1:i", which must all survive, and the name "same", which both overwrite.
TEST_F(Reg, TwoProcessesWritingTheSameSharedValueLoseNothing) {
    constexpr int kWrites = 200;
    const std::string key = "Software\\vezezizid\\[Shared]\\race";
    pid_t children[2] = {};
    for (int writer = 0; writer < 2; ++writer) {
        children[writer] = fork();
        ASSERT_GE(children[writer], 0);
        if (children[writer] == 0) {
            SqliteSettingsStore store(test::settings_database_in(folder));
            int failures = 0;
            for (int i = 0; i < kWrites; ++i) {
                std::string value = std::to_string(writer) + ":" + std::to_string(i);
                // Any failed write makes the child exit with 1, so a locked database shows up as a
                // failed child and not only as a missing value.
                if (!store.write(SettingsRoot::CurrentUser, key, "same", value)) ++failures;
                if (!store.write(SettingsRoot::CurrentUser, key, "w" + value, value)) ++failures;
            }
            _exit(failures == 0 ? 0 : 1);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    auto store = fresh_store();
    for (int writer = 0; writer < 2; ++writer) {
        for (int i = 0; i < kWrites; ++i) {
            std::string value = std::to_string(writer) + ":" + std::to_string(i);
            EXPECT_EQ(store.read(SettingsRoot::CurrentUser, key, "w" + value), value);
        }
    }
    auto last = store.read(SettingsRoot::CurrentUser, key, "same");
    ASSERT_TRUE(last.has_value());
    std::string last_of_0 = "0:" + std::to_string(kWrites - 1);
    std::string last_of_1 = "1:" + std::to_string(kWrites - 1);
    // Each writer's last write of "same" is round 199, so whichever process wrote last, the value
    // must be "0:199" or "1:199".
    EXPECT_TRUE(*last == last_of_0 || *last == last_of_1) << *last;
}

} // namespace
} // namespace rova
