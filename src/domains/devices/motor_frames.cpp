/*
 * Builds the byte frames that the robot domain writes to the serial port. Each builder takes its
 * data arguments to their low byte, starts the frame with the 0xFF header and the given command
 * byte, and ends it with an XOR checksum byte.
 */
#include "domains/devices/motor_frames.h"

namespace rova {

namespace {

constexpr std::uint8_t kHeader = 0xFF;

// Two's-complement low byte: -1 gives 0xFF and 300 gives 0x2C.
std::uint8_t low_byte(std::int64_t value) {
    return static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) & 0xFF);
}

} // namespace

std::uint8_t motor_command(std::int64_t base, std::int64_t id) {
    return low_byte(base | id);
}

std::int64_t motor_checksum(std::int64_t a, std::int64_t b) {
    return (a ^ b) & 0x7F;
}

MotorFrame short_frame(std::uint8_t command, std::int64_t data) {
    const std::uint8_t d = low_byte(data);
    // Command 0xC3 with data 0x10: 0xC3 XOR 0x10 = 0xD3, masked to 0x53.
    return {kHeader, command, d, static_cast<std::uint8_t>((command ^ d) & 0x7F)};
}

MotorFrame long_frame(std::uint8_t command, std::int64_t d1, std::int64_t d2, std::int64_t d3) {
    const std::uint8_t a = low_byte(d1);
    const std::uint8_t b = low_byte(d2);
    const std::uint8_t c = low_byte(d3);
    return {kHeader, command, a, b, c, static_cast<std::uint8_t>((command ^ a ^ b ^ c) & 0x7F)};
}

MotorFrame position_frame(std::uint8_t command, std::int64_t position) {
    const std::uint8_t p = low_byte(position);
    return {kHeader, command, p, static_cast<std::uint8_t>(command ^ (p & 0x7F))};
}

MotorFrame array_frame(std::uint8_t command, std::int64_t count, std::span<const std::int32_t> elements) {
    MotorFrame frame{kHeader, command, low_byte(count)};
    // Reserves room for the three bytes already present, one per element and the checksum; count
    // is taken as given and is not checked against the elements.
    frame.reserve(elements.size() + 4);
    std::uint8_t sum = 0;
    for (std::int32_t element : elements) {
        frame.push_back(low_byte(element));
        sum ^= low_byte(element);
    }
    frame.push_back(static_cast<std::uint8_t>(sum & 0x7F));
    return frame;
}

} // namespace rova
