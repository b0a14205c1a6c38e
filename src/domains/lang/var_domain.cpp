// The `var` domain: arrays, counters, and the variable store by index.
#include <algorithm>
#include <cctype>

#include "domains/domain_handlers.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "script/variables.h"

namespace rova {

namespace {

// Declared ahead so that the word tables below can name handlers that are defined after them.
TextResult array_count(Engine&);
TextResult array_countex(Engine&);
TextResult array_getstring(Engine&);
TextResult array_clear(Engine&);
TextResult array_remove(Engine&);
TextResult array_insert(Engine&);
TextResult array_sort(Engine&);
TextResult var_inc(Engine&);
TextResult var_dec(Engine&);
TextResult var_free(Engine&);
TextResult var_exists(Engine&);
TextResult var_count(Engine&);
TextResult var_get(Engine&);
TextResult var_set(Engine&);
TextResult var_getname(Engine&);
TextResult var_getindex(Engine&);

// `var.array.<word>`
constexpr EngineWord kArrayWords[] = {
    {"count", array_count}, {"countex", array_countex}, {"getstring", array_getstring},
    {"clear", array_clear}, {"remove", array_remove},   {"insert", array_insert},
    {"sort", array_sort},
};

// `var.<word>`
constexpr EngineWord kWords[] = {
    {"inc", var_inc},       {"dec", var_dec},         {"free", var_free},
    {"exists", var_exists}, {"count", var_count},     {"get", var_get},
    {"set", var_set},       {"getname", var_getname}, {"getindex", var_getindex},
};

// Compares the keyword with each entry in table order, so the first matching entry wins; a word
// matching no entry goes to unknown_command.
TextResult run_word(Engine& engine, std::span<const EngineWord> words, std::string_view word) {
    for (const EngineWord& entry : words) {
        if (entry.keyword == word) return entry.handler(engine);
    }
    return unknown_command(engine);
}

// The variable named exactly by argument 1, or -1.
int named(Engine& engine) {
    return engine.variables.find(engine.argument(1));
}
// Unlike named, this goes through find_or_create, and its callers pass the result straight to at
// without checking for -1.
int named_or_created(Engine& engine) {
    return engine.variables.find_or_create(engine.argument(1));
}

// A missing variable counts 0; otherwise the count comes from the variable itself.
TextResult array_count(Engine& engine) {
    int index = named(engine);
    return number_text(index < 0 ? 0 : engine.variables.at(index).count());
}

// Differs from count when element 0 is empty: then the answer is 0 even if later elements hold
// text, so elements {"", "a"} count 0 here.
TextResult array_countex(Engine& engine) {
    int index = named(engine);
    if (index < 0) return number_text(0);
    const Variable& variable = engine.variables.at(index);
    return number_text(variable.elements[0].empty() ? 0 : variable.count());
}

// Joins elements 0..last with argument 2 between them, so a, b, c with ", " gives "a, b, c"; a
// last below 0 gives no text at all.
TextResult array_getstring(Engine& engine) {
    int index = named_or_created(engine);
    const Variable& variable = engine.variables.at(index);
    if (variable.last < 0) return std::nullopt;
    std::string_view separator = engine.argument(2);
    std::string text;
    // The size is checked before each element, so the last element appended may run past
    // kGetStringBytes; the resize below cuts the result back to exactly that many bytes.
    for (std::int32_t i = 0; i <= variable.last && text.size() < limits::kGetStringBytes; ++i) {
        if (i > 0) text += separator;
        text += variable.elements[static_cast<std::size_t>(i)];
    }
    if (text.size() > limits::kGetStringBytes) text.resize(limits::kGetStringBytes);
    return text;
}

// A start of 0 leaves one empty element and lowers last to 0, but a last of -1 stays -1. A start
// of 1..last keeps elements 0..start-1: with last 4 and start 2, elements 0 and 1 stay and last
// becomes 1. A start past last changes nothing.
TextResult array_clear(Engine& engine) {
    int index = named(engine);
    std::int32_t start = int_arg(engine, 2, 0);
    if (index < 0 || start < 0) return std::nullopt;
    Variable& variable = engine.variables.at(index);
    if (start == 0) {
        variable.elements.resize(1);
        variable.elements[0].clear();
        if (variable.last > 0) variable.last = 0;
    } else if (start <= variable.last) {
        variable.elements.resize(static_cast<std::size_t>(start));
        variable.last = start - 1;
    }
    return std::nullopt;
}

// An index outside 0..last is ignored. A sole element is cleared rather than erased, so the vector
// keeps its first slot; otherwise the later elements move down one place.
TextResult array_remove(Engine& engine) {
    Variable& variable = engine.variables.at(named_or_created(engine));
    std::int32_t at = int_arg(engine, 2, 0);
    if (at < 0 || at > variable.last) return std::nullopt;
    if (variable.last == 0) {
        variable.elements[0].clear();
        return std::nullopt;
    }
    variable.elements.erase(variable.elements.begin() + at);
    --variable.last;
    return std::nullopt;
}

// An index within 0..last shifts the later elements up, and the resize then trims the vector to
// last+1 slots. An index past last, up to kMaxElementIndex, is written through store_element
// instead.
TextResult array_insert(Engine& engine) {
    int index = named_or_created(engine);
    Variable& variable = engine.variables.at(index);
    std::int32_t at = int_arg(engine, 2, 0);
    if (at < 0 || at > limits::kMaxElementIndex) return std::nullopt;
    std::string value(engine.argument(3));
    if (at <= variable.last) {
        variable.elements.insert(variable.elements.begin() + at, std::move(value));
        ++variable.last;
        variable.elements.resize(static_cast<std::size_t>(variable.last) + 1);
    } else {
        engine.variables.store_element(index, at, value);
    }
    return std::nullopt;
}

// Sorts only elements 0..last, ignoring case. std::sort is not stable, so elements that differ
// only in case may come out in either order.
TextResult array_sort(Engine& engine) {
    int index = named(engine);
    if (index < 0) return std::nullopt;
    Variable& variable = engine.variables.at(index);
    if (variable.last < 1) return std::nullopt;
    std::sort(
        variable.elements.begin(), variable.elements.begin() + variable.last + 1,
        [](const ElementText& a, const ElementText& b) { return compare_texts_ignoring_case(a, b) < 0; });
    return std::nullopt;
}

// A missing variable is first set to "0" and looked up again, because set_variable is what creates
// it.
TextResult count_by(Engine& engine, int direction) {
    std::string name(engine.argument(1));
    int index = engine.variables.find(name);
    if (index < 0) set_variable(engine, name, "0");
    index = engine.variables.find(name);
    std::int32_t step = int_arg(engine, 2, 1);
    std::int32_t delta =
        direction > 0 ? step : static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(step));
    std::int32_t current = 0;
    if (index >= 0) {
        const Variable& variable = engine.variables.at(index);
        current = evaluate_integer(
            variable.last < 0 ? std::string_view() : std::string_view(variable.elements[0]), 0);
    }
    // The sum wraps in 32 bits: 2147483647 + 1 gives -2147483648.
    auto value =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(current) + static_cast<std::uint32_t>(delta));
    if (!engine.argument(3).empty()) {
        std::int32_t limit = int_arg(engine, 3, 0);
        // Counting up (delta 1 or more), reaching the limit or passing it resets the value; a
        // delta of 0 or less is tested the other way. Example: inc from 9 with limit 10 and
        // argument 4 of 0 gives 10, which is at the limit, so the result is 0. Argument 4 defaults
        // to the limit itself.
        if ((delta >= 1 && value >= limit) || (delta < 1 && value <= limit))
            value = int_arg(engine, 4, limit);
    }
    std::string text = number_text(value);
    set_variable(engine, name, text);
    return text;
}

