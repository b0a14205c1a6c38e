// The fixed tables of the system command and the machine readers that work from text or a folder.
#include <gtest/gtest.h>

#include <fstream>

#include "domains/system/system_tables.h"
#include "platform/machine_info.h"
#include "system_test_support.h"

namespace rova {
namespace {

// Several version numbers share a name. For example, 6.0, 6.1 and 6.2 on platform 2 all give
// VISTA, while 10.0 and 4.3 on platform 2 give unknown. 5.0 gives NT2000 even on platform 1.
TEST(SystemTables, VersionNamesLastMatchingRuleWins) {
    struct Case {
        int major, minor, platform;
        std::string_view name;
    };
    const Case cases[] = {
        {4, 0, 1, "WIN95"},  {4, 10, 1, "WIN98"}, {3, 51, 2, "NT3"},    {4, 0, 2, "NT4"},
        {5, 0, 2, "NT2000"}, {4, 90, 1, "WINME"}, {5, 1, 2, "WINXP"},   {5, 2, 2, "WINXPSERVER"},
        {6, 0, 2, "VISTA"},  {6, 1, 2, "VISTA"},  {6, 2, 2, "VISTA"},   {10, 0, 2, "unknown"},
        {5, 0, 1, "NT2000"}, {7, 1, 2, "WINXP"},  {4, 3, 2, "unknown"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(version_name(c.major, c.minor, c.platform), c.name)
            << c.major << "." << c.minor << "/" << c.platform;
}

// Only the primary part of the id decides the name: 0x409 and 0x809 name the same language as
// 0x09, and 0x407 is GERMAN. Ids absent from the table, such as 0x00, 0x17 and 0x22, give unknown.
TEST(SystemTables, LanguageNamesByPrimaryLanguage) {
    struct Case {
        int id;
        std::string_view name;
    };
    const Case cases[] = {
        {0x09, "ENGLISH"}, {0x409, "ENGLISH"}, {0x809, "ENGLISH"},  {0x23, "BELARUSIAN"}, {0x22, "unknown"},
        {0x01, "ARABIC"},  {0x38, "FAEROESE"}, {0x36, "AFRIKAANS"}, {0x0C, "FRENCH"},     {0x00, "unknown"},
        {0x17, "unknown"}, {0x2D, "BASQUE"},   {0x407, "GERMAN"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(language_name(c.id), c.name) << c.id;
}

TEST(SystemTables, LocalesGivePrimaryLanguages) {
    struct Case {
        std::string_view locale;
        int id;
    };
    // The language code before '_', '.' or '@' decides the id. C, POSIX, C.UTF-8 and the empty
    // locale all give 9, and an unlisted code such as xx gives 0.
    const Case cases[] = {
        {"en_GB.UTF-8", 9},  {"C", 9},
        {"POSIX", 9},        {"", 9},
        {"C.UTF-8", 9},      {"fr_FR", 12},
        {"de", 7},           {"be_BY", 35},
        {"nb_NO.UTF-8", 20}, {"sr_RS@latin", 26},
        {"uk_UA.UTF-8", 34}, {"xx_YY", 0},
        {"fo_FO", 56},
    };
    for (const Case& c : cases)
        EXPECT_EQ(language_id_from_locale(c.locale), c.id) << c.locale;
    // uk maps to 34, which is 0x22, and the name table has no entry for 0x22.
    EXPECT_EQ(language_name(language_id_from_locale("uk_UA")), "unknown");
}

// The load is the share in use: 4,000,000 of 16,000,000 kB available is 25 percent, so the load is
// 75. Without MemAvailable, MemFree stands in, so 250 of 1000 also gives 75.
TEST(SystemTables, MemoryFromMeminfo) {
    MemoryStatus memory = memory_status_from_meminfo(
        "MemTotal:       16000000 kB\nMemFree:         1000000 kB\nMemAvailable:    4000000 kB\n");
    EXPECT_EQ(memory.total_kib, 16000000);
    EXPECT_EQ(memory.available_kib, 4000000);
    EXPECT_EQ(memory.load_percent, 75);

    MemoryStatus old_kernel = memory_status_from_meminfo("MemTotal: 1000 kB\nMemFree: 250 kB\n");
    EXPECT_EQ(old_kernel.available_kib, 250);
    EXPECT_EQ(old_kernel.load_percent, 75);

    // A total beyond the int range is clamped to INT32_MAX. Zero available then gives a load of
    // 100.
    MemoryStatus huge = memory_status_from_meminfo("MemTotal: 9000000000000 kB\nMemAvailable: 0 kB\n");
    EXPECT_EQ(huge.total_kib, INT32_MAX);
    EXPECT_EQ(huge.load_percent, 100);

    // Empty text, a non-number, a zero total or a misspelled key all give zero fields, and a zero
    // total therefore never divides.
    for (std::string_view bad : {"", "MemTotal: x kB\n", "MemTotal: 0 kB\n", "MemTotalx: 5 kB\n"}) {
        MemoryStatus none = memory_status_from_meminfo(bad);
        EXPECT_EQ(none.total_kib, 0) << bad;
        EXPECT_EQ(none.load_percent, 0) << bad;
    }
    EXPECT_GT(read_memory_status().total_kib, 0);
}

// A power-supply folder laid out as the kernel shows it.
class PowerFolder {
  public:
    // Each attribute becomes one file holding its value and a newline, in the layout the reader
    // expects.
    void supply(const std::string& name,
                std::initializer_list<std::pair<const char*, const char*>> attributes) {
        std::filesystem::path folder = m_folder.path() / name;
        std::filesystem::create_directories(folder);
        for (const auto& [file, value] : attributes)
            std::ofstream(folder / file) << value << "\n";
    }
    PowerStatus read() const { return read_power_status(m_folder.path()); }

  private:
    test::TemporaryFolder m_folder;
};

// An empty or missing folder gives the cannot-tell values. A mains entry alone sets the AC line to
// 1, but the battery flag stays 128.
TEST(SystemPower, NoBatteryGivesTheCannotTellValues) {
    PowerFolder empty;
    PowerStatus status = empty.read();
    EXPECT_EQ(status.ac_line, 255);
    EXPECT_EQ(status.life_percent, 255);
    EXPECT_EQ(status.life_seconds, -1);
    EXPECT_EQ(status.full_life_seconds, -1);
    EXPECT_EQ(status.battery_flag, 128);

    PowerStatus missing = read_power_status("/nonexistent/power_supply");
    EXPECT_EQ(missing.ac_line, 255);
    EXPECT_EQ(missing.life_percent, 255);

    PowerFolder desktop;
    desktop.supply("AC", {{"type", "Mains"}, {"online", "1"}});
    EXPECT_EQ(desktop.read().ac_line, 1);
    EXPECT_EQ(desktop.read().battery_flag, 128);
}

// The energy readings take precedence over capacity 49: 20,000,000 / 40,000,000 is 50 percent.
// Dividing by power_now gives 2 hours (7200 s) remaining and 4 hours (14400 s) full.
TEST(SystemPower, DischargingBatteryOnEnergyReadings) {
    PowerFolder laptop;
    laptop.supply("AC", {{"type", "Mains"}, {"online", "0"}});
    laptop.supply("BAT0", {{"type", "Battery"},
                           {"status", "Discharging"},
                           {"capacity", "49"},
                           {"energy_now", "20000000"},
                           {"energy_full", "40000000"},
                           {"power_now", "10000000"}});
    PowerStatus status = laptop.read();
    EXPECT_EQ(status.ac_line, 0);
    EXPECT_EQ(status.life_percent, 50);
    EXPECT_EQ(status.life_seconds, 7200);
    EXPECT_EQ(status.full_life_seconds, 14400);
    EXPECT_EQ(status.battery_flag, 0);
}

// The charge readings give 200 / 1000 = 20 percent. Charging sets the AC line to 1, and the flag
// combines 2 and 8.
TEST(SystemPower, ChargingBatteryOnChargeReadingsAndFlags) {
    PowerFolder laptop;
    laptop.supply("BAT1", {{"type", "Battery"},
                           {"status", "Charging"},
                           {"charge_now", "200"},
                           {"charge_full", "1000"},
                           {"current_now", "500"}});
    PowerStatus status = laptop.read();
    EXPECT_EQ(status.ac_line, 1); // charging means the line is on, even without a mains entry
    EXPECT_EQ(status.life_percent, 20);
    EXPECT_EQ(status.life_seconds, -1); // the system tells a remaining time only while discharging
    EXPECT_EQ(status.battery_flag, 2 | 8);

    PowerFolder capacity_only;
    // A Full battery with only a capacity reading keeps that capacity and gets flag 1. With no
    // mains entry and no charging, the AC line stays 255.
    capacity_only.supply("BAT0", {{"type", "Battery"}, {"status", "Full"}, {"capacity", "97"}});
    EXPECT_EQ(capacity_only.read().life_percent, 97);
    EXPECT_EQ(capacity_only.read().battery_flag, 1);
    EXPECT_EQ(capacity_only.read().ac_line, 255);

    PowerFolder garbage;
    // Unreadable readings give 255 for both the percentage and the flag.
    garbage.supply("BAT0", {{"type", "Battery"}, {"capacity", "lots"}, {"energy_now", "-"}});
    EXPECT_EQ(garbage.read().life_percent, 255);
    EXPECT_EQ(garbage.read().battery_flag, 255);
}

} // namespace
} // namespace rova
