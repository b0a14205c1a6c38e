// `app.uninstall.create` and `app.uninstall.remove` through the settings store, run from script source.
#include <gtest/gtest.h>

#include "image_builder.h"
#include "services/registry_keys.h"
#include "system_test_support.h"

namespace rova {
namespace {

// Each test gets a fresh fixture: a temporary folder, a manual clock host and an engine built on
// that host, so the app.uninstall words write to a settings database that no other test shares.
class AppUninstall : public ::testing::Test {
  protected:
    void SetUp() override {
        // Replacing the engine's settings store after the engine is built sends every settings
        // read and write made by the scripts to the test database inside the temporary folder.
        engine.system.settings = std::make_unique<SqliteSettingsStore>(test::settings_database_in(folder));
    }
    // Reads one value under the Clock key of the local-machine root; an empty optional means the
    // value was never written.
    std::optional<std::string> value(std::string_view name) {
        return engine.system.settings->read(SettingsRoot::LocalMachine, key, name);
    }

    test::TemporaryFolder folder;
    test::ManualClockHost host;
    Engine engine{&host};
    // The key that create is expected to use: the uninstall parent key, a backslash, then the
    // display name given as the first argument.
    std::string key = std::string(kUninstallParentKey) + "\\Clock";
};

TEST_F(AppUninstall, CreateWritesTheDocumentedValueNames) {
    test::run_source(engine,
                     "app.uninstall.create(\"Clock\", \"rovavudar --remove clock\", \"/opt/clock\", \"Me\", "
                     "\"https://example.org/clock\", \"clock.png\")");
    EXPECT_EQ(value("DisplayName"), "Clock");
    EXPECT_EQ(value("UninstallString"), "rovavudar --remove clock");
    EXPECT_EQ(value("InstallLocation"), "/opt/clock");
    EXPECT_EQ(value("Publisher"), "Me");
    EXPECT_EQ(value("HelpLink"), "https://example.org/clock");
    // The fifth argument fills two values: both HelpLink and URLInfoAbout.
    EXPECT_EQ(value("URLInfoAbout"), "https://example.org/clock");
    EXPECT_EQ(value("DisplayIcon"), "clock.png");
}

TEST_F(AppUninstall, EmptyArgumentsWriteNothingAndRemoveDeletesTheKey) {
    // Five empty arguments: only DisplayName is written, and none of the other six names exists.
    test::run_source(engine, "app.uninstall.create(\"Clock\", , , , , )");
    EXPECT_EQ(value("DisplayName"), "Clock");
    for (const char* name :
         {"UninstallString", "InstallLocation", "Publisher", "HelpLink", "URLInfoAbout", "DisplayIcon"})
        EXPECT_FALSE(value(name).has_value()) << name;
    // The second remove has no name, and the last check shows that it leaves the parent key in
    // place.
    test::run_source(engine, "app.uninstall.remove(\"Clock\")\napp.uninstall.remove()");
    EXPECT_FALSE(engine.system.settings->key_exists(SettingsRoot::LocalMachine, key));
    EXPECT_TRUE(engine.system.settings->key_exists(SettingsRoot::LocalMachine, kUninstallParentKey));
}

TEST_F(AppUninstall, OtherWordsAreUnknownCommands) {
    test::run_source(engine, "app.uninstall.update(\"Clock\")");
    // An unknown word after app.uninstall leaves an entry in the engine's error report.
    EXPECT_FALSE(engine.error_report.empty());
}

} // namespace
} // namespace rova
