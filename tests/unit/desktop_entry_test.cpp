// Shortcuts as desktop entries: the escapes that keep every text inside its own value and argument,
// and `shortcut.create` writing the entry file.
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "domains/disk/desktop_entry.h"
#include "image_builder.h"
#include "system_test_support.h"

namespace rova {
namespace {

// entry_text_value turns any text into a single line of an entry value. Line breaks and tab become
// backslash escapes, a backslash is doubled, a leading space becomes \s, another control byte
// becomes a space, and valid UTF-8 passes through unchanged.
TEST(DesktopEntryValues, EscapesKeepOneLineAndTheText) {
    struct Case {
        std::string_view text;
        std::string_view value;
    };
    // In the last case the escaped line break keeps the injected key and section header inside the
    // one value, so they cannot start lines of their own.
    const Case cases[] = {
        {"plain text", "plain text"},
        {"two\nlines\r\ttab", "two\\nlines\\r\\ttab"},
        {"back\\slash", "back\\\\slash"},
        {" leading", "\\sleading"},
        {"bell\x07", "bell "},
        {"Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac",
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe2\x82\xac"},                           // UTF-8 as it is
        {"caf\xe9 \x80", "caf\xc3\xa9 \xe2\x82\xac"}, // Windows-1252
        {"Exec=rm -rf ~\n[Desktop Entry]", "Exec=rm -rf ~\\n[Desktop Entry]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entry_text_value(c.text), c.value) << c.text;
}

// exec_argument wraps each argument in double quotes and doubles %. It backslash-escapes $,
// backquote, double quote and backslash, and the result is then escaped again as a value. One
// backslash in the argument therefore ends as four in the entry, as the C:\dir case shows.
TEST(DesktopEntryValues, ExecArgumentsAreQuotedThenEscaped) {
    struct Case {
        std::string_view argument;
        std::string_view written;
    };
    const Case cases[] = {
        {"/usr/bin/prog", R"("/usr/bin/prog")"},
        {"a b", R"("a b")"},
        {"100%", R"("100%%")"},
        {"%f", R"("%%f")"},
        {"$HOME", R"("\\$HOME")"},
        {"`id`", R"("\\`id\\`")"},
        {"say \"hi\"", R"("say \\"hi\\"")"},
        {"C:\\dir", R"("C:\\\\dir")"},
        {"", R"("")"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(exec_argument(c.argument), c.written) << c.argument;
}

// A .lnk suffix in either case is replaced, a missing suffix gets .desktop appended, and a
// .desktop path is left as it is.
TEST(DesktopEntryValues, EntryNames) {
    EXPECT_EQ(desktop_entry_path("/a/Clock.lnk"), "/a/Clock.desktop");
    EXPECT_EQ(desktop_entry_path("/a/Clock.LNK"), "/a/Clock.desktop");
    EXPECT_EQ(desktop_entry_path("/a/Clock.desktop"), "/a/Clock.desktop");
    EXPECT_EQ(desktop_entry_path("/a/Clock"), "/a/Clock.desktop");
}

// desktop_entry_text tests false when an argument holds a line break or the target is not UTF-8.
// Once both are fixed, the Exec line is the quoted target followed by the quoted arguments.
TEST(DesktopEntryValues, ValuesThatCannotBeWrittenFaithfullyWriteNothing) {
    ShortcutEntry entry;
    entry.name = "x";
    entry.kind = LaunchKind::Program;
    entry.target = "/bin/true";
    entry.arguments = {"line\nbreak"};
    EXPECT_FALSE(desktop_entry_text(entry)); // an argument with a line break
    entry.arguments = {"ok"};
    entry.target = "/bin/\xff";
    EXPECT_FALSE(desktop_entry_text(entry)); // a path that is not UTF-8
    entry.target = "/bin/true";
    ASSERT_TRUE(desktop_entry_text(entry));
    EXPECT_NE(desktop_entry_text(entry)->find("Exec=\"/bin/true\" \"ok\"\n"), std::string::npos);
}

// Each test gets a temporary folder as its working folder, a home folder inside it and a fixed
// engine program path. The expected Exec lines and folder checks are built from these values.
class Shortcut : public testing::Test {
  protected:
    test::TemporaryFolder folder;
    test::ManualClockHost host;
    Engine engine{&host};
    std::string home;

    void SetUp() override {
        home = (folder.path() / "home").string();
        std::filesystem::create_directories(home);
        engine.system.folders = FolderEnvironment{home, "", "", "", {}};
        // The trailing slash lets relative link and target names resolve into the temporary
        // folder, as the expected root + "/clock.vop" shows.
        engine.package.working_folder = folder.path().string() + "/";
        engine.app.engine_program = "/opt/rova/rovavudar";
    }
    void run(std::string_view statement) { test::run_source(engine, std::string(statement)); }
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// A script target runs through the engine program, with "--" placed before its arguments; a
// document runs through xdg-open and its arguments are dropped; any other path runs itself. The
// arguments text is split on spaces, so in the shell case the single quotes stay inside their
// words.
TEST_F(Shortcut, WritesAnExecutableEntryForEachKindOfTarget) {
    std::ofstream(folder.path() / "clock.vop") << "x";
    std::ofstream(folder.path() / "notes.txt") << "x";
    run(R"(shortcut.create("clock.lnk", "clock.vop", "The clock", "clock.ico", "-big two"))");
    run(R"(shortcut.create("notes.lnk", "notes.txt", "", "", "ignored"))");
    run(R"(shortcut.create("shell.lnk", "/bin/sh", "", "", "-c 'echo $HOME'"))");
    const std::string root = folder.path().string();
    EXPECT_EQ(read(folder.path() / "clock.desktop"),
              "[Desktop Entry]\nType=Application\nVersion=1.0\nName=clock\nComment=The clock\n"
              "Exec=\"/opt/rova/rovavudar\" \"" +
                  root +
                  "/clock.vop\" \"--\" \"-big\" \"two\"\n"
                  "Icon=" +
                  root + "/clock.ico\nTerminal=false\n");
    EXPECT_NE(read(folder.path() / "notes.desktop").find("Exec=\"xdg-open\" \"" + root + "/notes.txt\"\n"),
              std::string::npos);
    EXPECT_NE(read(folder.path() / "shell.desktop").find(R"(Exec="/bin/sh" "-c" "'echo" "\\$HOME'")"),
              std::string::npos);
    // The written entry must carry the owner's execute bit.
    struct stat facts {};
    ASSERT_EQ(::stat((folder.path() / "clock.desktop").c_str(), &facts), 0);
    EXPECT_TRUE(facts.st_mode & S_IXUSR);
}

// Missing parent folders are created only for the autostart, applications and Desktop folders
// under home. A link under any other missing folder creates no folder at all.
TEST_F(Shortcut, MakesOnlyTheUsersStandardFolders) {
    run(R"(shortcut.create(")" + home + R"(/.config/autostart/a.lnk", "/bin/true"))");
    run(R"(shortcut.create(")" + home + R"(/.local/share/applications/b.lnk", "/bin/true"))");
    run(R"(shortcut.create(")" + home + R"(/Desktop/c.lnk", "/bin/true"))");
    run(R"(shortcut.create(")" + home + R"(/elsewhere/d.lnk", "/bin/true"))");
    EXPECT_TRUE(std::filesystem::exists(home + "/.config/autostart/a.desktop"));
    EXPECT_TRUE(std::filesystem::exists(home + "/.local/share/applications/b.desktop"));
    EXPECT_TRUE(std::filesystem::exists(home + "/Desktop/c.desktop"));
    EXPECT_FALSE(std::filesystem::exists(home + "/elsewhere"));
}

// A link name of 300 bytes plus .lnk, an empty target and an empty link name each end without
// writing a file.
TEST_F(Shortcut, LongLinkPathsAndMissingTargetsWriteNothing) {
    const std::string long_name = std::string(300, 'x') + ".lnk";
    run(R"(shortcut.create(")" + long_name + R"(", "/bin/true"))");
    run(R"(shortcut.create("empty.lnk", ""))");
    run(R"(shortcut.create("", "/bin/true"))");
    std::size_t written = 0;
    // Every .desktop file is counted, so a stray file under any name fails the test, not only one
    // with an expected name.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        written += entry.path().extension() == ".desktop";
    EXPECT_EQ(written, 0u);
}

} // namespace
} // namespace rova
