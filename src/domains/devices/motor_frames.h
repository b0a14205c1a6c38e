// The command frames of serial servo motor modules: a header byte 0xFF, a command byte (operation in
// the upper three bits, motor id in the lower five), data bytes and a checksum byte.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace rova {

using MotorFrame = std::vector<std::uint8_t>;

// The command byte: the operation's base OR the id, taken to 8 bits (larger ids spill upwards).
std::uint8_t motor_command(std::int64_t base, std::int64_t id);

// The two-byte checksum rule shared with `rs232.checksum`: (a XOR b) AND 127.
std::int64_t motor_checksum(std::int64_t a, std::int64_t b);

MotorFrame short_frame(std::uint8_t command, std::int64_t data);
MotorFrame long_frame(std::uint8_t command, std::int64_t d1, std::int64_t d2, std::int64_t d3);
// The checksum keeps the command's top bit: command XOR (position AND 7F).
MotorFrame position_frame(std::uint8_t command, std::int64_t position);
// FF, command, count, then one byte per element; the checksum covers the elements only.
MotorFrame array_frame(std::uint8_t command, std::int64_t count, std::span<const std::int32_t> elements);

} // namespace rova
