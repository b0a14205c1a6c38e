#include <ctime>

#include "platform/clock.h"

namespace rova {

std::int64_t SystemClock::counter() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

LocalDateTime SystemClock::local_now() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm fields{};
    localtime_r(&now.tv_sec, &fields);
    LocalDateTime out;
    out.year = fields.tm_year + 1900;
    out.month = fields.tm_mon + 1;
    out.day = fields.tm_mday;
    out.hour = fields.tm_hour;
    out.minute = fields.tm_min;
    out.second = fields.tm_sec;
    out.millisecond = static_cast<int>(now.tv_nsec / 1'000'000);
    out.day_of_week = fields.tm_wday;
    return out;
}

ZoneSettings SystemClock::zone() {
    // The standard offset and the daylight flag, found from this year's January and July so that no
    // process-wide variable of the C library is read.
    std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    auto offset_at = [&](int month, bool& is_dst) {
        std::tm probe{};
        probe.tm_year = today.tm_year;
        probe.tm_mon = month;
        probe.tm_mday = 1;
        probe.tm_hour = 12;
        probe.tm_isdst = -1;
        std::time_t when = mktime(&probe);
        std::tm local{};
        localtime_r(&when, &local);
        is_dst = local.tm_isdst > 0;
        return local.tm_gmtoff;
    };
    bool january_dst = false;
    bool july_dst = false;
    long january = offset_at(0, january_dst);
    long july = offset_at(6, july_dst);
    ZoneSettings zone;
    long standard = january_dst ? july : january; // the half of the year without daylight saving
    zone.seconds_west = static_cast<std::int32_t>(-standard);
    zone.daylight = january_dst || july_dst;
    return zone;
}

} // namespace rova
