// The built rovavudar run on small packages: values saved by one run are read by the next runs (one
// settings folder of the test's own), and the package's folder as the script sees it.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "system_test_support.h"

namespace rova {
namespace {

constexpr std::string_view kWriter = R"(event.initialize()
  reg.save("options","colour","blue")
  reg.save.shared("game","score","120")
  system.message("saved")
  app.close()
event.end()
)";

constexpr std::string_view kPackageFolder = R"(event.initialize()
  system.message(path.app("x.ini"))
  app.close()
event.end()
)";

constexpr std::string_view kReader = R"(event.initialize()
  system.message("shared "reg.load.shared("game","score","0"))
  system.message("private "reg.load("options","colour","none"))
  app.close()
event.end()
)";

class EngineRuns : public testing::Test {
  protected:
    void SetUp() override {
        const char* bin = std::getenv("ROVA_BIN_DIR");
        if (bin == nullptr) GTEST_SKIP() << "ROVA_BIN_DIR is not set";
        m_vop = std::filesystem::path(bin) / "vop";
        m_engine = std::filesystem::path(bin) / "rovavudar";
        if (!std::filesystem::exists(m_vop) || !std::filesystem::exists(m_engine))
            GTEST_SKIP() << "vop or rovavudar is not built";
        ASSERT_FALSE(m_folder.path().empty());
    }

    // Compiles the source and packs it as an object of family "fam" with the given object identifier.
    std::filesystem::path package(std::string_view name, std::string_view source, std::string_view object) {
        const std::filesystem::path contents = m_folder.path() / name;
        std::filesystem::create_directories(contents);
        const std::filesystem::path source_file = m_folder.path() / (std::string(name) + ".z");
        std::ofstream(source_file) << source;
        const std::filesystem::path result = m_folder.path() / "objects" / (std::string(name) + ".vop");
        std::filesystem::create_directories(result.parent_path());
        EXPECT_EQ(run_quietly("'" + m_vop.string() + "' compile '" + source_file.string() + "' -o '" +
                              (contents / "identity.zexe").string() + "'"),
                  0);
        EXPECT_EQ(run_quietly("'" + m_vop.string() + "' pack '" + contents.string() + "' -o '" +
                              result.string() + "' --family fam --object " + std::string(object)),
                  0);
        return result;
    }

    // Runs the engine headless on the package with the test's settings folder, from the test's folder;
    // gives its output.
    std::string run_engine(const std::filesystem::path& package_file) {
        const std::string command = "cd '" + m_folder.path().string() + "' && XDG_CONFIG_HOME='" +
                                    config_home().string() + "' '" + m_engine.string() +
                                    "' --headless --timeout 10 '" + package_file.string() + "' 2>/dev/null";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) return output;
        char buffer[256];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, got);
        int status = pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        return output;
    }

    std::filesystem::path config_home() const { return m_folder.path() / "config"; }
    const std::filesystem::path& folder() const { return m_folder.path(); }

  private:
    static int run_quietly(const std::string& command) {
        int status = std::system((command + " >/dev/null 2>&1").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    test::TemporaryFolder m_folder;
    std::filesystem::path m_vop;
    std::filesystem::path m_engine;
};

TEST_F(EngineRuns, LaterRunsReadWhatAnEarlierRunSaved) {
    const auto writer = package("writer", kWriter, "objecta");
    const auto reader_a = package("reader_a", kReader, "objecta");
    const auto reader_b = package("reader_b", kReader, "objectb");

    EXPECT_EQ(run_engine(reader_a), "shared 0\nprivate none\n"); // nothing saved yet
    EXPECT_EQ(run_engine(writer), "saved\n");
    // The same object sees both values; another object of the family sees only the shared one.
    EXPECT_EQ(run_engine(reader_a), "shared 120\nprivate blue\n");
    EXPECT_EQ(run_engine(reader_b), "shared 120\nprivate none\n");
    EXPECT_TRUE(std::filesystem::exists(config_home() / "rovavudar" / "settings.sqlite"));
}

TEST_F(EngineRuns, AppPathIsTheFolderOfThePackageEvenWhenGivenRelative) {
    const auto clock = package("clock", kPackageFolder, "clock");
    const std::string expected = (folder() / "objects" / "x.ini").string() + "\n";
    EXPECT_EQ(run_engine(clock), expected);
    EXPECT_EQ(run_engine(std::filesystem::relative(clock, folder())), expected);
}

} // namespace
} // namespace rova
