// Compile line on any bytes: no crash, hang or out-of-bounds access, and sound images from clean input.
// The warnings and the line map reader take the same bytes as a whole source and as a map file.
#include "base/line_map_format.h"
#include "compiler/compiler.h"
#include "compiler/warnings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bool holds_image_bytes(std::string_view text) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte == 0x0C || byte == 0x0E || byte == 0x0F || byte == 0x10 || byte == 0x8E || byte == 0x8F ||
            byte == 0x90)
            return true;
    }
    return false;
}

// Groups open and close in order, and the statement has its argument opener and ends with its closer.
bool well_formed(std::string_view image) {
    long groups = 0;
    for (char c : image) {
        if (c == '\x0E')
            ++groups;
        else if (c == '\x0F' && --groups < 0)
            return false;
        else if (c == '\r' || c == '\n' || c == '\0')
            return false;
    }
    return groups == 0 && !image.empty() && image.back() == '\x90' &&
           image.find('\x8F') != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view source(reinterpret_cast<const char*>(data), size);
    auto line = rova::compiler::compile_line(source);
    if (line.image) {
        if (line.result != rova::compiler::CompileResult::Compiled ||
            line.image->size() > rova::compiler::kMaxLineLength)
            __builtin_trap();
        // Quoted text is kept byte for byte, so only a source without image bytes promises a clean image.
        if (!holds_image_bytes(source) && !well_formed(*line.image)) __builtin_trap();
    }
    for (const auto& warning : rova::compiler::find_warnings(source)) {
        if (rova::compiler::describe(warning).empty()) __builtin_trap();
    }
    // Every accepted line number takes at least two bytes of the text.
    if (auto map = rova::line_map::parse(source); map && map->lines.size() * 2 > source.size())
        __builtin_trap();
    return 0;
}
