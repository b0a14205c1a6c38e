// Compiles a whole source text, line by line, into a complemented script image.
#include "compiler/compiler.h"

#include "compiler/compiler_internal.h"

namespace rova::compiler {

CompiledSource compile_source(std::string_view source) {
    CompiledSource compiled;
    // The extra quarter leaves room for the group bytes and line ends that compiling adds, so
    // appending rarely reallocates.
    compiled.image.reserve(source.size() + source.size() / 4);
    detail::for_each_source_line(source, [&](std::size_t line_number, std::string_view text) {
        CompiledLine line = compile_line(text);
        // A failing line only records its error and the walk goes on, so every bad line is
        // reported in one pass.
        if (line.result != CompileResult::Compiled) {
            compiled.errors.push_back({line_number, line.result});
        } else if (line.image) {
            compiled.image += *line.image;
            compiled.image += "\r\n";
            ++compiled.image_lines;
            compiled.source_lines.push_back(static_cast<std::uint32_t>(line_number));
        }
    });
    // Complemented once, after every line is appended.
    complement(compiled.image);
    return compiled;
}

} // namespace rova::compiler
