// Test helper: writes script image lines from a readable form.
//   ( )  argument opener and closer      . ,  keyword / argument separator
//   { }  nested group                    ~    condition marker
//   ! < > # ≤ as \x05, ≥ as \x06          `    and (&&)        |  or (||)
//   \c   the character c itself
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "script/events.h"
#include "script/script_image.h"
#include "state/engine.h"

namespace rova::test {

inline std::string image_line(std::string_view readable) {
    std::string out;
    for (std::size_t i = 0; i < readable.size(); ++i) {
        char c = readable[i];
        switch (c) {
        case '\\':
            if (i + 1 < readable.size()) out += readable[++i];
            break;
        case '(':
            out += '\x8F';
            break;
        case ')':
            out += '\x90';
            break;
        case '.':
        case ',':
            out += '\x8E';
            break;
        case '{':
            out += '\x0E';
            break;
        case '}':
            out += '\x0F';
            break;
        case '~':
            out += '\x10';
            break;
        case '!':
            out += '\x01';
            break;
        case '<':
            out += '\x02';
            break;
        case '>':
            out += '\x03';
            break;
        case '#':
            out += '\x04';
            break;
        case '`':
            out += '\x08';
            break;
        case '|':
            out += '\x09';
            break;
        default:
            out += c;
        }
    }
    return out;
}

inline std::string image_text(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) {
        text += image_line(line);
        text += "\r\n";
    }
    return text;
}

// Loads the lines into the engine's image; fails the test on a load error.
inline void load_lines(Engine& engine, std::initializer_list<std::string_view> lines) {
    auto image = ScriptImage::from_text(image_text(lines));
    if (image.is_error()) throw std::runtime_error(image.error().message);
    engine.image = image.release_value();
}

// Element 0 (or the given reference) of a variable, "" when missing.
inline std::string value_of(Engine& engine, std::string_view name) {
    int index = engine.variables.find(name);
    return index < 0 ? std::string() : engine.variables.at(index).elements[0];
}

// A host whose clock the test sets.
class ManualClockHost final : public EngineHost {
  public:
    std::uint32_t now = 1000;
    int quit_requests = 0;
    std::string last_fatal;
    std::uint32_t tick_ms() override { return now; }
    void request_quit() override { ++quit_requests; }
    void fatal_message_box(std::string_view text) override { last_fatal = std::string(text); }
};

} // namespace rova::test
