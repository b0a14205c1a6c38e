// The author's package commands end to end: exit codes and the files they leave.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

#include "package_test_support.h"

namespace rova {
namespace {

using rova::testing::listing;
using rova::testing::read_file;
using rova::testing::ScratchFolder;
using rova::testing::write_file;

class VopPackageCommands : public ::testing::Test {
  protected:
    // Skips rather than fails when ROVA_BIN_DIR is unset or holds no vop binary, so these tests
    // pass on builds without the tool.
    void SetUp() override {
        const char* bin = std::getenv("ROVA_BIN_DIR");
        vop = std::filesystem::path(bin ? bin : "") / "vop";
        if (!bin || !std::filesystem::exists(vop)) GTEST_SKIP() << "vop is not built";
    }
    // Runs vop in the scratch folder with its output discarded; returns the exit code.
    int run(const std::string& arguments) {
        // Changing into the scratch folder first lets relative names such as src and p.vop resolve
        // there; the arguments are pasted unquoted, so the shell splits them, which is why the
        // caller quotes 'a b' itself.
        const std::string command = "cd '" + scratch.path().string() + "' && '" + vop.string() + "' " +
                                    arguments + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // A run killed by a signal yields -1, which matches none of the expected codes 0, 1 or 2.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::path vop;
    ScratchFolder scratch;
};

TEST_F(VopPackageCommands, PackInfoUnpackRoundTrip) {
    const auto src = scratch.folder("src");
    write_file(src / "a.jpg", "picture");
    write_file(src / "b.wav", "sound");
    write_file(src / "main.z", "event.load");
    write_file(src / "identity.zexe", "image");
    ASSERT_EQ(run("pack src -o p.vop --family FAM --object OBJ --short 'a b' --sources"), 0);
    ASSERT_EQ(run("info p.vop"), 0);
    ASSERT_EQ(run("unpack p.vop -C out"), 0);
    EXPECT_EQ(listing(scratch / "out"), "a.jpg b.wav identity.zexe main.z");
    EXPECT_EQ(read_file(scratch / "out" / "b.wav"), "sound");
    // The expected header puts FAM right after the leading Q, zero bytes up to offset 11, then
    // OBJ.
    EXPECT_EQ(read_file(scratch / "p.vop").substr(0, 14), std::string("QFAM\0\0\0\0\0\0\0OBJ", 14));
    // The filter A.JPG still selects a.jpg, so filter matching ignores case.
    ASSERT_EQ(run("unpack p.vop -C only --filter A.JPG"), 0);
    EXPECT_EQ(listing(scratch / "only"), "a.jpg");
}

TEST_F(VopPackageCommands, BadInputGivesExitOneAndABadCommandLineTwo) {
    write_file(scratch.folder("src") / "identity.zexe", "image");
    write_file(scratch / "junk.vop", "not a package");
    // A missing output option or an unknown flag counts as a bad command line, exit 2.
    for (const char* arguments : {"pack", "pack src", "pack src -o p.vop --bogus"})
        EXPECT_EQ(run(arguments), 2) << arguments;
    // Each case parses but fails on its input: a missing source or package, a 17-character object
    // name, an output folder that does not exist, a file that is not a package, or a folder given
    // to info.
    const char* cases[] = {
        "pack missing -o p.vop",
        "pack src -o p.vop --object 12345678901234567",
        "pack src -o no/such/p.vop",
        "unpack junk.vop -C out",
        "unpack missing.vop -C out",
        "unpack junk.vop",
        "info",
        "info junk.vop",
        "info missing.vop",
        "info src",
    };
    for (const char* arguments : cases)
        EXPECT_EQ(run(arguments), 1) << arguments;
}

} // namespace
} // namespace rova
