// The arithmetic of the `time` commands: tick units and day numbers.
#pragma once

#include <cstdint>
#include <optional>

namespace rova {

// Tick results count units of 1/200 000 second.
inline constexpr std::int64_t kTickUnitsPerSecond = 200'000;

// (counter - last reset) in tick units, computed in 128 bits so that no run is long enough to overflow
// it, then cut to a signed 32-bit number. A frequency of zero or less gives 0.
std::int32_t ticks_since(std::int64_t counter, std::int64_t last_reset, std::int64_t frequency);

// The low 32 bits of the last reset in tick units, modulo 2^32, over the low 32 bits of the frequency,
// in unsigned 32-bit arithmetic; 0 when those low bits are zero.
std::uint32_t last_reset_ticks(std::int64_t last_reset, std::int64_t frequency);

struct CivilDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

// Day numbers count days from 30 December 1899 (day 0). Valid dates lie in the years 1 to 9999.
std::optional<std::int32_t> day_number(int year, int month, int day);
// The date of a day number; nothing when it lies outside the years 1 to 9999.
std::optional<CivilDate> date_of_day_number(std::int32_t number);

} // namespace rova
