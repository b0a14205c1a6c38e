// Reading and assigning through variable references, with indexes and dynamic names.
#include "script/variables.h"
#include "base/text_copy.h"

#include "base/messages.h"
#include "script/expressions.h"
#include "script/interpreter.h"

namespace rova {

namespace {

// The fallback that marks an index text that does not evaluate on reads.
constexpr std::int32_t kBadReadIndex = -100;
// Marks `name[]`, a read of the whole array.
constexpr std::int32_t kWholeArray = -1;

// An index is taken only when the reference ends in ']' and holds a '['. It runs from after the
// first '[' to before the final ']', so "a[2]" gives "2" and "a[]" gives the whole array.
bool read_reference(Runtime& engine, std::string_view reference, std::string& out, int depth) {
    std::int32_t element = 0;
    std::string_view name = reference;
    if (!reference.empty() && reference.back() == ']') {
        std::size_t bracket = reference.find('[');
        if (bracket != std::string_view::npos) {
            std::string_view index_text = reference.substr(bracket + 1, reference.size() - bracket - 2);
            // A negative index other than the two markers reaches the final return and reads as no
            // value, with no message.
            if (index_text.empty()) {
                element = kWholeArray;
            } else {
                element = evaluate_integer(index_text, kBadReadIndex);
                if (element == kBadReadIndex) {
                    report_script_error(engine, msg::kInvalidIndex);
                    return false;
                }
            }
            name = reference.substr(0, bracket);
        }
    }

    std::string dynamic_name;
    // A leading '_' makes the rest a reference whose value is the name. Recursion stops at
    // kDynamicNameDepth. Any failure, including a missing variable, is reported as a bad dynamic
    // name. The index is parsed first, so "_p[3]" reads element 3 of the variable named by p.
    if (!name.empty() && name[0] == '_') {
        if (depth >= limits::kDynamicNameDepth ||
            !read_reference(engine, name.substr(1), dynamic_name, depth + 1)) {
            report_script_error(engine, msg::kInvalidDynamicName);
            return false;
        }
        name = dynamic_name;
    }

    int index = engine.variables.find(name);
    // A missing variable is no value, with no message.
    if (index < 0) return false;
    const Variable& variable = engine.variables.at(index);
    if (element >= 0) {
        // An element past `last` reads as empty text, which still counts as a value.
        if (element <= variable.last)
            overwrite(out, variable.elements[static_cast<std::size_t>(element)]);
        else
            out.clear();
        return true;
    }
    if (element == kWholeArray) {
        out.clear();
        return engine.variables.join_elements(index, out);
    }
    return false;
}

} // namespace

// Starts the dynamic-name recursion at depth 0.
bool read_variable(Runtime& engine, std::string_view reference, std::string& out) {
    return read_reference(engine, reference, out, 0);
}

// The reference is cut to kVariableReferenceBytes first. Unlike reads, the index does not need a
// closing ']': the last byte is always dropped. Example: "list[4]" gives bracket 4 and index text
// "4". Any '[' directly followed by ']' stores the whole array.
int set_variable(Runtime& engine, std::string_view reference, std::string_view value) {
    if (reference.size() > limits::kVariableReferenceBytes)
        reference = reference.substr(0, limits::kVariableReferenceBytes);

    std::string_view name = reference;
    std::int32_t element = 0;
    bool whole = false;
    std::size_t bracket = reference.find('[');
    if (bracket != std::string_view::npos) {
        if (bracket + 1 < reference.size() && reference[bracket + 1] == ']') {
            whole = true;
        } else {
            // The index text runs from after '[' to the byte before the last one (the closing ']').
            std::size_t length = reference.size() - bracket - 1;
            std::string_view index_text = reference.substr(bracket + 1, length == 0 ? 0 : length - 1);
            element = evaluate_integer(index_text, -1);
            // Writes accept only 0 to kMaxElementIndex; anything else, including text that does
            // not evaluate, is reported.
            if (element < 0 || element > limits::kMaxElementIndex) {
                report_script_error(engine, msg::kInvalidIndex);
                return -1;
            }
        }
        name = reference.substr(0, bracket);
    }

    std::string dynamic_name;
    if (!name.empty() && name[0] == '_') {
        // The dynamic name is read through read_variable, so the name variable may itself be
        // dynamic or indexed.
        if (!read_variable(engine, name.substr(1), dynamic_name)) {
            report_script_error(engine, msg::kInvalidDynamicName);
            return -1;
        }
        name = dynamic_name;
    }

    // The target is created when missing, so a store always lands in a variable.
    int index = engine.variables.find_or_create(name);
    if (whole)
        engine.variables.store_whole_array(index, value);
    else
        engine.variables.store_element(index, element, value);
    return index;
}

} // namespace rova
