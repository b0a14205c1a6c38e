// The built engine on bad packages: a missing, empty, truncated or hostile package gives its message
// and exit code 1, never a crash, and leaves nothing behind, least of all outside the working folder.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "compiler/compiler.h"
#include "package/package.h"
#include "package_test_support.h"

namespace rova {
namespace {

namespace fs = std::filesystem;
using testing::ScratchFolder;
using testing::write_file;

// What one run of the engine gave. exit_code stays -1 only when popen itself fails. Otherwise it
// holds the exit code, or 128 plus the signal that ended the process.
struct Outcome {
    int exit_code = -1;
    std::string output;
};

class EngineBadInput : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* bin = std::getenv("ROVA_BIN_DIR");
        // The test is skipped, not failed, when ROVA_BIN_DIR is unset or holds no rovavudar
        // binary.
        if (bin == nullptr || !fs::exists(fs::path(bin) / "rovavudar")) GTEST_SKIP() << "rovavudar not built";
        engine = fs::path(bin) / "rovavudar";
        // This folder becomes XDG_RUNTIME_DIR for every run, so the engine's working folders land
        // under it, where working_folders() looks for them.
        runtime = scratch.folder("runtime");
    }

    // Runs the engine headless with "/norestart" so no second engine starts.
    Outcome run(const fs::path& package) {
        // The command first changes into the scratch folder, so a member path that climbs out of
        // the working folder would resolve under scratch, which the last test checks. Standard
        // error goes to /dev/null, so output holds standard output only.
        const std::string command = "cd '" + scratch.path().string() + "' && XDG_RUNTIME_DIR='" +
                                    runtime.string() + "' QT_QPA_PLATFORM=offscreen '" + engine.string() +
                                    "' --headless --timeout 10 '" + package.string() +
                                    "' /norestart 2>/dev/null";
        Outcome outcome;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return outcome;
        std::array<char, 512> buffer{};
        std::size_t count = 0;
        while ((count = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            outcome.output.append(buffer.data(), count);
        const int status = pclose(pipe);
        // A crash is reported as 128 plus the signal. For example SIGSEGV (11) gives 139, so a
        // crash can never pass for the expected exit code 1.
        outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return outcome;
    }

    // Counts the subfolders of runtime/vezezizid, leaving out "instances". If that folder does not
    // exist, the error_code overload gives an empty iteration and the count is 0.
    int working_folders() {
        int count = 0;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(runtime / "vezezizid", error))
            if (entry.is_directory() && entry.path().filename() != "instances") ++count;
        return count;
    }

    // Builds a well-formed package: a compiled script that prints "ran" and closes, plus one extra
    // member with the given name. EXPECT is used rather than ASSERT because this helper returns a
    // value.
    fs::path object_package(const std::string& member_name) {
        const fs::path folder = scratch.folder("object");
        auto compiled =
            compiler::compile_source("event.load()\nsystem.message(\"ran\")\napp.close()\nevent.end()\n");
        write_file(folder / "identity.zexe", compiled.image);
        write_file(folder / member_name, "payload");
        PackageState state;
        const fs::path package = scratch / "object.vop";
        EXPECT_EQ(package::build_package(state, {.folder = folder, .package = package}).code,
                  package::kBuildDone);
        return package;
    }

    ScratchFolder scratch;
    fs::path engine;
    fs::path runtime;
};

TEST_F(EngineBadInput, MissingPackageGivesItsMessage) {
    const fs::path missing = scratch / "absent.vop";
    const Outcome outcome = run(missing);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.output, "Cannot find " + missing.string() + "\n\nEngine version 304\n");
}

TEST_F(EngineBadInput, BrokenPackagesEndQuietly) {
    const fs::path good = object_package("readme.txt");
    const std::string whole = testing::read_file(good);
    // The intact package must run and print "ran" first, so any failure below comes from the
    // damage, not from the package itself.
    ASSERT_EQ(run(good).output, "ran\n");
    const std::pair<const char*, std::string> broken[] = {
        {"empty.vop", ""},
        {"half.vop", whole.substr(0, whole.size() / 2)},
        {"header-only.vop", whole.substr(0, 64)},
        {"noise.vop", std::string(100'000, '\x7F')},
    };
    for (const auto& [name, bytes] : broken) {
        write_file(scratch / name, bytes);
        const Outcome outcome = run(scratch / name);
        EXPECT_EQ(outcome.exit_code, 1) << name;
        EXPECT_EQ(outcome.output, "") << name;
        // Checked after every broken package, so a folder left behind by any one case is caught at
        // that case.
        EXPECT_EQ(working_folders(), 0) << name;
    }
}

TEST_F(EngineBadInput, MemberNamedOutsideTheWorkingFolderIsRefused) {
    // "zz_evil.txt" and "../evil.txt" are both 11 characters long. Swapping one for the other in
    // place keeps every offset and length stored in the package unchanged, so only the name turns
    // hostile.
    const fs::path package = object_package("zz_evil.txt");
    std::string bytes = testing::read_file(package);
    // This relies on the member name being stored as plain bytes; if it is not found, the
    // assertion stops the test.
    const auto at = bytes.find("zz_evil.txt");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 11, "../evil.txt");
    write_file(package, bytes);
    const Outcome outcome = run(package);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.output, "");
    // These three checks cover where "../evil.txt" could resolve: the runtime folder, the
    // vezezizid folder, and the scratch folder that the command changed into.
    EXPECT_FALSE(fs::exists(runtime / "evil.txt"));
    EXPECT_FALSE(fs::exists(runtime / "vezezizid" / "evil.txt"));
    EXPECT_FALSE(fs::exists(scratch / "evil.txt"));
    EXPECT_EQ(working_folders(), 0);
}

} // namespace
} // namespace rova
