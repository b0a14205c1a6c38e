// The `robot` domain: command frames for serial servo motor modules (`robot.aimotor.<operation>`),
// written a byte at a time to the port `rs232.open` opened. Nothing is read back here: a script that
// expects a reply reads it with `rs232.get`.
#include <vector>

#include "domains/devices/motor_frames.h"
#include "domains/domain_handlers.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova {

namespace {

TextResult motor_pos(Engine&);
TextResult motor_resolution(Engine&);
TextResult motor_actdown(Engine&);
TextResult motor_setgain(Engine&);
TextResult motor_powerdown(Engine&);
TextResult motor_setbound(Engine&);
TextResult motor_setresolution(Engine&);

// `robot.aimotor.<word>`
constexpr EngineWord kWords[] = {
    {"pos", motor_pos},
    {"resolution", motor_resolution},
    {"actdown", motor_actdown},
    {"setgain", motor_setgain},
    {"powerdown", motor_powerdown},
    {"setbound", motor_setbound},
    {"setresolution", motor_setresolution},
};

constexpr std::int64_t kPosition = 0x00;  // `pos.set` and `pos.setfromarray` put the level here
constexpr std::int64_t kRequest = 0xA0;   // `pos.request`
constexpr std::int64_t kAction = 0xC0;    // `actdown`, `powerdown`
constexpr std::int64_t kParameter = 0xE0; // gains, bounds, resolution

// Each byte goes out in a write of its own; a failed write stops nothing and is not reported.
TextResult write_frame(Engine& engine, const MotorFrame& frame) {
    for (std::uint8_t byte : frame)
        engine.serial_port.send(byte);
    return std::nullopt;
}

std::int64_t level_bits(std::int32_t level) {
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(level) << 5);
}

// `pos.set(id, level, position)`, `pos.setfromarray(array, level, last id)`, `pos.request(id)`.
TextResult motor_pos(Engine& engine) {
    const std::string_view operation = engine.keyword(4);
    if (operation == "set") {
        const std::uint8_t command = motor_command(level_bits(int_arg(engine, 2, 0)), int_arg(engine, 1, 0));
        return write_frame(engine, position_frame(command, int_arg(engine, 3, 120)));
    }
    if (operation == "setfromarray") {
        const std::uint8_t command = motor_command(level_bits(int_arg(engine, 2, 3)), 0x1F);
        const Variable& array = engine.variables.at(engine.variables.find_or_create(engine.argument(1)));
        std::vector<std::int32_t> positions;
        positions.reserve(static_cast<std::size_t>(array.count() > 0 ? array.count() : 0));
        for (std::int32_t i = 0; i < array.count(); ++i)
            positions.push_back(evaluate_integer(array.elements[static_cast<std::size_t>(i)], 120));
        const std::int64_t count = std::int64_t{int_arg(engine, 3, 0)} + 1;
        return write_frame(engine, array_frame(command, count, positions));
    }
    if (operation == "request") {
        return write_frame(engine, short_frame(motor_command(kRequest, int_arg(engine, 1, 0)), 0x00));
    }
    return unknown_command(engine);
}

// `resolution.request(id)`
TextResult motor_resolution(Engine& engine) {
    if (engine.keyword(4) != "request") return unknown_command(engine);
    return write_frame(engine,
                       long_frame(motor_command(kParameter, int_arg(engine, 1, 0)), 0x0E, 0x00, 0x00));
}

TextResult motor_actdown(Engine& engine) {
    return write_frame(engine, short_frame(motor_command(kAction, int_arg(engine, 1, 0)), 0x10));
}

TextResult motor_setgain(Engine& engine) {
    return write_frame(engine, long_frame(motor_command(kParameter, int_arg(engine, 1, 0)), 0x09,
                                          int_arg(engine, 2, 25), int_arg(engine, 3, 50)));
}

// Every module at once: the broadcast id 0x1F.
TextResult motor_powerdown(Engine& engine) {
    return write_frame(engine, short_frame(motor_command(kAction, 0x1F), 0x20));
}

TextResult motor_setbound(Engine& engine) {
    return write_frame(engine, long_frame(motor_command(kParameter, int_arg(engine, 1, 0)), 0x11,
                                          int_arg(engine, 2, 120), int_arg(engine, 3, 120)));
}

// The resolution goes out twice.
TextResult motor_setresolution(Engine& engine) {
    const std::int32_t resolution = int_arg(engine, 2, 0);
    return write_frame(
        engine, long_frame(motor_command(kParameter, int_arg(engine, 1, 0)), 0x0D, resolution, resolution));
}

} // namespace

TextResult robot_domain(Engine& engine) {
    if (engine.keyword(2) != "aimotor") return unknown_command(engine);
    for (const EngineWord& entry : kWords) {
        if (entry.keyword == engine.keyword(3)) return entry.handler(engine);
    }
    return unknown_command(engine);
}

} // namespace rova
