// The engine's one serial port: opened for this engine alone, set to a raw line, and read and written
// one byte at a time with the engine's own time-out per byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rova::platform {

// How `open` sets the line. Parity: 0 none, 1 odd, 2 even, 3 mark, 4 space. Stop bits: 0 one, 1 one
// and a half (two on a line of 6 to 8 data bits, which is what the hardware does), 2 two.
struct SerialLineSettings {
    std::int64_t baud = 9600;
    int data_bits = 8;
    int parity = 0;
    int stop_bits = 0;
};

// The script's result codes of an open.
enum class SerialOpenResult : int {
    Opened = 1,
    NoSuchPort = -1,
    Refused = -2,   // busy, no access, or the line refused the settings
    NotSerial = -3, // opened, but it is no terminal line
};

// The device a script's port name stands for: an absolute path as it is, `COMn` the n-th serial port
// (/dev/ttyS<n-1>), any other name under /dev/. Empty for a name that can name no file.
std::string serial_device_path(std::string_view name);

class SerialPort {
  public:
    SerialPort() = default;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;
    ~SerialPort();

    // Closes any earlier port, then opens `name` and sets the line. A port that opened but refused its
    // settings stays open, as the result says; the script may still use or close it. A time-out of 0 or
    // less means "do not wait"; a byte waits at most twice the time-out otherwise.
    SerialOpenResult open(std::string_view name, const SerialLineSettings& settings, std::int32_t timeout_ms);
    // 1 when the byte went out, -1 when it did not (or no port is open).
    int send(std::uint8_t byte);
    // The byte's value, -2 when none arrived in time, -1 when the read failed or no port is open.
    int get();
    // Closes and forgets the port: the descriptor's number may belong to another file next.
    void close();
    bool is_open() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
    std::int32_t m_timeout_ms = 0;
    bool m_terminal = false; // the open file is a terminal line, not something else the name named
};

} // namespace rova::platform
