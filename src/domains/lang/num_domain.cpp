// The `num` domain: arithmetic and conditions on demand, trigonometry, colours, random numbers, angles
// and distances. All pure functions of the argument fields apart from the engine's random generator.
#include <cstdlib>

#include "domains/domain_handlers.h"
#include "domains/lang/angles.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova {

namespace {

// These are declared ahead so that kWords can name them before their definitions.
TextResult num_compute(Engine&);
TextResult num_eval(Engine&);
TextResult num_abs(Engine&);
TextResult num_not(Engine&);
TextResult num_sin(Engine&);
TextResult num_cos(Engine&);
TextResult num_rgb(Engine&);
TextResult num_red(Engine&);
TextResult num_green(Engine&);
TextResult num_blue(Engine&);
TextResult num_char(Engine&);
TextResult num_random(Engine&);
TextResult num_changeangle(Engine&);
TextResult num_getdistance(Engine&);
TextResult num_getangle(Engine&);

// `num.<word>`
constexpr EngineWord kWords[] = {
    {"compute", num_compute},
    {"eval", num_eval},
    {"abs", num_abs},
    {"not", num_not},
    {"sin", num_sin},
    {"cos", num_cos},
    {"rgb", num_rgb},
    {"red", num_red},
    {"green", num_green},
    {"blue", num_blue},
    {"char", num_char},
    {"random", num_random},
    {"changeangle", num_changeangle},
    {"getdistance", num_getdistance},
    {"getangle", num_getangle},
};

// What `num.compute` gives for a text that is no arithmetic expression.
constexpr std::int32_t kComputeFallback = -2147483645;

// This keeps the low 32 bits as a two's-complement value: 2^31 becomes -2^31, and 4294967297
// becomes 1.
std::int32_t wrap(std::int64_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// A negative argument is read as its unsigned bits, so -1 becomes 0xFFFFFFFF and every channel
// mask then yields 255.
std::uint32_t colour_arg(Engine& engine, int n) {
    return static_cast<std::uint32_t>(int_arg(engine, n, 0));
}

// The fallback is passed as int_arg's default, which is how it reaches the script for a text that
// is not an expression.
TextResult num_compute(Engine& engine) {
    return number_text(int_arg(engine, 1, kComputeFallback));
}

// The enum's numeric value is what the script receives, so the numbering of ConditionOutcome is
// part of this command's output.
TextResult num_eval(Engine& engine) {
    ConditionOutcome outcome = evaluate_condition_outcome(engine.argument(1));
    if (outcome == ConditionOutcome::Empty) outcome = ConditionOutcome::False; // quietly false
    return number_text(static_cast<std::int32_t>(outcome));
}

TextResult num_abs(Engine& engine) {
    return number_text(wrap(std::llabs(int_arg(engine, 1, 0)))); // deliberate: -2^31 stays itself
}

// Only a text beginning with '0' gives true, so '0', '00' and '0abc' give true, while an empty
// text, '1' or 'no' give false.
TextResult num_not(Engine& engine) {
    std::string_view text = engine.argument(1);
    return truth(!text.empty() && text[0] == '0');
}

// The radius defaults to 1, so without a radius the result is the bare sine truncated toward zero;
// 45 degrees then gives 0.
TextResult num_sin(Engine& engine) {
    return number_text(angles::scaled_sine(int_arg(engine, 1, 0), int_arg(engine, 2, 1)));
}

TextResult num_cos(Engine& engine) {
    return number_text(angles::scaled_cosine(int_arg(engine, 1, 0), int_arg(engine, 2, 1)));
}

// Red sits in the low byte, green in the next and blue in the third. Each argument is masked
// first, so 300 contributes 44. For example, 255, 128, 0 gives 0x0080FF = 33023.
TextResult num_rgb(Engine& engine) {
    std::uint32_t colour = (colour_arg(engine, 1) & 255u) | (colour_arg(engine, 2) & 255u) << 8 |
                           (colour_arg(engine, 3) & 255u) << 16;
    return number_text(static_cast<std::int32_t>(colour));
}

// The three channel readers reverse rgb: 33023 gives red 255, green 128 and blue 0.
TextResult num_red(Engine& engine) {
    return number_text(static_cast<std::int32_t>(colour_arg(engine, 1) & 255u));
}
TextResult num_green(Engine& engine) {
    return number_text(static_cast<std::int32_t>(colour_arg(engine, 1) >> 8 & 255u));
}
TextResult num_blue(Engine& engine) {
    return number_text(static_cast<std::int32_t>(colour_arg(engine, 1) >> 16 & 255u));
}

// The byte is read as a signed char, so a byte above 127, such as a UTF-8 lead byte 0xC3, comes
// back negative (-61).
TextResult num_char(Engine& engine) {
    std::string_view text = engine.argument(1);
    return number_text(text.empty() ? 0 : static_cast<std::int32_t>(static_cast<signed char>(text[0])));
}

// low + (r mod |high - low|), r the generator's next non-negative 31-bit value; low when they are equal.
TextResult num_random(Engine& engine) {
    std::int64_t low = int_arg(engine, 1, 0);
    std::int64_t high = int_arg(engine, 2, 0);
    // The equal case returns before the generator is called, so only a real range advances the
    // random sequence; this also keeps span from being 0 in the modulo.
    if (low == high) return number_text(static_cast<std::int32_t>(low));
    auto r = static_cast<std::int64_t>(engine.package.random.next() >> 33);
    // The span is the distance in either direction, and the base is always low, so a reversed
    // range counts upward from low: low 10 and high 4 give span 6 and results 10..15.
    std::int64_t span = high > low ? high - low : low - high;
    // The sum is done in 64 bits, so a span near 2^32 cannot overflow; wrap folds a sum above the
    // int32 range back into it.
    return number_text(wrap(low + r % span));
}

TextResult num_changeangle(Engine& engine) {
    return number_text(
        angles::change_angle(int_arg(engine, 1, 0), int_arg(engine, 2, 0), int_arg(engine, 3, 0)));
}

TextResult num_getdistance(Engine& engine) {
    return number_text(angles::distance_between(int_arg(engine, 1, 0), int_arg(engine, 2, 0),
                                                int_arg(engine, 3, 0), int_arg(engine, 4, 0)));
}

TextResult num_getangle(Engine& engine) {
    return number_text(angles::angle_between(int_arg(engine, 1, 0), int_arg(engine, 2, 0),
                                             int_arg(engine, 3, 0), int_arg(engine, 4, 0)));
}

} // namespace

// The table is searched in order and the first equal keyword runs; a word matching none reports an
// unknown command.
TextResult num_domain(Engine& engine) {
    std::string_view word = engine.keyword(2);
    for (const EngineWord& entry : kWords) {
        if (entry.keyword == word) return entry.handler(engine);
    }
    return unknown_command(engine);
}

// The keywords are built from kWords in dispatch order, so the list stays in step with the table
// without a second copy.
std::vector<std::string_view> num_words() {
    std::vector<std::string_view> words;
    for (const EngineWord& entry : kWords)
        words.push_back(entry.keyword);
    return words;
}

} // namespace rova
