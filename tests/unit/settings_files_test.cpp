// The settings folder as users have it: their own folder left open by some tool, a link made by a dotfile
// manager, a database file that is a link; the one line said when the store cannot be used; and where
// the store goes without HOME.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/sqlite_settings_store.h"
#include "system_test_support.h"

namespace rova {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the text is flushed and the file closed by the end of this
// statement; an empty text still creates an empty file, which the 0644 database case relies on.
void write_text(const fs::path& file, std::string_view text) {
    std::ofstream(file, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string rather than failing the test.
std::string read_text(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// stat follows links, so for a linked folder this reports the target's permission bits. On failure
// it returns 01000, which lies outside 0..0777 and so never equals any mode a test expects.
unsigned mode_of(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 01000;
}

// A user id that is not ours, when this process may give files away (it runs as root).
std::optional<uid_t> other_user() {
    // Giving a file to another owner needs root, so for any other user this returns nullopt and
    // the refusal cases that need it skip themselves.
    return geteuid() == 0 ? std::optional<uid_t>(65534) : std::nullopt;
}

// Every path below hangs off one temporary folder, so the loops must clear what the previous case
// made before preparing the next.
class SettingsFiles : public testing::Test {
  public: // the case tables' set-up functions reach these
    fs::path config() const { return m_folder.path() / "config"; }
    fs::path settings_folder() const { return config() / "rovavudar"; }
    fs::path database() const { return settings_folder() / "settings.sqlite"; }
    fs::path elsewhere(std::string_view name) const { return m_folder.path() / name; }

    // Writes one value through a fresh store; the line the store said on standard error.
    std::string write_value(bool& written) {
        // Capture starts before the store is built, so a line said while opening is caught too.
        testing::internal::CaptureStderr();
        {
            // The inner block destroys the store before the capture ends, so anything said on
            // closing lands in the returned text.
            SqliteSettingsStore store(database());
            written = store.write(SettingsRoot::CurrentUser, "Software\\t", "v", "kept");
            // A write only counts if the same value reads back.
            if (written) written = store.read(SettingsRoot::CurrentUser, "Software\\t", "v") == "kept";
            // This read checks that a refused store says its reason once, not once per use.
            store.read(SettingsRoot::CurrentUser, "Software\\t", "other"); // a second use says nothing more
        }
        return testing::internal::GetCapturedStderr();
    }

    void make_folder(const fs::path& folder, unsigned mode) {
        fs::create_directories(folder);
        // The mode is set after creation because create_directories applies the umask; ASSERT_EQ
        // here returns only from this helper, not from the calling test.
        ASSERT_EQ(chmod(folder.c_str(), mode), 0);
    }

  private:
    test::TemporaryFolder m_folder;
};

TEST_F(SettingsFiles, UsableFoldersAreAcceptedAndClosed) {
    struct Case {
        const char* what;
        std::function<void(SettingsFiles&)> prepare;
        std::function<fs::path(SettingsFiles&)> real_folder;
    };
    const Case cases[] = {
        {"missing folder", [](SettingsFiles&) {}, [](SettingsFiles& t) { return t.settings_folder(); }},
        {"own folder left open (0755)", [](SettingsFiles& t) { t.make_folder(t.settings_folder(), 0755); },
         [](SettingsFiles& t) { return t.settings_folder(); }},
        {"link to an own folder",
         [](SettingsFiles& t) {
             t.make_folder(t.elsewhere("dotfiles/rovavudar"), 0755);
             fs::create_directories(t.config());
             fs::create_directory_symlink(t.elsewhere("dotfiles/rovavudar"), t.settings_folder());
         },
         [](SettingsFiles& t) { return t.elsewhere("dotfiles/rovavudar"); }},
        {"database file left open (0644)",
         [](SettingsFiles& t) {
             t.make_folder(t.settings_folder(), 0700);
             write_text(t.database(), "");
             chmod(t.database().c_str(), 0644);
         },
         [](SettingsFiles& t) { return t.settings_folder(); }},
    };
    // Each case begins from no config folder and no dotfiles folder, so state left by the previous
    // case cannot make a later one pass.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(config());
        fs::remove_all(elsewhere("dotfiles"));
        c.prepare(*this);
        bool written = false;
        // An accepted store says nothing at all on standard error.
        EXPECT_EQ(write_value(written), "");
        EXPECT_TRUE(written);
        const fs::path real = c.real_folder(*this);
        // For the linked case this is the link's target, which the store must have closed to 0700
        // even though the link itself was what it opened.
        EXPECT_EQ(mode_of(real), 0700u);
        EXPECT_EQ(mode_of(real / "settings.sqlite"), 0600u);
        // The store must leave a real file, not a link, as its database.
        EXPECT_FALSE(fs::is_symlink(real / "settings.sqlite"));
    }
}

TEST_F(SettingsFiles, RefusedStoresSayWhyOnceAndTouchNothing) {
    struct Case {
        const char* what;
        std::function<bool(SettingsFiles&)> prepare; // false: cannot be set up here
        const char* reason;
    };
    const Case cases[] = {
        {"database is a link",
         [](SettingsFiles& t) {
             t.make_folder(t.settings_folder(), 0700);
             fs::create_symlink(t.elsewhere("victim"), t.database());
             return true;
         },
         "is a link"},
        {"folder of another user",
         [](SettingsFiles& t) {
             t.make_folder(t.settings_folder(), 0755);
             // other_user() is checked first, so chown is not reached when not root; the case is
             // then reported as not set up and skipped.
             return other_user() && chown(t.settings_folder().c_str(), *other_user(), 0) == 0;
         },
         "belongs to another user"},
        {"link to a folder of another user",
         [](SettingsFiles& t) {
             t.make_folder(t.elsewhere("theirs"), 0755);
             fs::create_directories(t.config());
             fs::create_directory_symlink(t.elsewhere("theirs"), t.settings_folder());
             // Only the link's target changes owner; the link at the settings folder stays ours.
             return other_user() && chown(t.elsewhere("theirs").c_str(), *other_user(), 0) == 0;
         },
         "belongs to another user"},
        {"folder is a file",
         [](SettingsFiles& t) {
             fs::create_directories(t.config());
             write_text(t.settings_folder(), "not a folder");
             return true;
         },
         "cannot open the folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(config());
        fs::remove_all(elsewhere("theirs"));
        write_text(elsewhere("victim"), "untouched");
        // A case that cannot be prepared without root is skipped rather than failed.
        if (!c.prepare(*this)) continue;
        // Starting at true makes the test prove that write_value reset it.
        bool written = true;
        const std::string said = write_value(written);
        EXPECT_FALSE(written);
        // rfind with position 0 only matches at the start, so this checks the line begins with the
        // prefix.
        EXPECT_EQ(said.rfind("rovavudar: settings are not kept: ", 0), 0u) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        // The first newline must be the last character, so exactly one line was said.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        EXPECT_EQ(read_text(elsewhere("victim")), "untouched");
        // The other user's folder must not have been closed to 0700; when it does not exist
        // mode_of gives 01000, which also passes.
        EXPECT_NE(mode_of(elsewhere("theirs")), 0700u);
    }
}

TEST(SettingsDatabase, WithoutHomeTheFolderComesFromThePasswordDatabase) {
    // The first argument is the config folder and the second the home folder; an absolute config
    // folder is used with an empty home.
    EXPECT_EQ(default_settings_database("/cfg", ""), fs::path("/cfg/rovavudar/settings.sqlite"));
    // A relative config folder is ignored in favour of home/.config.
    EXPECT_EQ(default_settings_database("relative", "/home/u"),
              fs::path("/home/u/.config/rovavudar/settings.sqlite"));
    EXPECT_EQ(default_settings_database("", ""), fs::path());         // never a shared folder
    EXPECT_EQ(default_settings_database("", "relative"), fs::path()); // nor the current one

    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    // HOME and XDG_CONFIG_HOME are copied into strings, since the pointers from getenv may not
    // survive unsetenv.
    const char* saved_home = std::getenv("HOME");
    const std::string home = saved_home ? saved_home : "";
    const char* saved_config = std::getenv("XDG_CONFIG_HOME");
    const std::string config = saved_config ? saved_config : "";
    unsetenv("HOME");
    unsetenv("XDG_CONFIG_HOME");
    // The environment is restored right after the call, before any expectation, so later tests see
    // the original values.
    const fs::path chosen = default_settings_database_from_process();
    if (saved_home) setenv("HOME", home.c_str(), 1);
    if (saved_config) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // With neither variable set, the home folder comes from the password entry of the effective
    // user.
    EXPECT_EQ(chosen, fs::path(entry->pw_dir) / ".config" / "rovavudar" / "settings.sqlite");
}

TEST(SettingsDatabase, AStoreWithoutAPlaceSaysSo) {
    testing::internal::CaptureStderr();
    // An empty path stands for having no home folder; the store then refuses every write and says
    // why in one line.
    SqliteSettingsStore store{fs::path()};
    EXPECT_FALSE(store.write(SettingsRoot::CurrentUser, "k", "v", "x"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "rovavudar: settings are not kept: there is no home folder to keep them in\n");
}

} // namespace
} // namespace rova
