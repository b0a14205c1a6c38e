// The `str` domain: substrings, searching, case, trimming, replacing and line breaks. Positions are
// 0-based; in a valid UTF-8 text they count characters, in any other text bytes. Every command is a
// pure function of its argument fields.
#include "domains/domain_handlers.h"
#include "domains/lang/text_functions.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova {

namespace {

// These are declared ahead so that kWords can name them before their definitions.
TextResult str_sub(Engine&);
TextResult str_len(Engine&);
TextResult str_char(Engine&);
TextResult str_right(Engine&);
TextResult str_left(Engine&);
TextResult str_lower(Engine&);
TextResult str_upper(Engine&);
TextResult str_trim(Engine&);
TextResult str_posex(Engine&);
TextResult str_pos(Engine&);
TextResult str_replace(Engine&);
TextResult str_adjustlinebreaks(Engine&);
TextResult str_wraptext(Engine&);

// `str.<word>`
constexpr EngineWord kWords[] = {
    {"sub", str_sub},           {"len", str_len},         {"char", str_char},
    {"right", str_right},       {"left", str_left},       {"lower", str_lower},
    {"upper", str_upper},       {"trim", str_trim},       {"posex", str_posex},
    {"pos", str_pos},           {"replace", str_replace}, {"adjustlinebreaks", str_adjustlinebreaks},
    {"wraptext", str_wraptext},
};

// The break text `str.wraptext` inserts when the script gives none: LF then CR, in that order.
constexpr std::string_view kDefaultWrapBreak = "\n\r";

// posex options 5..10, in argument order.
constexpr text::PosexOption kPosexOptionArguments[] = {
    text::kSkipDoubleQuoted, text::kSkipSingleQuoted, text::kSkipParentheses,
    text::kSkipBraces,       text::kSkipBrackets,     text::kSkipAngles,
};

// A negative offset or count becomes 0 instead of wrapping to a huge size_t.
std::size_t non_negative(std::int32_t value) {
    return value < 0 ? 0 : static_cast<std::size_t>(value);
}

// The offset and length are in the text's units, and the length defaults to 1. An offset past the
// end gives no result, while an offset exactly at the end gives an empty text. For example,
// 'hello', 1, 3 gives 'ell'.
TextResult str_sub(Engine& engine) {
    std::string_view text = engine.argument(1);
    const text::Units units = text::units_of(text);
    std::size_t offset = non_negative(int_arg(engine, 2, 0));
    std::size_t length = non_negative(int_arg(engine, 3, 1));
    if (offset > text::length_in(text, units)) return std::nullopt;
    std::size_t from = text::byte_offset(text, offset, units);
    std::string_view rest = text.substr(from);
    // The length is converted to bytes within rest, so in character mode a multi-byte character
    // counts once, and in byte mode a length past the end is clamped to the rest.
    return std::string(rest.substr(0, text::byte_offset(rest, length, units)));
}

// A valid non-ASCII text counts characters, so 'é' (two bytes) gives 1; an invalid one counts
// bytes.
TextResult str_len(Engine& engine) {
    std::string_view text = engine.argument(1);
    return number_text(static_cast<std::int32_t>(text::length_in(text, text::units_of(text))));
}

// Only the low byte is kept: 321 gives 'A' (0x41), and 256 gives the zero byte and therefore an
// empty text.
TextResult str_char(Engine& engine) {
    auto byte = static_cast<char>(static_cast<std::uint32_t>(int_arg(engine, 1, 0)) & 0xFFu);
    if (byte == '\0') return std::string(); // a zero byte ends a text: nothing to hold
    return std::string(1, byte);
}

// Argument 2 is a start position, and the text from there to the end is returned. A start below 0
// or past the end returns the whole text; 'hello', 2 gives 'llo'.
TextResult str_right(Engine& engine) {
    std::string_view text = engine.argument(1);
    const text::Units units = text::units_of(text);
    std::int32_t start = int_arg(engine, 2, 0);
    if (start < 0 || static_cast<std::size_t>(start) > text::length_in(text, units)) return std::string(text);
    return std::string(text.substr(text::byte_offset(text, static_cast<std::size_t>(start), units)));
}

// This returns the first n units: n past the end gives the whole text, and a negative n gives an
// empty text through non_negative.
TextResult str_left(Engine& engine) {
    std::string_view text = engine.argument(1);
    const text::Units units = text::units_of(text);
    return std::string(text.substr(0, text::byte_offset(text, non_negative(int_arg(engine, 2, 0)), units)));
}

TextResult str_lower(Engine& engine) {
    std::string_view text = engine.argument(1);
    return text::to_lower(text, text::units_of(text));
}

TextResult str_upper(Engine& engine) {
    std::string_view text = engine.argument(1);
    return text::to_upper(text, text::units_of(text));
}

// Every byte up to 32 counts as blank at either end, so control characters are removed along with
// spaces.
TextResult str_trim(Engine& engine) {
    return std::string(text::trim(engine.argument(1)));
}

// Arguments 5 to 10 each switch on one skip option, in kPosexOptionArguments order. Argument 3 is
// case sensitivity and argument 4 the start.
TextResult str_posex(Engine& engine) {
    unsigned options = 0;
    for (std::size_t i = 0; i < std::size(kPosexOptionArguments); ++i) {
        if (truth_arg(engine, 5 + static_cast<int>(i))) options |= kPosexOptionArguments[i];
    }
    std::string_view text = engine.argument(1);
    std::string_view pattern = engine.argument(2);
    // The units take both texts into account: characters only when neither is plain ASCII-only
    // together and both are valid UTF-8, otherwise bytes.
    std::int64_t result = text::posex(text, pattern, truth_arg(engine, 3), int_arg(engine, 4, 0), options,
                                      text::units_of(text, pattern));
    // deliberate: -1 is "not found", so an unbalanced group at position 1 reads as not found too.
    if (result == -1) return std::nullopt;
    // A result below -1 is the negated position where an unbalanced quote or bracket was met, and
    // is passed on unchanged, e.g. -7.
    return number_text(static_cast<std::int32_t>(result));
}

TextResult str_pos(Engine& engine) {
    std::string_view text = engine.argument(1);
    std::string_view pattern = engine.argument(2);
    const text::Units units = text::units_of(text, pattern);
    std::int32_t start = int_arg(engine, 4, 0);
    // Unlike posex, a start outside 0..length gives no result before any search, and an empty
    // pattern never matches. For example, 'abcabc', 'c', start 3 gives 5.
    if (start < 0 || static_cast<std::size_t>(start) > text::length_in(text, units)) return std::nullopt;
    std::int64_t at = text::find(text, pattern, truth_arg(engine, 3), static_cast<std::size_t>(start), units);
    if (at < 0) return std::nullopt;
    return number_text(static_cast<std::int32_t>(at));
}

TextResult str_replace(Engine& engine) {
    std::string_view all = engine.argument(5);
    std::string_view text = engine.argument(1);
    std::string_view old = engine.argument(2);
    // Argument 5 replaces every occurrence unless it begins with '0', and an empty argument means
    // all. Matching resumes after each inserted replacement, so 'aa' with 'a' replaced by 'ab'
    // gives 'abab'. An empty old text returns the text unchanged.
    return text::replace(text, old, engine.argument(3), truth_arg(engine, 4), all.empty() || all[0] != '0',
                         text::units_of(text, old));
}

// Each CR, LF, CR LF or LF CR becomes one CR LF, while two CRs in a row count as two breaks.
TextResult str_adjustlinebreaks(Engine& engine) {
    return text::adjust_line_breaks(engine.argument(1));
}

TextResult str_wraptext(Engine& engine) {
    std::string_view line_break = engine.argument(2);
    // An empty break argument selects LF then CR, and the width defaults to 80 units. The break
    // text also takes part in choosing the units.
    if (line_break.empty()) line_break = kDefaultWrapBreak;
    std::string_view text = engine.argument(1);
    return text::wrap_text(text, line_break, int_arg(engine, 3, 80), text::units_of(text, line_break));
}

} // namespace

// The table is searched in order and the first equal keyword runs; a word matching none reports an
// unknown command.
TextResult str_domain(Engine& engine) {
    std::string_view word = engine.keyword(2);
    for (const EngineWord& entry : kWords) {
        if (entry.keyword == word) return entry.handler(engine);
    }
    return unknown_command(engine);
}

// The keywords are built from kWords in dispatch order, so the list stays in step with the table
// without a second copy.
std::vector<std::string_view> str_words() {
    std::vector<std::string_view> words;
    for (const EngineWord& entry : kWords)
        words.push_back(entry.keyword);
    return words;
}

} // namespace rova
