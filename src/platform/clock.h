// The clocks the `time` commands read. Tests put a clock of their own in its place.
#pragma once

#include <cstdint>

namespace rova {

// One reading of the local date and time.
struct LocalDateTime {
    int year = 1970;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int day_of_week = 0; // 0 = Sunday .. 6 = Saturday
};

// The system's time zone: standard offset in seconds west of UTC and whether the zone observes daylight
// saving time.
struct ZoneSettings {
    std::int32_t seconds_west = 18000;
    bool daylight = true;
};

class Clock {
  public:
    virtual ~Clock() = default;
    // A monotonic high-resolution counter and its ticks per second.
    virtual std::int64_t counter() = 0;
    virtual std::int64_t frequency() = 0;
    virtual LocalDateTime local_now() = 0;
    virtual ZoneSettings zone() = 0;
};

// The monotonic clock in nanoseconds, the local time and the zone from the C library.
class SystemClock final : public Clock {
  public:
    std::int64_t counter() override;
    std::int64_t frequency() override { return 1'000'000'000; }
    LocalDateTime local_now() override;
    ZoneSettings zone() override;
};

} // namespace rova
