// Rates without a speed constant go through the kernel's termios2 record. Its header clashes with the
// C library's <termios.h>, so this file includes only the kernel's.
#include <asm/ioctls.h>
#include <asm/termbits.h>

#include <cstdint>

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept;

namespace rova::platform {

bool set_custom_serial_speed(int fd, std::int64_t baud) {
    if (baud <= 0 || baud > 0x7fffffff) return false;
    termios2 line{};
    if (ioctl(fd, TCGETS2, &line) != 0) return false;
    line.c_cflag &= ~static_cast<tcflag_t>(CBAUD);
    line.c_cflag |= BOTHER;
    line.c_ispeed = static_cast<speed_t>(baud);
    line.c_ospeed = static_cast<speed_t>(baud);
    return ioctl(fd, TCSETS2, &line) == 0;
}

} // namespace rova::platform
