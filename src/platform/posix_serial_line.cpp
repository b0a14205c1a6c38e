#include "platform/posix_serial_line.h"

#include <array>
#include <utility>

namespace rova::platform {

namespace {

constexpr std::array<std::pair<std::int64_t, speed_t>, 31> kStandardSpeeds = {{
    {50, B50},
    {75, B75},
    {110, B110},
    {134, B134},
    {150, B150},
    {200, B200},
    {300, B300},
    {600, B600},
    {1200, B1200},
    {1800, B1800},
    {2400, B2400},
    {4800, B4800},
    {9600, B9600},
    {19200, B19200},
    {38400, B38400},
    {57600, B57600},
    {115200, B115200},
    {230400, B230400},
    {460800, B460800},
    {500000, B500000},
    {576000, B576000},
    {921600, B921600},
    {1000000, B1000000},
    {1152000, B1152000},
    {1500000, B1500000},
    {2000000, B2000000},
    {2500000, B2500000},
    {3000000, B3000000},
    {3500000, B3500000},
    {4000000, B4000000},
    {0, B0},
}};

// CS5 is 0, so the size alone cannot say "no such size".
bool character_size(int data_bits, tcflag_t& size) {
    switch (data_bits) {
    case 5:
        size = CS5;
        return true;
    case 6:
        size = CS6;
        return true;
    case 7:
        size = CS7;
        return true;
    case 8:
        size = CS8;
        return true;
    default:
        return false;
    }
}

} // namespace

bool build_serial_termios(const termios& current, const SerialLineSettings& settings, termios& out) {
    tcflag_t size = 0;
    if (!character_size(settings.data_bits, size)) return false;
    out = current;
    cfmakeraw(&out);
    // No software flow control, no break or parity marks in the byte stream, no translation.
    out.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK | ISTRIP | IGNPAR);
    out.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | HUPCL);
    out.c_cflag |= size | CREAD | CLOCAL;
    switch (settings.parity) {
    case 1:
        out.c_cflag |= PARENB | PARODD;
        break;
    case 2:
        out.c_cflag |= PARENB;
        break;
    case 3:
        out.c_cflag |= PARENB | PARODD | CMSPAR;
        break;
    case 4:
        out.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    // Parity is checked on received bytes only for odd and mark, as the line's owner asked for.
    if (settings.parity == 1 || settings.parity == 3) out.c_iflag |= INPCK;
    if (settings.stop_bits == 1 || settings.stop_bits == 2) out.c_cflag |= CSTOPB;
    // Reads never block in the driver: the port waits with poll and its own time-out.
    out.c_cc[VMIN] = 0;
    out.c_cc[VTIME] = 0;
    return true;
}

speed_t standard_serial_speed(std::int64_t baud) {
    for (const auto& [rate, constant] : kStandardSpeeds) {
        if (rate == baud && rate != 0) return constant;
    }
    return 0;
}

} // namespace rova::platform
