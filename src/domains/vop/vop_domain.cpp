// The script-visible `vop` domain: compiles source lines held in arrays, builds, rebuilds and extracts
// packages, and reads and writes the current header fields.
#include "compiler/compiler.h"
#include "domains/domain_handlers.h"
#include "package/package_vop.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "services/script_path.h"

namespace rova {

namespace {

TextResult vop_rebuild(Engine&);
TextResult vop_create(Engine&);
TextResult vop_extract(Engine&);
TextResult vop_extracted_familyid(Engine&);
TextResult vop_header_get(Engine&);
TextResult vop_currentheader_get(Engine&);
TextResult vop_currentheader_set(Engine&);
TextResult vop_code_compile(Engine&);

struct VopWord {
    std::string_view second;
    std::string_view third; // empty: the statement has no third word to check
    TextResult (*handler)(Engine&);
};

// `vop.<word>` and `vop.<word>.<word>`
constexpr VopWord kWords[] = {
    {"rebuild", "", vop_rebuild},
    {"create", "", vop_create},
    {"extract", "", vop_extract},
    {"extracted", "familyid", vop_extracted_familyid},
    {"header", "get", vop_header_get},
    {"currentheader", "get", vop_currentheader_get},
    {"currentheader", "set", vop_currentheader_set},
    {"code", "compile", vop_code_compile},
};

TextResult vop_rebuild(Engine& engine) {
    return number_text(package::rebuild_package(engine.package, engine.package.package_path).code);
}

// Side effects: builds a package; the current header fields are the same afterwards.
TextResult vop_create(Engine& engine) {
    package::CreateRequest request{.folder = path_from_script(engine.argument(1)),
                                   .package = path_from_script(engine.argument(2)),
                                   .filter = std::string(engine.argument(3)),
                                   .object_id = std::string(engine.argument(4)),
                                   .parent_id = std::string(engine.argument(5)),
                                   .short_text = std::string(engine.argument(6)),
                                   .long_text = std::string(engine.argument(7)),
                                   .family_id = std::string(engine.argument(8)),
                                   .include_sources = engine.argument(9) == "1"};
    return number_text(package::create_package(engine.package, request).code);
}

TextResult vop_extract(Engine& engine) {
    package::ExtractOutcome outcome =
        package::extract_other_package(engine.package, path_from_script(engine.argument(1)),
                                       path_from_script(engine.argument(2)), engine.argument(3));
    return number_text(outcome.result());
}

TextResult vop_extracted_familyid(Engine& engine) {
    return engine.package.last_read_family_id;
}

TextResult vop_header_get(Engine& engine) {
    return package::read_package_header(path_from_script(engine.argument(1)));
}

TextResult vop_currentheader_get(Engine& engine) {
    return package::current_header_text(engine.package);
}

TextResult vop_currentheader_set(Engine& engine) {
    package::set_current_header(engine.package, engine.argument(1), engine.argument(2), engine.argument(3),
                                engine.argument(4), engine.argument(5));
    return std::nullopt;
}

// Replaces one element of an array variable by its compiled image line. A missing variable or element
// gives 2; a line that does not compile, or holds nothing to compile, leaves the element as it was.
TextResult vop_code_compile(Engine& engine) {
    const int no_variable = compiler::code_of(compiler::CompileResult::NoVariable);
    int index = engine.variables.find(engine.argument(1));
    if (index < 0) return number_text(no_variable);
    std::int32_t element = int_arg(engine, 2, 0);
    const Variable& variable = engine.variables.at(index);
    if (element < 0 || element > variable.last) return number_text(no_variable);
    compiler::CompiledLine line =
        compiler::compile_line(variable.elements[static_cast<std::size_t>(element)]);
    if (line.result == compiler::CompileResult::Compiled && line.image)
        engine.variables.store_element(index, element, *line.image);
    return number_text(compiler::code_of(line.result));
}

} // namespace

TextResult vop_domain(Engine& engine) {
    for (const VopWord& word : kWords) {
        if (word.second == engine.keyword(2) && (word.third.empty() || word.third == engine.keyword(3)))
            return word.handler(engine);
    }
    return unknown_command(engine);
}

std::vector<std::string_view> vop_words() {
    std::vector<std::string_view> words;
    for (const VopWord& entry : kWords) {
        if (words.empty() || words.back() != entry.second) words.push_back(entry.second);
    }
    return words;
}

} // namespace rova
