// The `rs232` domain: the engine's one serial port, opened, set, written and read a byte at a time.
#include "domains/devices/motor_frames.h"
#include "domains/domain_handlers.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova {

namespace {

TextResult rs232_open(Engine&);
TextResult rs232_send(Engine&);
TextResult rs232_get(Engine&);
TextResult rs232_close(Engine&);
TextResult rs232_checksum(Engine&);

// `rs232.<word>`
constexpr EngineWord kWords[] = {
    {"open", rs232_open},   {"send", rs232_send},         {"get", rs232_get},
    {"close", rs232_close}, {"checksum", rs232_checksum},
};

// The keyword texts are upper case and compared exactly: unquoted in the source they arrive in lower
// case and select nothing, as they always did.
int parity_code(std::string_view keyword) {
    if (keyword == "EVENPARITY") return 2;
    if (keyword == "MARKPARITY") return 3;
    if (keyword == "ODDPARITY") return 1;
    if (keyword == "SPACEPARITY") return 4;
    return 0;
}

int stop_bits_code(std::string_view keyword) {
    if (keyword == "ONE5STOPBITS") return 1;
    if (keyword == "TWOSTOPBITS") return 2;
    return 0;
}

// `rs232.open(port, baud, data bits, parity, stop bits, abort on error, binary, time-out)`. The
// abort-on-error and binary flags have no meaning on a raw Linux line: both are accepted and ignored.
TextResult rs232_open(Engine& engine) {
    platform::SerialLineSettings settings;
    settings.baud = int_arg(engine, 2, 9600);
    settings.data_bits = int_arg(engine, 3, 8) & 0xFF;
    settings.parity = parity_code(engine.argument(4));
    settings.stop_bits = stop_bits_code(engine.argument(5));
    const std::int32_t timeout_ms = int_arg(engine, 8, 500);
    const platform::SerialOpenResult result =
        engine.serial_port.open(engine.argument(1), settings, timeout_ms);
    return number_text(static_cast<std::int32_t>(result));
}

// `rs232.send(byte)`: the low 8 bits of the number.
TextResult rs232_send(Engine& engine) {
    const std::int32_t value = int_arg(engine, 1, 0);
    return number_text(engine.serial_port.send(static_cast<std::uint8_t>(value & 0xFF)));
}

TextResult rs232_get(Engine& engine) {
    return number_text(engine.serial_port.get());
}

TextResult rs232_close(Engine& engine) {
    engine.serial_port.close();
    return std::nullopt;
}

TextResult rs232_checksum(Engine& engine) {
    return number_text(
        static_cast<std::int32_t>(motor_checksum(int_arg(engine, 1, 0), int_arg(engine, 2, 0))));
}

} // namespace

TextResult rs232_domain(Engine& engine) {
    for (const EngineWord& entry : kWords) {
        if (entry.keyword == engine.keyword(2)) return entry.handler(engine);
    }
    return unknown_command(engine);
}

std::vector<std::string_view> rs232_words() {
    std::vector<std::string_view> words;
    for (const EngineWord& entry : kWords)
        words.push_back(entry.keyword);
    return words;
}

} // namespace rova
