// Compile line plus evaluation on any text, with only the words that cannot reach the system (`s`, `?`,
// `return`, `num`, `str`, `var`): no file, program or network is ever touched, so this runs directly.
// Checks that no byte is ever lost or taken for structure: a quoted text arrives whole, str counts its
// characters, and the cutting words give back the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/utf8.h"
#include "compiler/compiler.h"
#include "domains/domain_handlers.h"
#include "script/events.h"
#include "script/runtime_words.h"
#include "state/engine.h"

namespace {

constexpr rova::DomainEntry kTextWords[] = {
    {"s", rova::s_command},
    {"?", rova::choose_command},
    {"return", rova::return_command},
    {"num", rova::engine_word<rova::num_domain>},
    {"var", rova::engine_word<rova::var_domain>},
    {"str", rova::engine_word<rova::str_domain>},
};

// Runs the source lines as the handler of `go`; false when a line does not compile.
bool run(rova::Engine& engine, std::initializer_list<std::string_view> lines) {
    std::string image = "event\x8Ego\x8F\x90\r\n";
    for (std::string_view line : lines) {
        rova::compiler::CompiledLine compiled = rova::compiler::compile_line(line);
        if (compiled.result != rova::compiler::CompileResult::Compiled) return false;
        if (compiled.image) image += *compiled.image + "\r\n";
    }
    image += "event\x8E"
             "end\x8F\x90\r\n";
    auto loaded = rova::ScriptImage::from_text(image);
    if (loaded.is_error()) return false;
    engine.image = loaded.release_value();
    engine.words = kTextWords;
    rova::raise_event(engine, "go", rova::RunMode::Now, 0, rova::Scope::Global);
    return true;
}

std::string value(rova::Engine& engine, std::string_view name) {
    int index = engine.variables.find(name);
    return index < 0 ? std::string("<none>") : engine.variables.at(index).elements[0];
}

// The fuzz bytes as valid UTF-8 that a quoted source text can carry: well-formed sequences stay, any
// other byte becomes a Cyrillic letter (many of which end in marker bytes), and the bytes a quote
// cannot hold or that conditions read as operators become letters too.
std::string quotable_utf8(std::string_view bytes) {
    std::string text;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t length = rova::utf8::sequence_length(bytes, at);
        auto byte = static_cast<unsigned char>(bytes[at]);
        if (length == 1 && (byte < 0x20 || byte == '"') && byte != 0x0E && byte != 0x0F && byte != 0x10 &&
            byte != 0x1A) {
            text += static_cast<char>('a' + byte % 26);
            ++at;
        } else if (length == 0) {
            rova::utf8::append(text, 0x400 + byte);
            ++at;
        } else {
            text.append(bytes.substr(at, length));
            at += length;
        }
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // 1. The bytes as a statement of their own: whatever compiles runs without harm.
    {
        rova::Engine engine;
        run(engine, {bytes});
    }

    // 2. The bytes as a quoted text.
    // A letter first: `s` gives a numeric-looking text as its value, and this checks texts.
    const std::string text = "t" + quotable_utf8(bytes);
    const std::string quoted = "\"" + text + "\"";
    const std::size_t characters = rova::utf8::count(text);
    const std::string half = std::to_string(characters / 2);
    rova::Engine engine;
    if (!run(engine,
             {"&r = " + quoted, "&n = str.len(" + quoted + ")", "&u = str.upper(&r)", "&l = str.lower(&r)",
              "&a = str.left(&r, " + half + ")", "&b = str.right(&r, " + half + ")\"|\"",
              "&p = str.pos(&r, str.sub(&r, " + half + ", 2), 1)", "&c = ?(&r = " + quoted + ", 1, 0)"}))
        std::abort(); // a quoted text always compiles
    if (value(engine, "r") != text) std::abort();
    if (value(engine, "n") != std::to_string(characters)) std::abort();
    for (std::string_view name : {"u", "l"}) {
        std::string folded = value(engine, name);
        if (!rova::utf8::is_valid(folded) || rova::utf8::count(folded) != characters) std::abort();
    }
    if (value(engine, "a") + value(engine, "b") != text + "|") std::abort(); // the bar keeps b a text
    {
        int found = std::atoi(value(engine, "p").c_str());
        if (found < 0 || static_cast<std::size_t>(found) > characters / 2) std::abort();
    }
    if (value(engine, "c") != "1") std::abort();
    return 0;
}
