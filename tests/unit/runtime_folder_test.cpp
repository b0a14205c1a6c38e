// Where the runtime folder goes: a relative TMPDIR, and the private fallback in the user's own tree when
// the folder in the shared temporary folder cannot be ours.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/runtime_folder.h"
#include "platform/user_folders.h"
#include "system_test_support.h"

namespace rova {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object.
class ScopedVariable {
  public:
    // Saves whether the variable existed and its old text before changing it, so the destructor
    // can restore it exactly or unset it again. A null value unsets the variable for the object's
    // life.
    ScopedVariable(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        m_had = std::getenv(name) != nullptr;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable() {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }
    // Copies are deleted so two objects never restore the same variable.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    // Holds the caller's pointer, not a copy, so the name has to outlive the object; string
    // literals do.
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

TEST(RuntimeFolder, ARelativeTemporaryFolderNeverNamesTheRuntimeFolder) {
    // A relative tmpdir is ignored in favour of /tmp, and the folder name ends in '-' and the
    // third field, 7.
    EXPECT_EQ(runtime_folder_path({"", "relative/tmp", 7}), fs::path("/tmp/vezezizid-7"));

    test::TemporaryFolder folder;
    const fs::path before = fs::current_path();
    // runtime_environment_from_process resolves a relative TMPDIR against the current directory.
    // Moving into the test folder makes the expected absolute path known.
    fs::current_path(folder.path());
    RuntimeEnvironment environment;
    {
        ScopedVariable tmpdir("TMPDIR", "rel/tmp");
        // The block ends before the directory is restored, so TMPDIR is put back first.
        environment = runtime_environment_from_process();
    }
    fs::current_path(before);
    EXPECT_EQ(environment.tmpdir, (folder.path() / "rel" / "tmp").string());
}

TEST(RuntimeFolder, TheFallbackLiesInTheUsersOwnTree) {
    ScopedVariable cache("XDG_CACHE_HOME", "/somewhere/cache");
    // An absolute XDG_CACHE_HOME is used as it is, with rovavudar/run appended.
    EXPECT_EQ(runtime_environment_from_process().fallback_folder, "/somewhere/cache/rovavudar/run");
    ScopedVariable relative_cache("XDG_CACHE_HOME", "cache");
    ScopedVariable home("HOME", "/home/someone");
    // A relative XDG_CACHE_HOME is ignored and the fallback goes under HOME/.cache. The scoped
    // variables unwind in reverse order, so the environment is restored correctly.
    EXPECT_EQ(runtime_environment_from_process().fallback_folder, "/home/someone/.cache/rovavudar/run");
}

// Each case spoils the path where the runtime folder would go: a directory open to all, one owned
// by another user, a symlink or a plain file. ensure_runtime_folder must then create the fallback
// with mode 0700. Its reason text must name both the spoiled path and the case's reason.
TEST(RuntimeFolder, AFolderThatCannotBeOursGivesWayToTheFallback) {
    struct Case {
        const char* what;
        std::function<bool(const fs::path&)> spoil; // false: cannot be set up here
        const char* reason;
    };
    const Case cases[] = {
        {"open to others",
         [](const fs::path& p) { return mkdir(p.c_str(), 0777) == 0 && chmod(p.c_str(), 0777) == 0; },
         "is open to other users"},
        {"another user's",
         [](const fs::path& p) {
             // Changing the owner needs root, so without it the case reports that it cannot be set
             // up.
             return geteuid() == 0 && mkdir(p.c_str(), 0700) == 0 && chown(p.c_str(), 65534, 0) == 0;
         },
         "belongs to another user"},
        {"a link",
         [](const fs::path& p) {
             fs::create_directory_symlink("/", p);
             return true;
         },
         "is not a folder"},
        {"a file",
         [](const fs::path& p) {
             std::ofstream(p) << "x";
             return true;
         },
         "is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TemporaryFolder folder;
        RuntimeEnvironment environment{"", (folder.path() / "shared").string(), 42};
        environment.fallback_folder = (folder.path() / "home/.cache/rovavudar/run").string();
        fs::create_directories(folder.path() / "shared");
        const fs::path squatted = runtime_folder_path(environment);
        // A case that cannot be set up on this machine is skipped rather than failed.
        if (!c.spoil(squatted)) continue;

        std::string reason;
        auto made = ensure_runtime_folder(environment, &reason);
        ASSERT_FALSE(made.is_error()) << made.error().message;
        EXPECT_EQ(made.value(), fs::path(environment.fallback_folder));
        struct stat info {};
        // lstat reports a symlink itself rather than its target, so the mode check holds for the
        // fallback path as made.
        ASSERT_EQ(lstat(made.value().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_NE(reason.find(squatted.string()), std::string::npos) << reason;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;

        // Without a usable fallback the error names both.
        environment.fallback_folder = "/dev/null/rovavudar/run";
        auto refused = ensure_runtime_folder(environment);
        ASSERT_TRUE(refused.is_error());
        EXPECT_NE(refused.error().message.find(c.reason), std::string::npos) << refused.error().message;
        EXPECT_NE(refused.error().message.find("/dev/null/rovavudar/run"), std::string::npos)
            << refused.error().message;
    }
}

// A fresh folder owned by the test is usable as it stands. The runtime folder is then
// "vezezizid-42" inside it, the reason stays empty and the fallback is never created.
TEST(RuntimeFolder, AUsableFolderNeedsNoFallback) {
    test::TemporaryFolder folder;
    RuntimeEnvironment environment{"", folder.path().string(), 42};
    environment.fallback_folder = (folder.path() / "fallback").string();
    std::string reason;
    auto made = ensure_runtime_folder(environment, &reason);
    ASSERT_FALSE(made.is_error()) << made.error().message;
    EXPECT_EQ(made.value(), folder.path() / "vezezizid-42");
    EXPECT_EQ(reason, "");
    EXPECT_FALSE(fs::exists(folder.path() / "fallback"));
}

} // namespace
} // namespace rova
