// The script compiler: turns one source line into its image line, and a source text into a complemented
// image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rova::compiler {

// The result of compiling one line; the numbers are what scripts and `vop compile` show.
enum class CompileResult : int {
    Compiled = 1,
    NoVariable = 2, // only the array-element form (vop.code.compile) gives it: compile_line never does
    UnclosedQuote = 100,
    UnbalancedParentheses = 101,
    LineTooLong = 102,
    NestingTooDeep = 103,
    UnrepresentableByte = 104,
    BadKeywordPart = 200,
    BadIf = 201,
    ForWithoutArgument = 202,
};

// The source work buffer and the image loader's line buffer both hold 512,000 bytes with a terminator.
inline constexpr std::size_t kMaxLineLength = 511'999;
// Calls inside arguments and variable references inside brackets nest at most this deep; the compiler
// descends recursively, so the bound keeps hostile lines from exhausting the stack.
inline constexpr int kMaxNesting = 256;

inline int code_of(CompileResult result) {
    return static_cast<int>(result);
}

// What a result code means, as one lower-case sentence without a final full stop.
std::string_view describe(CompileResult result);

struct CompiledLine {
    CompileResult result = CompileResult::Compiled;
    // The image line (not complemented, no line end). Empty optional when the line does not compile and
    // when it holds nothing once blanks and its comment are removed (such a line gives no image line).
    std::optional<std::string> image;
};

// Compiles one source line. Never fails on any bytes: bad input gives a result code.
CompiledLine compile_line(std::string_view source);

struct LineError {
    std::size_t line_number = 0; // 1-based, counting every source line
    CompileResult result = CompileResult::Compiled;
};

struct CompiledSource {
    std::string image; // complemented bytes, each image line ended by CR LF; meaningless when errors exist
    std::size_t image_lines = 0;
    std::vector<std::uint32_t> source_lines; // the 1-based source line of each image line
    std::vector<LineError> errors;
};

// Compiles a whole source text. Lines end at CR LF, LF or CR; a leading UTF-8 byte order mark is skipped.
CompiledSource compile_source(std::string_view source);

// Complements every byte in place (the image file stores every byte as its complement).
void complement(std::string& bytes);

} // namespace rova::compiler
