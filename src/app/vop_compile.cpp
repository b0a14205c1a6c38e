// `vop compile SOURCE.z [-o IMAGE] [--strict]`: compiles a source file into a complemented script image,
// with its line map beside it (IMAGE.map), and warns about lines that compile but look wrong.
#include "app/vop_commands.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "base/line_map_format.h"
#include "compiler/compiler.h"
#include "compiler/warnings.h"

namespace rova::vop {

namespace {

constexpr std::string_view kDefaultImageName = "identity.zexe";

struct CompileArguments {
    std::filesystem::path source;
    std::filesystem::path image;
    bool strict = false; // warnings are errors: no image is written
};

constexpr std::string_view kUsage = "(usage: vop compile SOURCE.z [-o IMAGE] [--strict])";

std::optional<CompileArguments> parse_arguments(std::span<const std::string_view> args,
                                                std::string& problem) {
    CompileArguments parsed;
    bool have_source = false;
    bool have_image = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-o") {
            if (i + 1 >= args.size() || have_image) {
                problem = "compile: -o needs one image path";
                return std::nullopt;
            }
            parsed.image = std::string(args[++i]);
            have_image = true;
        } else if (args[i] == "--strict") {
            parsed.strict = true;
        } else if (!have_source && !args[i].empty() && args[i][0] != '-') {
            parsed.source = std::string(args[i]);
            have_source = true;
        } else {
            problem = "compile: unexpected argument '" + std::string(args[i]) + "' " + std::string(kUsage);
            return std::nullopt;
        }
    }
    if (!have_source) {
        problem = "compile: no source file given " + std::string(kUsage);
        return std::nullopt;
    }
    if (!have_image) parsed.image = parsed.source.parent_path() / kDefaultImageName;
    return parsed;
}

std::optional<std::string> read_source(const std::filesystem::path& path, std::string& problem) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) {
        problem = "compile: cannot read '" + path.string() +
                  "': " + (std::filesystem::exists(path, error) ? "not a regular file" : "no such file");
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        problem = "compile: cannot open '" + path.string() + "'";
        return std::nullopt;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        problem = "compile: cannot read '" + path.string() + "'";
        return std::nullopt;
    }
    // Source is 8-bit text in any code page; a NUL byte only turns up in binary files.
    if (text.find('\0') != std::string::npos) {
        problem = "compile: '" + path.string() + "' is not a script source (it holds NUL bytes)";
        return std::nullopt;
    }
    return text;
}

// Writes beside the target first, so a failed write never leaves a half file under the final name.
bool write_file(const std::filesystem::path& path, const std::string& bytes, std::string& problem) {
    std::filesystem::path temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            problem = "compile: cannot write '" + path.string() + "'";
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        problem = "compile: cannot write '" + path.string() + "'";
        return false;
    }
    return true;
}

// The other parts of the object beside the image: the main image and the libraries merged after it.
compiler::ObjectNames names_beside(const std::filesystem::path& image) {
    constexpr std::string_view kParts[] = {"identity.zexe", "_identity.lib", "_identity2.lib"};
    compiler::ObjectNames names;
    for (std::string_view part : kParts) {
        const std::filesystem::path path = image.parent_path() / part;
        std::error_code error;
        if (path.filename() == image.filename() || !std::filesystem::is_regular_file(path, error)) continue;
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        compiler::add_image_names(bytes, names);
    }
    return names;
}

} // namespace

int compile_command(std::span<const std::string_view> args) {
    std::string problem;
    auto parsed = parse_arguments(args, problem);
    if (!parsed) return fail(problem);
    auto source = read_source(parsed->source, problem);
    if (!source) return fail(problem);

    compiler::CompiledSource compiled = compiler::compile_source(*source);
    const std::string name = parsed->source.string();
    for (const auto& error : compiled.errors) {
        std::string_view meaning = compiler::describe(error.result);
        std::fprintf(stderr, "%s:%zu: %.*s (code %d)\n", name.c_str(), error.line_number,
                     static_cast<int>(meaning.size()), meaning.data(), compiler::code_of(error.result));
    }
    if (!compiled.errors.empty()) return 1;
    const std::vector<compiler::LineWarning> warnings =
        compiler::find_warnings(*source, names_beside(parsed->image));
    for (const auto& warning : warnings) {
        std::fprintf(stderr, "%s:%zu: %s: %s\n", name.c_str(), warning.line_number,
                     parsed->strict ? "error" : "warning", compiler::describe(warning).c_str());
    }
    if (parsed->strict && !warnings.empty()) return 1;
    if (!write_file(parsed->image, compiled.image, problem)) return fail(problem);
    // The map goes second: a map beside an older image would name the wrong lines, and the engine
    // ignores a map whose line count differs from its image's.
    std::filesystem::path map = parsed->image;
    map += std::string(line_map::kFileSuffix);
    if (!write_file(map, line_map::format(name, compiled.source_lines), problem)) return fail(problem);
    return 0;
}

} // namespace rova::vop
