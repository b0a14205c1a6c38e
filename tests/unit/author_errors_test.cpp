// The built programs as an author meets them: script errors on standard error in source lines (also
// for a library merged after the main image), the trace, `--log`, and `vop compile --strict`.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "system_test_support.h"

namespace rova {
namespace {

namespace fs = std::filesystem;

// Line 8 fails; lines 1, 2, 4 and 5 give no image line, so its image line is 4 (0-based 3).
constexpr std::string_view kObject = R"(// an object whose first handler fails

event.initialize()
  // the counter

  &a = 5
  system.message("twice "twice(&a))
  nosuch.word(1, 2)
  system.message("not reached")
event.end()
event.error()
  system.message("handled")
  app.close()
event.end()
)";

// Merged after the main image; its second function fails on its line 6.
constexpr std::string_view kLibrary = R"(function.twice(n)
  return(num.compute(&n * 2))
function.end()

function.broken()
  str.nosuch(1)
function.end()
)";

// The exit code and both captured streams of one program run; run sets exit_code to -1 when the
// shell did not exit normally, for example when a signal ended it.
struct ProgramRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Reads a whole file as bytes; a file that cannot be opened gives an empty string.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Drives the built vop and rovavudar programs through the shell; each test writes its own sources
// into a temporary folder that holds an obj subfolder for the object.
class AuthorErrors : public testing::Test {
  protected:
    void SetUp() override {
        const char* bin = std::getenv("ROVA_BIN_DIR");
        // The folder of the built programs comes from ROVA_BIN_DIR; without it each test is
        // skipped, not failed.
        if (bin == nullptr) GTEST_SKIP() << "ROVA_BIN_DIR is not set";
        m_bin = bin;
        // An empty path means the temporary folder could not be made, so the test stops before it
        // writes anything.
        ASSERT_FALSE(m_folder.path().empty());
        m_object = m_folder.path() / "obj";
        fs::create_directories(m_object);
    }

    // Runs a command in the test's folder with its own settings folder; stdout and stderr to files.
    ProgramRun run(const std::string& command) {
        const fs::path out = m_folder.path() / "out.txt";
        const fs::path err = m_folder.path() / "err.txt";
        // XDG_CONFIG_HOME points at a config folder inside the test folder, so runs keep their
        // settings there; the offscreen Qt platform lets the programs start without a display;
        // standard input comes from /dev/null, so a program that reads input gets end of file at
        // once.
        const std::string full = "cd '" + m_folder.path().string() + "' && XDG_CONFIG_HOME='" +
                                 (m_folder.path() / "config").string() + "' QT_QPA_PLATFORM=offscreen " +
                                 command + " >'" + out.string() + "' 2>'" + err.string() + "' </dev/null";
        const int status = std::system(full.c_str());
        // std::system returns a wait status, and WIFEXITED and WEXITSTATUS take the exit code out
        // of it.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_file(out), read_file(err)};
    }
    std::string vop() const { return "'" + (m_bin / "vop").string() + "'"; }
    std::string engine() const { return "'" + (m_bin / "rovavudar").string() + "'"; }

    // The object folder with its source and the library compiled beside it (image and map).
    void write_object(std::string_view object, std::string_view library) {
        // The object source sits in obj, while the library source sits in the test folder itself,
        // so library errors are expected as library.z with no obj/ prefix.
        std::ofstream(m_object / "identity.z") << object;
        std::ofstream(m_folder.path() / "library.z") << library;
        // Compiling the library must also leave its line map beside it; that map lets errors in
        // the merged library name library.z lines.
        ASSERT_EQ(run(vop() + " compile library.z -o obj/_identity.lib").exit_code, 0);
        ASSERT_TRUE(fs::exists(m_object / "_identity.lib.map"));
    }

    test::TemporaryFolder m_folder;
    fs::path m_bin;
    fs::path m_object;
};

TEST_F(AuthorErrors, VopRunShowsEachErrorInSourceLinesAndTheHandlerStillRuns) {
    write_object(kObject, kLibrary);
    const ProgramRun result = run(vop() + " run obj --headless --timeout 10");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.out, "twice 10\nhandled\n");
    EXPECT_NE(
        result.err.find("obj/identity.z:8: Syntax Error or Unknown keyword or function: nosuch.word(1,2)\n"),
        std::string::npos)
        << result.err;
}

TEST_F(AuthorErrors, ErrorInAMergedLibraryNamesTheLibrarySource) {
    write_object("event.initialize()\n  broken()\n  app.close()\nevent.end()\n", kLibrary);
    const ProgramRun result = run(vop() + " run obj --headless --timeout 10");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find("library.z:6: Syntax Error or Unknown keyword or function: str.nosuch(1)\n"),
              std::string::npos)
        << result.err;
}

