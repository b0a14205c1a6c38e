// The `time` domain: tick arithmetic, day numbers and the script commands over a settable clock.
#include <gtest/gtest.h>

#include "base/messages.h"
#include "domains/system/time_arithmetic.h"
#include "image_builder.h"
#include "system_test_support.h"

namespace rova {
namespace {

using test::value_of;

// A date and its expected day number. Going by the cases, day 0 is 1899-12-30 and 1899-12-31 is
// day 1.
struct DayCase {
    int year, month, day;
    std::int32_t number;
};

// 1900 has no February 29, so 1900-01-01 is day 2, February 28 is day 60 and March 1 is day 61.
TEST(DayNumbers, KnownDatesAndTheirWayBack) {
    const DayCase cases[] = {
        {2000, 1, 1, 36526},  {1899, 12, 31, 1},  {1899, 12, 30, 0},       {1900, 3, 1, 61},
        {2024, 2, 29, 45351}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465},
    };
    // Each date is checked both ways: to its number, then from that number back to the same year,
    // month and day.
    for (const DayCase& c : cases) {
        EXPECT_EQ(day_number(c.year, c.month, c.day), c.number) << c.year << "-" << c.month << "-" << c.day;
        auto date = date_of_day_number(c.number);
        ASSERT_TRUE(date.has_value()) << c.number;
        EXPECT_EQ(date->year, c.year);
        EXPECT_EQ(date->month, c.month);
        EXPECT_EQ(date->day, c.day);
    }
}

// Years run only from 1 to 9999, so numbers one past either end give no date. February 29 is
// refused in 2023 and in 1900, a century year not divisible by 400.
TEST(DayNumbers, ImpossibleDatesAndNumbersOutsideTheRange) {
    const int impossible[][3] = {{2000, 13, 1}, {2000, 0, 1}, {2000, 1, 0},  {2023, 2, 29},
                                 {1900, 2, 29}, {0, 1, 1},    {10000, 1, 1}, {2000, 4, 31}};
    for (const auto& d : impossible)
        EXPECT_FALSE(day_number(d[0], d[1], d[2]).has_value()) << d[0] << "-" << d[1] << "-" << d[2];
    EXPECT_FALSE(date_of_day_number(-693594).has_value());
    EXPECT_FALSE(date_of_day_number(2958466).has_value());
    EXPECT_FALSE(date_of_day_number(INT32_MIN).has_value());
}

// The counter difference becomes 200 000 units per second, cut to 32 bits. For 13 h: 46 800 s ×
// 200 000 = 9 360 000 000, and minus 2 × 2^32 that leaves 770 065 408.
TEST(TickArithmetic, NanosecondCounterDoesNotOverflowOnLongRuns) {
    constexpr std::int64_t kSecond = 1'000'000'000;
    struct Case {
        std::int64_t seconds;
        std::int32_t units; // seconds × 200 000, cut to 32 bits
    } const cases[] = {
        {1, 200000}, {13 * 3600, 770065408}, {50 * 3600, 1640261632}, {100 * 86400, 1423147008}};
    const std::int64_t start = 7 * kSecond; // a counter that did not start at zero
    for (const Case& c : cases)
        EXPECT_EQ(ticks_since(start + c.seconds * kSecond, start, kSecond), c.units) << c.seconds << " s";
    // A counter near its top still gives the exact small difference.
    EXPECT_EQ(ticks_since(INT64_MAX, INT64_MAX - kSecond / 2, kSecond), 100000);
    // A zero frequency yields 0.
    EXPECT_EQ(ticks_since(5, 0, 0), 0);
}

TEST(TickArithmetic, LastResetUsesLowWordsInUnsigned32Bits) {
    // 1e9 × 200 000 = 2e14, which is 552 894 464 modulo 2^32; over 1e9 gives 0.
    EXPECT_EQ(last_reset_ticks(1'000'000'000, 1'000'000'000), 0u);
    // 3e6 × 200 000 = 6e11, 2 999 545 856 modulo 2^32 (not 6e11 / 3e6 = 200 000).
    EXPECT_EQ(last_reset_ticks(3'000'000, 3'000'000), 999u);
    // 10 × 200 000 = 2 000 000 fits in 32 bits, and over 1000 gives 2000.
    EXPECT_EQ(last_reset_ticks(10, 1000), 2000u);
    EXPECT_EQ(last_reset_ticks(123, std::int64_t{1} << 32), 0u); // low word of the frequency is zero
}

// The clock is handed to the engine through `use_clock`. The raw pointer is kept so each test can
// still move time afterwards. The counter starts at 5e9, which is 5 s at the default frequency.
class TimeScript : public testing::Test {
  protected:
    test::ManualClockHost host;
    Engine engine{&host};
    test::ManualClock* clock = nullptr;

