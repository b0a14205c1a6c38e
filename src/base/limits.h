// Every fixed limit of the interpreter, named once, with the reason it exists.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rova::limits {

// Keyword words hold at most 31 bytes; longer words are cut (the buffers are 32 bytes).
inline constexpr std::size_t kKeywordFieldBytes = 31;
inline constexpr int kKeywordFields = 6;
inline constexpr int kArgumentFields = 13;

// The statement buffer: a statement never grows beyond this while its groups are expanded.
inline constexpr std::size_t kStatementBytes = 2'512'000;
// One image line; longer lines make the image fail to load.
inline constexpr std::size_t kImageLineBytes = 511'999;

inline constexpr int kEventTableEntries = 5'000;
inline constexpr int kFunctionTableEntries = 6'000;

// Script call depth: at exactly this depth the call is refused and `memoryfull` is queued ...
inline constexpr int kCallDepthMemoryFull = 19'000;
// ... and from this depth on the application is asked to terminate.
inline constexpr int kCallDepthTerminate = 19'900;
inline constexpr int kCallFrames = 20'000;
// A function name built by unknown command keeps at most this many bytes.
inline constexpr std::size_t kFunctionNameBytes = 127;
// A parameter name keeps at most its first 60 bytes.
inline constexpr std::size_t kParameterNameBytes = 60;

// Full event names (with the group suffix) are at most 127 bytes; longer names are refused.
inline constexpr std::size_t kEventNameBytes = 127;
inline constexpr int kPendingEvents = 200;
inline constexpr int kPendingCopiesOfOneName = 2;
// Handlers started at once from inside other handlers (unload, error, load ...), one inside another:
// each level holds a native handler loop, so a cycle of such events must end before the stack does.
inline constexpr int kRunNowNesting = 64;

inline constexpr int kWhileStack = 3'000;
inline constexpr int kForStack = 3'000;

// Variable references (name with index suffix) are cut to this many bytes.
inline constexpr std::size_t kVariableReferenceBytes = 255;
// The highest element index a script may store: a bound so that one statement cannot ask for
// gigabytes of empty elements.
inline constexpr std::int32_t kMaxElementIndex = 4'194'303;
// Dynamic names nest through leading underscores; this bounds the recursion.
inline constexpr int kDynamicNameDepth = 256;

// Arithmetic: operands of one level and nesting of parentheses.
inline constexpr int kExpressionOperands = 100;
inline constexpr int kExpressionNesting = 64;
// Conditions: characters of one comparison and comparisons in one condition.
inline constexpr std::size_t kComparisonBytes = 2'499;
inline constexpr int kComparisons = 24;

// `var.array.getstring` results are cut to this many characters.
inline constexpr std::size_t kGetStringBytes = 256'999;

} // namespace rova::limits
