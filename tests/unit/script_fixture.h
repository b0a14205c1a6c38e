// Test helper: compiles script source, loads it into a fresh Engine, raises an event and lets the test
// read variables and the error report. Every statement a test runs goes through the real compiler.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "compiler/compiler.h"
#include "image_builder.h"
#include "script/events.h"
#include "script/script_image.h"
#include "script/variables.h"
#include "state/engine.h"

namespace rova::test {

class ScriptFixture {
  public:
    ManualClockHost host;
    Engine engine{&host};

    // Compiles a whole source text and loads it; throws when a line does not compile.
    void load(std::string_view source) {
        compiler::CompiledSource compiled = compiler::compile_source(source);
        if (!compiled.errors.empty()) {
            const compiler::LineError& first = compiled.errors.front();
            throw std::runtime_error("line " + std::to_string(first.line_number) + ": " +
                                     std::string(compiler::describe(first.result)));
        }
        compiler::complement(compiled.image);
        load_image_text(compiled.image);
    }

    // Loads image lines (uncomplemented, each ended by CR LF).
    void load_image_text(std::string_view text) {
        auto image = ScriptImage::from_text(text);
        if (image.is_error()) throw std::runtime_error(image.error().message);
        engine.image = image.release_value();
    }

    void raise(std::string_view event = "go") { raise_event(engine, event, RunMode::Now, 0, Scope::Global); }

    // Runs one statement as the value of `&r`: compiled alone, then given the assignment target in the
    // image, so that a command's "no text" leaves r unset where `&r=...` in source would go through `s`.
    std::optional<std::string> result_of(std::string_view statement) {
        int old = engine.variables.find("r");
        if (old >= 0) engine.variables.remove(old);
        load_image_text(compiled("event.go") + "\r\n&r=" + compiled(statement) + "\r\n" +
                        compiled("event.end") + "\r\n");
        raise();
        return variable("r");
    }

    // Element 0 of a variable, or no value when the variable does not exist.
    std::optional<std::string> variable(std::string_view name) const {
        int index = engine.variables.find(name);
        if (index < 0) return std::nullopt;
        return engine.variables.at(index).elements[0];
    }

    std::string element(std::string_view name, int element) const {
        int index = engine.variables.find(name);
        if (index < 0 || element > engine.variables.at(index).last) return {};
        return engine.variables.at(index).elements[static_cast<std::size_t>(element)];
    }

    void set(std::string_view name, std::string_view value) {
        engine.variables.store_element(engine.variables.find_or_create(name), 0, value);
    }
    void set_element(std::string_view name, int element, std::string_view value) {
        engine.variables.store_element(engine.variables.find_or_create(name), element, value);
    }

    static std::string compiled(std::string_view line) {
        compiler::CompiledLine result = compiler::compile_line(line);
        if (result.result != compiler::CompileResult::Compiled || !result.image)
            throw std::runtime_error("does not compile: " + std::string(line));
        return *result.image;
    }
};

} // namespace rova::test