TextResult var_inc(Engine& engine) {
    return count_by(engine, 1);
}
TextResult var_dec(Engine& engine) {
    return count_by(engine, -1);
}

TextResult var_free(Engine& engine) {
    int index = named(engine);
    if (index >= 0) engine.variables.remove(index);
    return std::nullopt;
}

TextResult var_exists(Engine& engine) {
    return truth(named(engine) >= 0);
}
TextResult var_count(Engine& engine) {
    return number_text(engine.variables.count());
}

// Arguments are a store index and an element index, default element 0; either out of range gives
// no text.
TextResult var_get(Engine& engine) {
    std::int32_t index = int_arg(engine, 1, -1);
    std::int32_t element = int_arg(engine, 2, 0);
    if (index < 0 || index >= engine.variables.count()) return std::nullopt;
    const Variable& variable = engine.variables.at(index);
    if (element < 0 || element > variable.last) return std::nullopt;
    return variable.elements[static_cast<std::size_t>(element)];
}

// The element may lie past last, up to kMaxElementIndex; the variable must already exist at that
// store index.
TextResult var_set(Engine& engine) {
    std::int32_t index = int_arg(engine, 1, -1);
    std::int32_t element = int_arg(engine, 2, 0);
    if (index < 0 || index >= engine.variables.count() || element < 0 || element > limits::kMaxElementIndex)
        return std::nullopt;
    std::string value(engine.argument(3));
    engine.variables.store_element(index, element, value);
    return std::nullopt;
}

TextResult var_getname(Engine& engine) {
    std::int32_t index = int_arg(engine, 1, -1);
    if (index < 0 || index >= engine.variables.count()) return std::nullopt;
    return engine.variables.at(index).name;
}

TextResult var_getindex(Engine& engine) {
    int index = named(engine);
    if (index < 0) return std::nullopt;
    return number_text(index);
}

} // namespace

// A keyword 2 of "array" picks the array table and looks up keyword 3; anything else is looked up
// in the plain table.
TextResult var_domain(Engine& engine) {
    if (engine.keyword(2) == "array") return run_word(engine, kArrayWords, engine.keyword(3));
    return run_word(engine, kWords, engine.keyword(2));
}

// Lists "array" and the plain words only; the array sub-words are not included.
std::vector<std::string_view> var_words() {
    std::vector<std::string_view> words{"array"};
    for (const EngineWord& entry : kWords)
        words.push_back(entry.keyword);
    return words;
}

} // namespace rova
