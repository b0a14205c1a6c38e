// The `path` domain over folders set up in a temporary folder.
#include <fstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "base/messages.h"
#include "image_builder.h"
#include "system_test_support.h"

namespace rova {
namespace {

using test::value_of;

// Each test gets an engine whose home lies in a fresh temporary folder, so folder lookups see only
// files the test writes there.
class Path : public testing::Test {
  protected:
    test::TemporaryFolder folder;
    test::ManualClockHost host;
    Engine engine{&host};
    std::string home;

    void SetUp() override {
        home = (folder.path() / "home").string();
        // The .config folder exists so a test can place a user-dirs.dirs file in it.
        std::filesystem::create_directories(home + "/.config");
        engine.system.folders = FolderEnvironment{home, "", "", "", {}};
        // path.temp builds under this tmpdir, and the private folder's name ends with this uid, as
        // TempMakesThePrivateFolder expects.
        engine.system.folders.runtime.tmpdir = folder.path().string();
        engine.system.folders.runtime.uid = 4242;
        // The trailing slash shows in results: path.rsc() returns the folder as is, and
        // path.rsc(name) appends the name directly.
        engine.package.working_folder = "/work/run-1/";
    }
    std::string run(std::string_view statement) {
        // The statement's result is assigned to variable r and read back as text.
        test::run_source(engine, "&r = " + std::string(statement));
        return value_of(engine, "r");
    }
};

TEST_F(Path, FoldersOfThePackage) {
    EXPECT_EQ(run("path.rsc(\"logo.jpg\")"), "/work/run-1/logo.jpg");
    EXPECT_EQ(run("path.rsc()"), "/work/run-1/");
    engine.package.package_path = "/opt/objects/clock.vop";
    EXPECT_EQ(run("path.app(\"x.ini\")"), "/opt/objects/x.ini");
}

TEST_F(Path, TempMakesThePrivateFolder) {
    // The folder name is a fixed prefix followed by the uid 4242 set in SetUp.
    std::string expected = (folder.path() / "vezezizid-4242").string() + "/a.tmp";
    EXPECT_EQ(run("path.temp(\"a.tmp\")"), expected);
    struct stat info {};
    ASSERT_EQ(stat((folder.path() / "vezezizid-4242").c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Only the owner may read, write and enter the folder.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(Path, ShellFoldersAndSystemFolders) {
    // Only the desktop entry is given, with $HOME expanded. The other shell folders in the cases
    // below fall back to their default places under home.
    std::ofstream(home + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                    << "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n";
    const std::pair<const char*, std::string> cases[] = {
        {"path.desktop(\"a.txt\")", home + "/Bureau/a.txt"},
        {"path.personal()", home + "/Documents/"},
        {"path.startmenu(\"o.desktop\")", home + "/.local/share/applications/o.desktop"},
        {"path.startup(\"o.desktop\")", home + "/.config/autostart/o.desktop"},
        {"path.history(h)", home + "/.cache/history/h"},
        {"path.other(Fonts, \"x.ttf\")", home + "/.local/share/fonts/x.ttf"},
        {"path.other(No Such Folder, x)", "/x"},
        {"path.top(f)", "/f"}, // a part of the word list names a folder value that is missing
        {"path.programfiles(app)", "/opt/app"},
        {"path.system(ls)", "/usr/bin/ls"},
        {"path.windows(share)", "/usr/share"},
    };
    for (const auto& [statement, expected] : cases)
        EXPECT_EQ(run(statement), expected) << statement;
    // Once xdg_data_home is set, programs resolve under it as /data/applications instead of under
    // home.
    engine.system.folders.xdg_data_home = "/data";
    EXPECT_EQ(run("path.programs(p)"), "/data/applications/p");
}

TEST_F(Path, LongPathsAreNotCut) {
    std::string name(400, 'n');
    EXPECT_EQ(run("path.rsc(" + name + ")"), "/work/run-1/" + name);
}

TEST_F(Path, UnknownWordIsNotAPathCommand) {
    // r is set to "keep" first, so an unchanged r after the failing statement shows the unknown
    // word assigned nothing.
    EXPECT_EQ(run("s(keep)"), "keep");
    test::run_source(engine, "&r = path.nosuch(a)");
    EXPECT_EQ(value_of(engine, "r"), "keep");
    EXPECT_NE(engine.error_report.find(msg::kUnknownKeyword), std::string::npos);
}

TEST(UserDirs, LinesOfTheUserDirsFile) {
    std::string_view text = "XDG_DESKTOP_DIR=\"$HOME/Desk top/\"\nXDG_MUSIC_DIR=\"/srv/music\"\n"
                            "XDG_VIDEOS_DIR=\"relative\"\nXDG_DOCUMENTS_DIR=broken\n";
    // $HOME is replaced by the given home and the trailing slash is dropped, while absolute values
    // are kept. Relative or unquoted values give no result, and so does a key that is only the
    // start of a real key.
    EXPECT_EQ(user_dir_from_text(text, "XDG_DESKTOP_DIR", "/home/u"), "/home/u/Desk top");
    EXPECT_EQ(user_dir_from_text(text, "XDG_MUSIC_DIR", "/home/u"), "/srv/music");
    EXPECT_FALSE(user_dir_from_text(text, "XDG_VIDEOS_DIR", "/home/u").has_value());
    EXPECT_FALSE(user_dir_from_text(text, "XDG_DOCUMENTS_DIR", "/home/u").has_value());
    EXPECT_FALSE(user_dir_from_text(text, "XDG_DESKTOP", "/home/u").has_value());
}

} // namespace
} // namespace rova