TEST_F(AuthorErrors, TraceShowsEventsSourceLinesAndMarksTheFailingStatement) {
    write_object(kObject, kLibrary);
    const ProgramRun result = run(vop() + " run obj --headless --timeout 10 --trace");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The source lines appear in compiled form, with spaces around = and after commas dropped and
    // quotes removed; the failing statement is printed once with two spaces and once more behind
    // "!" with its message.
    const std::string expected_order[] = {
        "event initialize\n",
        "  obj/identity.z:6: &a=5\n",
        "  obj/identity.z:7: system.message(twice twice(&a))\n",
        "function twice\n",
        "  library.z:2: return(num.compute(&n*2))\n",
        "  obj/identity.z:8: nosuch.word(1,2)\n",
        "! obj/identity.z:8: Syntax Error or Unknown keyword or function: nosuch.word(1,2)\n",
        "event error\n",
        "  obj/identity.z:12: system.message(handled)\n",
    };
    // Each search starts just past the previous match, so lines may appear between the expected
    // ones, but their order is fixed.
    std::size_t from = 0;
    for (const std::string& line : expected_order) {
        const std::size_t at = result.err.find(line, from);
        ASSERT_NE(at, std::string::npos) << "missing in order: " << line << "in:\n" << result.err;
        from = at + line.size();
    }
}

TEST_F(AuthorErrors, EngineShowsErrorsOnlyWhenSomeoneReads) {
    write_object(kObject, kLibrary);
    // Compiling to identity.zexe and packing obj into obj.vop gives the engine a package to run on
    // its own, without vop run.
    ASSERT_EQ(run(vop() + " compile obj/identity.z -o obj/identity.zexe").exit_code, 0);
    ASSERT_EQ(run(vop() + " pack obj -o obj.vop").exit_code, 0);
    // Standard error is a file here, not a terminal: no error line without --log.
    const ProgramRun quiet = run(engine() + " --headless --timeout 10 obj.vop");
    EXPECT_EQ(quiet.out, "twice 10\nhandled\n");
    EXPECT_EQ(quiet.err.find("nosuch.word"), std::string::npos) << quiet.err;
    // With --log FILE the line is appended to the file.
    std::ofstream(m_folder.path() / "run.log") << "earlier\n";
    const ProgramRun logged = run(engine() + " --headless --timeout 10 --log run.log obj.vop");
    EXPECT_EQ(logged.out, "twice 10\nhandled\n");
    const std::string log = read_file(m_folder.path() / "run.log");
    // rfind at position 0 checks that the log still begins with the earlier line, so --log appends
    // and does not overwrite.
    EXPECT_EQ(log.rfind("earlier\n", 0), 0u) << log;
    EXPECT_NE(log.find("obj/identity.z:8: Syntax Error or Unknown keyword or function: nosuch.word(1,2)\n"),
              std::string::npos)
        << log;
}

TEST_F(AuthorErrors, EngineShowsErrorsOnATerminal) {
    // `script` gives the engine a pseudo-terminal as standard error (and copies it to its own output).
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "script is not installed";
    write_object(kObject, kLibrary);
    ASSERT_EQ(run(vop() + " compile obj/identity.z -o obj/identity.zexe").exit_code, 0);
    ASSERT_EQ(run(vop() + " pack obj -o obj.vop").exit_code, 0);
    // script copies the pseudo-terminal to its own output, which run captures as out, so the error
    // line is looked for in result.out.
    const ProgramRun result =
        run("script -qec \"" + engine() + " --headless --timeout 10 obj.vop\" /dev/null");
    EXPECT_NE(
        result.out.find("obj/identity.z:8: Syntax Error or Unknown keyword or function: nosuch.word(1,2)"),
        std::string::npos)
        << result.out;
}

TEST_F(AuthorErrors, WithoutALineMapErrorsNameImageLines) {
    write_object(kObject, kLibrary);
    ASSERT_EQ(run(vop() + " compile obj/identity.z -o obj/identity.zexe").exit_code, 0);
    fs::remove(m_object / "identity.z");
    // Once the source and the map of identity.zexe are gone, only the image line can be named; 4
    // is the image line worked out in the comment on kObject.
    fs::remove(m_object / "identity.zexe.map");
    const ProgramRun result = run(vop() + " run obj --headless --timeout 10");
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(
        result.err.find("identity.zexe:4: Syntax Error or Unknown keyword or function: nosuch.word(1,2)\n"),
        std::string::npos)
        << result.err;
}

TEST_F(AuthorErrors, StrictCompileTurnsWarningsIntoErrors) {
    std::ofstream(m_folder.path() / "typo.z") << "event.laod()\n  sytem.message(hi)\nevent.end()\n";
    const ProgramRun warned = run(vop() + " compile typo.z -o typo.zexe");
    // Without --strict, warnings leave the exit code at 0, and both the image and its map are
    // written.
    EXPECT_EQ(warned.exit_code, 0);
    EXPECT_NE(warned.err.find("typo.z:1: warning: "), std::string::npos) << warned.err;
    EXPECT_NE(warned.err.find("typo.z:2: warning: 'sytem.message'"), std::string::npos) << warned.err;
    EXPECT_TRUE(fs::exists(m_folder.path() / "typo.zexe"));
    EXPECT_TRUE(fs::exists(m_folder.path() / "typo.zexe.map"));

    // The old image is removed first, so the check after the strict run shows that it wrote
    // nothing, and not an image left from the earlier run.
    fs::remove(m_folder.path() / "typo.zexe");
    const ProgramRun strict = run(vop() + " compile typo.z -o typo.zexe --strict");
    EXPECT_EQ(strict.exit_code, 1);
    EXPECT_NE(strict.err.find("typo.z:2: error: 'sytem.message'"), std::string::npos) << strict.err;
    EXPECT_FALSE(fs::exists(m_folder.path() / "typo.zexe"));
}

} // namespace
} // namespace rova
