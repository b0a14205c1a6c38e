// `vop compile` run as the built program: the image it writes, its error report and its exit codes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Reads the file's bytes whole. A missing file gives an empty string, because the failed stream
// yields an empty range.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Binary mode writes the bytes as given, with no line-end translation.
void write_file(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// `exit_code` stays -1 when the process did not exit normally.
struct VopRun {
    int exit_code = -1;
    std::string out;
    std::string err;
};

class VopCompile : public testing::Test {
  protected:
    // Needs `ROVA_BIN_DIR` to point at the built `vop`. The folder name holds the pid and the test
    // name so concurrent runs stay apart, and any leftover folder is removed first.
    void SetUp() override {
        const char* bin = std::getenv("ROVA_BIN_DIR");
        ASSERT_NE(bin, nullptr) << "ROVA_BIN_DIR is not set";
        m_vop = fs::path(bin) / "vop";
        ASSERT_TRUE(fs::exists(m_vop)) << m_vop;
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_dir =
            fs::temp_directory_path() / ("rova-vop-compile-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // Arguments are paths inside the test folder and fixed words: none holds a single quote.
    VopRun vop(const std::string& arguments) {
        std::string command = "'" + m_vop.string() + "' " + arguments + " >'" + (m_dir / "out.txt").string() +
                              "' 2>'" + (m_dir / "err.txt").string() + "'";
        int status = std::system(command.c_str());
        VopRun run;
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = read_file(m_dir / "out.txt");
        run.err = read_file(m_dir / "err.txt");
        return run;
    }

    std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

    fs::path m_vop;
    fs::path m_dir;
};

// Inverts every byte; applying it twice restores the input. The expected image texts are compared
// only after passing through it.
std::string complemented(std::string bytes) {
    for (char& c : bytes)
        c = static_cast<char>(~static_cast<unsigned char>(c));
    return bytes;
}

// The blank line, the comment and the spaces around = are dropped. Without -o, the image is named
// identity.zexe beside the source.
TEST_F(VopCompile, WritesIdentityImageBesideSource) {
    fs::path source = m_dir / "clock.z";
    write_file(source, "event.load\n\n   // start\n  &x = 5\nevent.end\n");
    VopRun run = vop("compile " + quoted(source));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string expected = "event\x8Eload\x8F\x90\r\n&x=s\x8F"
                           "5\x90\r\nevent\x8E"
                           "end\x8F\x90\r\n";
    EXPECT_EQ(read_file(m_dir / "identity.zexe"), complemented(expected));
}

TEST_F(VopCompile, WritesToGivenImagePath) {
    fs::path source = m_dir / "a.z";
    write_file(source, "s(1)");
    VopRun run = vop("compile " + quoted(source) + " -o " + quoted(m_dir / "out.zexe"));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(read_file(m_dir / "out.zexe"), complemented("s\x8F"
                                                          "1\x90\r\n"));
    EXPECT_FALSE(fs::exists(m_dir / "identity.zexe"));
}

// Every bad line is reported as path:line: message (code N). Line numbers count blank and comment
// lines, and exit 1 means no image is written.
TEST_F(VopCompile, ReportsEveryBadLineAndWritesNoImage) {
    fs::path source = m_dir / "bad.z";
    write_file(source, "event.load\r\n\r\n// comment\r\ns(\"open)\r\nif(a,b)\r\nevent.end\r\n");
    VopRun run = vop("compile " + quoted(source));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, source.string() + ":4: a double quote is not closed (code 100)\n" + source.string() +
                           ":5: if with a second keyword word other than else or end and not exactly one "
                           "argument (code 201)\n");
    EXPECT_FALSE(fs::exists(m_dir / "identity.zexe"));
}

// The explicit length keeps the NUL bytes. Each failure must print exactly one line starting with
// "vop: ": the prefix is found at 0 and the only newline is the last byte.
TEST_F(VopCompile, BadInputGivesOneLineAndExitOne) {
    write_file(m_dir / "binary.z", std::string("event.load\n\0\x01\x02", 14));
    fs::create_directories(m_dir / "folder.z");
    struct Case {
        const char* what;
        std::string arguments;
    };
    const Case cases[] = {
        {"missing file", "compile " + quoted(m_dir / "missing.z")},
        {"binary file", "compile " + quoted(m_dir / "binary.z")},
        {"folder", "compile " + quoted(m_dir / "folder.z")},
        {"no source", "compile"},
        {"-o without path", "compile " + quoted(m_dir / "binary.z") + " -o"},
    };
    for (const Case& c : cases) {
        VopRun run = vop(c.arguments);
        EXPECT_EQ(run.exit_code, 1) << c.what;
        EXPECT_EQ(run.err.rfind("vop: ", 0), 0u) << c.what << ": " << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.what << ": " << run.err;
    }
    EXPECT_FALSE(fs::exists(m_dir / "identity.zexe"));
}

// Missing parent folders are not created, so the write fails with exit 1.
TEST_F(VopCompile, UnwritableImageFails) {
    fs::path source = m_dir / "a.z";
    write_file(source, "s(1)");
    VopRun run = vop("compile " + quoted(source) + " -o " + quoted(m_dir / "no" / "such" / "dir.zexe"));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err.rfind("vop: ", 0), 0u) << run.err;
}

// Links planted where the image or its line map goes (under the old fixed temporary names, or the image
// name itself) are never written through: the file they point to keeps its bytes, the image lands as a
// file of its own and no temporary file stays behind.
TEST_F(VopCompile, PlantedLinksAreNotWrittenThrough) {
    fs::path source = m_dir / "a.z";
    write_file(source, "s(1)");
    const std::string image = complemented("s\x8F"
                                           "1\x90\r\n");
    // Each case uses its own folder holding one link to the shared victim, which is rewritten on
    // every pass.
    for (const std::string planted : {"out.zexe.part", "out.zexe.map.part", "out.zexe"}) {
        SCOPED_TRACE(planted);
        fs::path folder = m_dir / ("case-" + planted);
        fs::create_directories(folder);
        write_file(m_dir / "victim", "keep me");
        fs::create_symlink(m_dir / "victim", folder / planted);
        VopRun run = vop("compile " + quoted(source) + " -o " + quoted(folder / "out.zexe"));
        EXPECT_EQ(run.exit_code, 0) << run.err;
        EXPECT_EQ(read_file(m_dir / "victim"), "keep me");
        EXPECT_FALSE(fs::is_symlink(folder / "out.zexe"));
        EXPECT_EQ(read_file(folder / "out.zexe"), image);
        // Only the image, its map and the planted name may remain in the folder.
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "out.zexe" || name == "out.zexe.map" || name == planted) << name;
        }
    }
}

} // namespace
