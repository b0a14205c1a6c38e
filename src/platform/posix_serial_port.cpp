#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "platform/posix_serial_line.h"
#include "platform/serial_port.h"

namespace rova::platform {

namespace {

std::int64_t monotonic_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

enum class Readiness { Ready, TimedOut, Broken };

// Waits until `fd` is ready for `events` or `wait_ms` have passed. A line that hung up or failed is
// Broken: it would be "ready" for ever with nothing to give, and waiting on it must not spin. Callers
// read or write before they wait, so bytes that arrived before a hang-up are never lost to this.
Readiness wait_ready(int fd, short events, std::int64_t wait_ms) {
    const std::int64_t deadline = monotonic_ms() + wait_ms;
    for (;;) {
        const std::int64_t left = deadline - monotonic_ms();
        if (left <= 0) return Readiness::TimedOut;
        pollfd entry{fd, events, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left > INT_MAX ? INT_MAX : left));
        if (ready < 0 && errno != EINTR) return Readiness::Broken;
        if (ready > 0) {
            if ((entry.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Readiness::Broken;
            return Readiness::Ready;
        }
    }
}

bool is_decimal(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

} // namespace

std::string serial_device_path(std::string_view name) {
    if (name.empty() || name.find('\0') != std::string_view::npos) return {};
    if (name.front() == '/') return std::string(name);
    // COM1 is the first serial port, whatever case the script writes it in.
    if (name.size() > 3 && (name[0] | 0x20) == 'c' && (name[1] | 0x20) == 'o' && (name[2] | 0x20) == 'm' &&
        is_decimal(name.substr(3)) && name.size() <= 12) {
        const long number = std::stol(std::string(name.substr(3)));
        if (number >= 1) return "/dev/ttyS" + std::to_string(number - 1);
    }
    return "/dev/" + std::string(name);
}

SerialPort::~SerialPort() {
    close();
}

SerialOpenResult SerialPort::open(std::string_view name, const SerialLineSettings& settings,
                                  std::int32_t timeout_ms) {
    close();
    m_timeout_ms = timeout_ms;
    const std::string path = serial_device_path(name);
    if (path.empty()) return SerialOpenResult::NoSuchPort;
    // Non-blocking, so neither the open (waiting for a carrier) nor a read ever hangs the engine: every
    // wait goes through poll with the port's own time-out.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENOENT || errno == ENOTDIR ? SerialOpenResult::NoSuchPort : SerialOpenResult::Refused;
    }
    // This engine alone: a second engine (or any program that locks the line) finds it busy.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return SerialOpenResult::Refused;
    }
    m_fd = fd;
    termios current{};
    if (tcgetattr(fd, &current) != 0) return SerialOpenResult::NotSerial;
    m_terminal = true;
    ioctl(fd, TIOCEXCL);
    termios line{};
    if (!build_serial_termios(current, settings, line)) return SerialOpenResult::Refused;
    const speed_t speed = standard_serial_speed(settings.baud);
    if (speed != 0) {
        cfsetispeed(&line, speed);
        cfsetospeed(&line, speed);
    }
    if (tcsetattr(fd, TCSANOW, &line) != 0) return SerialOpenResult::Refused;
    if (speed == 0 && !set_custom_serial_speed(fd, settings.baud)) return SerialOpenResult::Refused;
    // The handshake lines stay low: nothing on the other end is told the engine is ready.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIC, &lines);
    return SerialOpenResult::Opened;
}

int SerialPort::send(std::uint8_t byte) {
    if (m_fd < 0) return -1;
    const std::int64_t wait_ms = m_timeout_ms <= 0 ? 0 : std::int64_t{2} * m_timeout_ms;
    const std::int64_t deadline = monotonic_ms() + wait_ms;
    for (;;) {
        const ssize_t written = ::write(m_fd, &byte, 1);
        if (written == 1) return 1;
        if (written < 0 && errno != EAGAIN && errno != EINTR) return -1;
        if (wait_ready(m_fd, POLLOUT, deadline - monotonic_ms()) != Readiness::Ready) return -1;
    }
}

int SerialPort::get() {
    if (m_fd < 0) return -1;
    const std::int64_t wait_ms = m_timeout_ms <= 0 ? 0 : std::int64_t{2} * m_timeout_ms;
    const std::int64_t deadline = monotonic_ms() + wait_ms;
    for (;;) {
        std::uint8_t byte = 0;
        const ssize_t count = ::read(m_fd, &byte, 1);
        if (count == 1) return byte;
        if (count < 0 && errno != EAGAIN && errno != EINTR) return -1;
        // Nothing waiting on a raw line reads as 0 bytes; a file that is no line has simply ended.
        if (count == 0 && !m_terminal) return -2;
        switch (wait_ready(m_fd, POLLIN, deadline - monotonic_ms())) {
        case Readiness::Ready:
            break;
        case Readiness::TimedOut:
            return -2;
        case Readiness::Broken:
            return -1;
        }
    }
}

void SerialPort::close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_terminal = false;
}

} // namespace rova::platform