    void SetUp() override {
        auto owned = std::make_unique<test::ManualClock>();
        clock = owned.get();
        clock->now = 5'000'000'000;
        engine.system.use_clock(std::move(owned));
    }
    std::string var(std::string_view name) { return value_of(engine, name); }
};

// An out-of-range number read back as a year gives 0 with no error. An impossible date, by
// contrast, fails its statement.
TEST_F(TimeScript, DayNumberCommands) {
    test::run_source(engine, "&n = time.datetonumber(2000, 1, 1)\n&y = time.numbertoyear(36526)\n"
                             "&m = time.numbertomonth(36526)\n&d = time.numbertoday(36526)\n"
                             "&far = time.numbertoyear(99999999)");
    EXPECT_EQ(var("n"), "36526");
    EXPECT_EQ(var("y"), "2000");
    EXPECT_EQ(var("m"), "1");
    EXPECT_EQ(var("d"), "1");
    EXPECT_EQ(var("far"), "0");
    EXPECT_TRUE(engine.error_report.empty());
}

// The failing statement leaves `n` at its earlier value, and the report names the invalid date.
TEST_F(TimeScript, ImpossibleDateFailsTheStatement) {
    test::run_source(engine, "&n = s(keep)\n&n = time.datetonumber(2000, 13, 1)\n&after = s(ran)");
    EXPECT_EQ(var("n"), "keep");
    EXPECT_NE(engine.error_report.find("Invalid date"), std::string::npos);
}

TEST_F(TimeScript, TickCounterFromTheLastReset) {
    clock->now += 3'000'000'000;
    test::run_source(engine, "&before = time.tick.get()");
    // No reset yet: the count runs from the 5e9 set up front, so 3 s × 200 000 = 600 000.
    EXPECT_EQ(var("before"), "600000");
    test::run_source(engine, "time.tick.reset()");
    clock->now += 1'000'000'000;
    test::run_source(engine, "&one = time.tick.get()\n&last = time.tick.getlastreset()");
    EXPECT_EQ(var("one"), "200000");
    // last reset = 8e9 ns: its low word times 200 000 is 0 modulo 2^32.
    EXPECT_EQ(var("last"), "0");
}

// The chronometer reads the host's `now`, not the manual clock. A stop returns the time since
// start without ending the run, so the second stop still gives 41 250 − 40 000 = 1250.
TEST_F(TimeScript, ChronometerKeepsRunning) {
    host.now = 40'000;
    test::run_source(engine, "time.chrono.start()\n&a = time.chrono.stop()");
    EXPECT_EQ(var("a"), "0");
    host.now = 41'250;
    test::run_source(engine, "&b = time.chrono.stop()\n&g = time.chrono.get()");
    EXPECT_EQ(var("b"), "1250");
    EXPECT_EQ(var("g"), "41250");
}

// The date 45361 is the day number of 2024-03-10, that is 45351 for February 29 plus 10 days. A
// Sunday reads as 1, and a false daylight flag reads as 0.
TEST_F(TimeScript, LocalFieldsZoneAndDaylight) {
    clock->local = LocalDateTime{2024, 3, 10, 14, 5, 9, 321, 0}; // a Sunday
    clock->zone_settings = ZoneSettings{-3600, false};
    test::run_source(engine,
                     "&h = time.hour()\n&mi = time.minute()\n&s = time.second()\n&ms = time.millisecond()\n"
                     "&d = time.day()\n&mo = time.month()\n&y = time.year()\n&w = time.dayofweek()\n"
                     "&t = time.date()\n&z = time.zone()\n&dl = time.daylight()");
    const std::pair<const char*, const char*> expected[] = {
        {"h", "14"},   {"mi", "5"}, {"s", "9"},     {"ms", "321"},  {"d", "10"}, {"mo", "3"},
        {"y", "2024"}, {"w", "1"},  {"t", "45361"}, {"z", "-3600"}, {"dl", "0"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(var(name), value) << name;
}

// An unknown word, whether directly under `time` or under `time.tick`, takes the unknown-keyword
// path and leaves `x` unchanged.
TEST_F(TimeScript, UnknownWordGoesToTheUnknownCommandPath) {
    test::run_source(engine, "&x = s(keep)\n&x = time.nosuch()\n&y = time.tick.nosuch()");
    EXPECT_EQ(var("x"), "keep");
    EXPECT_NE(engine.error_report.find(msg::kUnknownKeyword), std::string::npos);
}

} // namespace
} // namespace rova
