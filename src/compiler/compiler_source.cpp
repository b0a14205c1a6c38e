// Compiles a whole source text, line by line, into a complemented script image.
#include "compiler/compiler.h"

namespace rova::compiler {

CompiledSource compile_source(std::string_view source) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (source.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        source.remove_prefix(kByteOrderMark.size());

    CompiledSource compiled;
    compiled.image.reserve(source.size() + source.size() / 4);
    std::size_t line_number = 0;
    std::size_t position = 0;
    while (position < source.size()) {
        std::size_t end = source.find_first_of("\r\n", position);
        if (end == std::string_view::npos) end = source.size();
        ++line_number;
        CompiledLine line = compile_line(source.substr(position, end - position));
        if (line.result != CompileResult::Compiled) {
            compiled.errors.push_back({line_number, line.result});
        } else if (line.image) {
            compiled.image += *line.image;
            compiled.image += "\r\n";
            ++compiled.image_lines;
        }
        position = end;
        if (position < source.size()) position += source.substr(position, 2) == "\r\n" ? 2 : 1;
    }
    complement(compiled.image);
    return compiled;
}

} // namespace rova::compiler
