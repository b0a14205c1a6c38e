/*
 * Converts between calendar dates and day numbers counted from 30 December 1899, and scales raw
 * counter readings into tick units. Dates pass through a count of days since 1 January 1970, made
 * by days_from_civil and undone by civil_from_days, then shifted by kBaseDay. day_number checks
 * the date before converting, while date_of_day_number converts first and then checks the year.
 */
#include "domains/system/time_arithmetic.h"

namespace rova {

namespace {

// Days from 1 January 1970 in the proleptic Gregorian calendar (H. Hinnant's days_from_civil).
constexpr std::int64_t days_from_civil(std::int64_t y, int m, int d) {
    // January and February count as the last months of the previous year, so a leap day falls at
    // the end of that year. Traced for 1970-01-01, this gives y = 1969, era = 4 and day_of_era =
    // 135080, and the result is exactly 0.
    y -= m <= 2;
    std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    std::int64_t year_of_era = y - era * 400;
    std::int64_t day_of_year = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

CivilDate civil_from_days(std::int64_t z) {
    // This is the inverse of days_from_civil. Day 0 comes back as 1970-01-01, and -1 comes back as
    // 1969-12-31.
    z += 719468;
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t day_of_era = z - era * 146097;
    std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    std::int64_t mp = (5 * day_of_year + 2) / 153;
    CivilDate date;
    date.day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
    date.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // A month of January or February adds one to the year, because the counted year began in
    // March.
    date.year = static_cast<int>(year_of_era + era * 400 + (date.month <= 2));
    return date;
}

bool is_leap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int days_in_month(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12 to index kDays. day_number tests the month before it calls this
    // function.
    return month == 2 && is_leap(year) ? 29 : kDays[month - 1];
}

// This is -25569, so 1970-01-01 is day number 25569.
constexpr std::int64_t kBaseDay = days_from_civil(1899, 12, 30);

} // namespace

std::int32_t ticks_since(std::int64_t counter, std::int64_t last_reset, std::int64_t frequency) {
    if (frequency <= 0) return 0;
    __int128 elapsed = static_cast<__int128>(counter) - last_reset;
    // For example, a frequency of 10 000 000 with 10 000 000 counts elapsed gives 200 000 units.
    // Past 2^31 units, which is about 10 737 seconds, the 32-bit result turns negative. An elapsed
    // time below zero gives a negative number.
    __int128 units = elapsed * kTickUnitsPerSecond / frequency;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned __int128>(units)));
}

std::uint32_t last_reset_ticks(std::int64_t last_reset, std::int64_t frequency) {
    auto low_frequency = static_cast<std::uint32_t>(frequency);
    if (low_frequency == 0) return 0;
    // The product wraps once last_reset reaches 21 475. For example, 30 000 × 200 000 becomes 1
    // 705 032 704 before the division.
    auto scaled = static_cast<std::uint32_t>(static_cast<std::uint32_t>(last_reset) *
                                             static_cast<std::uint32_t>(kTickUnitsPerSecond));
    return scaled / low_frequency;
}

std::optional<std::int32_t> day_number(int year, int month, int day) {
    // The `||` tests stop at the first failure, so a bad month never reaches days_in_month.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > days_in_month(year, month))
        return std::nullopt;
    return static_cast<std::int32_t>(days_from_civil(year, month, day) - kBaseDay);
}

std::optional<CivilDate> date_of_day_number(std::int32_t number) {
    // kBaseDay plus any 32-bit number fits easily in 64 bits. The year check is what rejects
    // far-off day numbers.
    CivilDate date = civil_from_days(kBaseDay + number);
    if (date.year < 1 || date.year > 9999) return std::nullopt;
    return date;
}

} // namespace rova
