// Lines that compile but most likely do not do what their author meant: unknown words, handlers of
// events nothing raises, words that silently join, quotes in the keyword part.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rova::compiler {

enum class WarningKind {
    UnknownWord,        // keyword word 1 is no domain word and names no script function
    UnknownSubWord,     // keyword word 2 is not a word of its domain and names no script function
    UnraisedEvent,      // a handler for an event name neither the engine nor a doevent raises
    BlanksJoinWords,    // blanks between two words outside quotes vanish: the words join
    QuoteInKeywordPart, // a double quote before the argument list: the quotes vanish, the words join
};

struct LineWarning {
    std::size_t line_number = 0; // 1-based, counting every source line
    WarningKind kind = WarningKind::UnknownWord;
    std::string subject; // the words concerned, in source form
};

// What the other parts of an object define: the libraries merged after the main image at start-up (or
// the main image, for a library). Their functions may be called and their doevent names raised.
struct ObjectNames {
    std::vector<std::string> functions;
    std::vector<std::string> doevents;
    bool dynamic_doevent = false; // a doevent name made at run time
};

// Adds the names a stored (complemented) script image defines. Never fails on any bytes.
void add_image_names(std::string_view stored_image, ObjectNames& names);

// The warnings of a whole source text, in line order. Lines that do not compile give none (their error
// says more). Never fails on any bytes.
std::vector<LineWarning> find_warnings(std::string_view source, const ObjectNames& elsewhere = {});

// One sentence without a final full stop.
std::string describe(const LineWarning& warning);

} // namespace rova::compiler
