// The serial port and the motor frames against a real pseudo-terminal pair: the engine opens the
// terminal end as its port, the test reads and writes the other end and inspects the line settings.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/posix_serial_line.h"
#include "platform/serial_port.h"
#include "script_fixture.h"

namespace {

using rova::platform::SerialLineSettings;
using rova::platform::SerialOpenResult;
using rova::platform::SerialPort;

// A pseudo-terminal pair. The test keeps the terminal end open too, so the line outlives the engine's
// close and its settings can be read back.
class PtyPair {
  public:
    PtyPair() {
        m_controller = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_controller < 0 || grantpt(m_controller) != 0 || unlockpt(m_controller) != 0) return;
        m_path = ptsname(m_controller);
        m_terminal = ::open(m_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~PtyPair() {
        close_controller();
        if (m_terminal >= 0) ::close(m_terminal);
    }
    bool ok() const { return m_controller >= 0 && m_terminal >= 0; }
    const std::string& path() const { return m_path; }
    int terminal() const { return m_terminal; }
    void close_controller() {
        if (m_controller >= 0) ::close(m_controller);
        m_controller = -1;
    }

    void write_bytes(const std::vector<unsigned char>& bytes) const {
        ASSERT_EQ(::write(m_controller, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Reads until `count` bytes arrived or the line stays silent for two seconds.
    std::vector<unsigned char> read_bytes(std::size_t count) const {
        std::vector<unsigned char> bytes;
        while (bytes.size() < count) {
            pollfd entry{m_controller, POLLIN, 0};
            if (poll(&entry, 1, 2000) <= 0) break;
            unsigned char buffer[512];
            const ssize_t got = ::read(m_controller, buffer, std::min(sizeof buffer, count - bytes.size()));
            if (got <= 0) break;
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        return bytes;
    }
    // True when nothing is waiting to be read on the controller's side.
    bool silent() const {
        pollfd entry{m_controller, POLLIN, 0};
        return poll(&entry, 1, 100) == 0;
    }

  private:
    int m_controller = -1;
    int m_terminal = -1;
    std::string m_path;
};

std::string hex(const std::vector<unsigned char>& bytes) {
    std::string text;
    char piece[4];
    for (unsigned char byte : bytes) {
        std::snprintf(piece, sizeof piece, text.empty() ? "%02X" : " %02X", byte);
        text += piece;
    }
    return text;
}

class SerialScript : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(pty.ok());
        ASSERT_EQ(script.result_of("rs232.open(\"" + pty.path() + "\", 9600, 8, \"\", \"\", 1, 1, 200)"),
                  "1");
    }
    PtyPair pty;
    rova::test::ScriptFixture script;
};

TEST_F(SerialScript, MotorFramesGoOutByteForByte) {
    struct Case {
        const char* statement;
        const char* bytes;
    };
    const Case cases[] = {
        {"robot.aimotor.powerdown", "FF DF 20 7F"},
        {"robot.aimotor.pos.set(3, 0, 100)", "FF 03 64 67"},
        {"robot.aimotor.pos.set(1, 4, 120)", "FF 81 78 F9"}, // the command's top bit stays in the sum
        {"robot.aimotor.pos.set", "FF 00 78 78"},
        {"robot.aimotor.pos.request(5)", "FF A5 00 25"},
        {"robot.aimotor.actdown(2)", "FF C2 10 52"},
        {"robot.aimotor.resolution.request(1)", "FF E1 0E 00 00 6F"},
        {"robot.aimotor.setgain(0)", "FF E0 09 19 32 42"},
        {"robot.aimotor.setbound(0)", "FF E0 11 78 78 71"},
        {"robot.aimotor.setresolution(0, 2)", "FF E0 0D 02 02 6D"},
        {"robot.aimotor.setgain(40, 256, -1)",
         "FF E8 09 00 FF 1E"}, // ids spill upwards, data is its low byte
    };
    for (const Case& c : cases) {
        script.result_of(c.statement);
        const std::string expected = c.bytes;
        EXPECT_EQ(hex(pty.read_bytes((expected.size() + 1) / 3)), expected) << c.statement;
    }
}

TEST_F(SerialScript, ArrayFramesSendEveryElement) {
    script.set_element("a", 0, "100");
    script.set_element("a", 1, "110");
    script.result_of("robot.aimotor.pos.setfromarray(a)");
    EXPECT_EQ(hex(pty.read_bytes(6)), "FF 7F 01 64 6E 0A");
    // A name that does not exist yet is made, and its one empty element goes out as 120.
    script.result_of("robot.aimotor.pos.setfromarray(fresh)");
    EXPECT_EQ(hex(pty.read_bytes(5)), "FF 7F 01 78 78");
    EXPECT_EQ(script.variable("fresh"), "");
}

TEST_F(SerialScript, UnknownOperationsWriteNothing) {
    script.result_of("robot.aimotor.pos.move(1)");
    script.result_of("robot.aimotor.resolution.set(1)");
    script.result_of("robot.other.powerdown");
    EXPECT_TRUE(pty.silent());
    EXPECT_EQ(script.result_of("rs232.checksum(129, 120)"), "121");
}

TEST_F(SerialScript, EveryByteValueCrossesTheLineWhole) {
    // The terminal end starts cooked (echo, line editing, CR and LF translation): only a raw line
    // carries every byte value unchanged in both directions.
    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    pty.write_bytes(all);
    script.load("event.go\n"
                "  for(&i, 0, 256)\n"
                "    &b[&i] = rs232.get()\n"
                "  for.next()\n"
                "  for(&i, 0, 256)\n"
                "    &sent[&i] = rs232.send(&i)\n"
                "  for.next()\n"
                "  &late = rs232.get()\n"
                "event.end\n");
    script.raise();
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(script.element("b", i), std::to_string(i));
        ASSERT_EQ(script.element("sent", i), "1");
    }
    EXPECT_EQ(pty.read_bytes(256), all);
    EXPECT_EQ(script.variable("late"), "-2"); // nothing more arrived: the wait ended
    EXPECT_TRUE(pty.silent());                // and nothing was echoed back
}

TEST_F(SerialScript, LineIsRawWithTheAskedStopBitsAndNoHandshake) {
    ASSERT_EQ(
        script.result_of("rs232.open(\"" + pty.path() + "\", 19200, 8, \"ODDPARITY\", \"TWOSTOPBITS\")"),
        "1");
    termios line{};
    ASSERT_EQ(tcgetattr(pty.terminal(), &line), 0);
    EXPECT_EQ(cfgetospeed(&line), B19200);
    EXPECT_NE(line.c_cflag & CSTOPB, 0u);
    EXPECT_NE(line.c_cflag & CREAD, 0u);
    EXPECT_NE(line.c_cflag & CLOCAL, 0u);
    EXPECT_EQ(line.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(line.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(line.c_oflag & OPOST, 0u);
    // A rate without a constant goes through the custom divisor; zero is refused.
    EXPECT_EQ(script.result_of("rs232.open(\"" + pty.path() + "\", 250000)"), "1");
    EXPECT_EQ(script.result_of("rs232.open(\"" + pty.path() + "\", 0)"), "-2");
}

TEST_F(SerialScript, ClosedPortForgetsItsDescriptor) {
    script.result_of("rs232.close");
    // The port's descriptor number is free now, and the next file the engine opens gets it.
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "rova-serial-reuse";
    const int reused = ::open(file.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(reused, 0);
    EXPECT_EQ(script.result_of("rs232.send(65)"), "-1");
    EXPECT_EQ(script.result_of("rs232.get"), "-1");
    script.result_of("robot.aimotor.powerdown");
    struct stat info {};
    ASSERT_EQ(fstat(reused, &info), 0);
    EXPECT_EQ(info.st_size, 0);
    ::close(reused);
    std::filesystem::remove(file);
}

TEST(SerialPortOpen, ResultCodes) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "rova-serial-open";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "plain";
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }

    SerialPort first;
    ASSERT_EQ(first.open(pty.path(), {}, 100), SerialOpenResult::Opened);
    struct Case {
        std::string name;
        SerialOpenResult result;
    };
    const Case cases[] = {
        {"/dev/rova-no-such-port", SerialOpenResult::NoSuchPort},
        {"", SerialOpenResult::NoSuchPort},
        {(folder / "missing" / "port").string(), SerialOpenResult::NoSuchPort},
        {pty.path(), SerialOpenResult::Refused}, // the first port holds it
        {folder.string(), SerialOpenResult::Refused},
        {file.string(), SerialOpenResult::NotSerial},
    };
    for (const Case& c : cases) {
        SerialPort second;
        EXPECT_EQ(second.open(c.name, {}, 100), c.result) << c.name;
    }
    // Bad data bits are refused by the line, and the port stays open as the script may still close it.
    SerialPort third;
    SerialLineSettings nine_bits;
    nine_bits.data_bits = 9;
    first.close();
    EXPECT_EQ(third.open(pty.path(), nine_bits, 100), SerialOpenResult::Refused);
    EXPECT_TRUE(third.is_open());
    std::filesystem::remove_all(folder);
}

TEST(SerialPortWait, NothingToReadAndABrokenLine) {
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPort port;
    ASSERT_EQ(port.open(pty.path(), {}, 0), SerialOpenResult::Opened);
    EXPECT_EQ(port.get(), -2); // a time-out of 0 does not wait at all
    ASSERT_EQ(port.open(pty.path(), {}, 20), SerialOpenResult::Opened);
    EXPECT_EQ(port.get(), -2);
    pty.close_controller();
    EXPECT_EQ(port.get(), -1); // the other end is gone: a failure, not a time-out
}

TEST(SerialPortNames, MapToDevices) {
    EXPECT_EQ(rova::platform::serial_device_path("COM1"), "/dev/ttyS0");
    EXPECT_EQ(rova::platform::serial_device_path("com12"), "/dev/ttyS11");
    EXPECT_EQ(rova::platform::serial_device_path("ttyUSB0"), "/dev/ttyUSB0");
    EXPECT_EQ(rova::platform::serial_device_path("/tmp/line"), "/tmp/line");
    EXPECT_EQ(rova::platform::serial_device_path("COM0"), "/dev/COM0");
    EXPECT_EQ(rova::platform::serial_device_path(std::string_view("a\0b", 3)), "");
}

// A pseudo-terminal forces 8 data bits and drops parity, so the record itself is checked here.
TEST(SerialLineRecord, DataBitsParityAndStopBits) {
    struct Case {
        int data_bits, parity, stop_bits;
        tcflag_t cflag_set, cflag_clear, iflag_set;
    };
    const Case cases[] = {
        {8, 0, 0, CS8, PARENB | CSTOPB | CMSPAR, 0},
        {7, 1, 2, CS7 | PARENB | PARODD | CSTOPB, CMSPAR, INPCK},
        {7, 2, 0, CS7 | PARENB, PARODD | CMSPAR | CSTOPB, 0},
        {5, 3, 1, CS5 | PARENB | PARODD | CMSPAR | CSTOPB, 0, INPCK},
        {6, 4, 0, CS6 | PARENB | CMSPAR, PARODD, 0},
    };
    termios cooked{};
    cooked.c_iflag = ICRNL | IXON;
    cooked.c_lflag = ICANON | ECHO;
    cooked.c_cflag = CRTSCTS | HUPCL | CS8;
    for (const Case& c : cases) {
        SerialLineSettings settings;
        settings.data_bits = c.data_bits;
        settings.parity = c.parity;
        settings.stop_bits = c.stop_bits;
        termios line{};
        ASSERT_TRUE(rova::platform::build_serial_termios(cooked, settings, line));
        EXPECT_EQ(line.c_cflag & CSIZE, c.cflag_set & CSIZE) << c.data_bits;
        EXPECT_EQ(line.c_cflag & (c.cflag_set & ~CSIZE), c.cflag_set & ~CSIZE) << c.parity;
        EXPECT_EQ(line.c_cflag & c.cflag_clear, 0u) << c.parity;
        EXPECT_EQ(line.c_iflag & INPCK, c.iflag_set) << c.parity;
        EXPECT_EQ(line.c_cflag & (CRTSCTS | HUPCL), 0u);
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_NE(line.c_cflag & (CREAD | CLOCAL), 0u);
    }
    SerialLineSettings four_bits;
    four_bits.data_bits = 4;
    termios line{};
    EXPECT_FALSE(rova::platform::build_serial_termios(cooked, four_bits, line));
}

} // namespace
