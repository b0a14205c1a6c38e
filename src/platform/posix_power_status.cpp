// The power state from the kernel's power-supply folders: "Mains" supplies give the AC line, "Battery"
// supplies the charge, summed over all batteries.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <system_error>

#include "platform/machine_info.h"

namespace rova {

namespace {

// The first line of a small sysfs attribute; empty when it cannot be read.
std::string read_attribute(const std::filesystem::path& file) {
    // One read of at most 128 bytes, cut at the first newline, so "Charging\n" gives "Charging".
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[128];
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (got <= 0) return {};
    std::string_view text(buffer, static_cast<std::size_t>(got));
    return std::string(text.substr(0, text.find('\n')));
}

std::optional<std::int64_t> read_number(const std::filesystem::path& file) {
    std::string text = read_attribute(file);
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Empty or non-numeric text gives no value, and characters after the digits are ignored.
    if (error != std::errc() || end == text.data()) return std::nullopt;
    return value;
}

// Sums over every present battery; `charging` and `discharging` become true as soon as any one
// battery reports that status.
struct BatteryTotals {
    int batteries = 0;
    bool charging = false;
    bool discharging = false;
    std::int64_t now = 0; // energy (µWh) or charge (µAh), whichever the batteries report
    std::int64_t full = 0;
    std::int64_t rate = 0; // power (µW) or current (µA)
    bool amounts_known = true;
    int first_capacity = -1;
};

void add_battery(const std::filesystem::path& supply, BatteryTotals& totals) {
    ++totals.batteries;
    std::string status = read_attribute(supply / "status");
    if (status == "Charging") totals.charging = true;
    if (status == "Discharging") totals.discharging = true;
    // The capacity comes from the first battery that reports one, since a -1 lets the next battery
    // try.
    if (totals.first_capacity < 0)
        totals.first_capacity = static_cast<int>(read_number(supply / "capacity").value_or(-1));
    auto now = read_number(supply / "energy_now");
    auto full = read_number(supply / "energy_full");
    auto rate = read_number(supply / "power_now");
    // The energy set is preferred. If either of its amounts is missing, the charge set is used
    // instead.
    if (!now || !full) {
        now = read_number(supply / "charge_now");
        full = read_number(supply / "charge_full");
        rate = read_number(supply / "current_now");
    }
    if (!now || !full) {
        // One battery with neither set leaves the sums incomplete, so the percentage and times
        // fall back for all batteries.
        totals.amounts_known = false;
        return;
    }
    totals.now += *now;
    totals.full += *full;
    // A negative rate adds nothing.
    totals.rate += std::max<std::int64_t>(0, rate.value_or(0));
}

std::int32_t clamp_seconds(std::int64_t seconds) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(seconds, INT32_MAX));
}

} // namespace

PowerStatus read_power_status(const std::filesystem::path& folder) {
    PowerStatus status;
    BatteryTotals totals;
    bool mains_seen = false;
    bool mains_online = false;
    std::error_code error;
    // The error-code form turns a missing folder into an empty loop with no exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::filesystem::path& supply = entry.path();
        std::string type = read_attribute(supply / "type");
        if (type == "Mains") {
            mains_seen = true;
            if (read_number(supply / "online").value_or(0) == 1) mains_online = true;
        } else if (type == "Battery" && read_number(supply / "present").value_or(1) != 0) {
            add_battery(supply, totals);
        }
    }
    if (mains_seen) status.ac_line = mains_online ? 1 : 0;
    if (totals.batteries == 0) {
        status.battery_flag = 128;
        return status;
    }
    // With no mains supply the batteries decide the AC line; when one charges and another
    // discharges, charging wins.
    if (!mains_seen && totals.discharging) status.ac_line = 0;
    if (!mains_seen && totals.charging) status.ac_line = 1;

    int percent = -1;
    if (totals.amounts_known && totals.full > 0)
        percent = static_cast<int>((totals.now * 100 + totals.full / 2) / totals.full);
    else if (totals.first_capacity >= 0)
        percent = totals.first_capacity;
    if (percent >= 0) status.life_percent = std::min(percent, 100);

    if (totals.amounts_known && totals.discharging && totals.rate > 0) {
        // Example: now 30000000 at a rate of 15000000 gives 30000000 * 3600 / 15000000 = 7200
        // seconds.
        status.life_seconds = clamp_seconds(totals.now * 3600 / totals.rate);
        status.full_life_seconds = clamp_seconds(totals.full * 3600 / totals.rate);
    }

    if (percent < 0) {
        status.battery_flag = 255;
    } else {
        // Above 66 gives 1, below 5 gives 2 | 4, and below 33 gives 2; 33 to 66 gives 0. Example:
        // 20 percent while charging gives 2 | 8.
        status.battery_flag = percent > 66 ? 1 : percent < 5 ? 2 | 4 : percent < 33 ? 2 : 0;
        if (totals.charging) status.battery_flag |= 8;
    }
    return status;
}

} // namespace rova
