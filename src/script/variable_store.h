// The engine-wide variable store: named arrays of texts, found by exact name, in creation order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/decimal_text.h"
#include "base/text_copy.h"
#include "script/element_list.h"
#include "script/expressions.h"
#include "script/script_image.h"

namespace rova {

struct Variable {
    std::string name;
    // elements[0] always exists; its size is last + 1, except for an emptied array (last == -1),
    // which keeps one empty element 0.
    ElementList elements;
    std::int32_t last = 0;

    std::int32_t count() const { return last + 1; }
};

// Where a site of the image found its variable last: the index (-1: there was none of that name), and
// the store's layout then. While no variable has been created or removed since, the index still holds.
struct VariableHint {
    int index = -1;
    std::uint64_t layout = 0; // never the store's
};

class VariableStore {
  public:
    int count() const { return static_cast<int>(m_variables.size()); }
    // Variable index of the exact name, or -1.
    int find(std::string_view name) const;
    // Variable index of the exact name; a missing name is appended with element 0 = "".
    int find_or_create(std::string_view name);
    // The same lookups through what a site remembered in `hint`, which must always be asked for the
    // same name: within the same layout it holds as it is; after a change the index is checked by its
    // name (or looked up again) and remembered with the new layout.
    int find(std::string_view name, VariableHint& hint) const {
        if (hint.layout == m_layout) return hint.index;
        if (!names(hint.index, name)) hint.index = find(name);
        hint.layout = m_layout;
        return hint.index;
    }
    int find_or_create(std::string_view name, VariableHint& hint) {
        if (hint.layout == m_layout && hint.index >= 0) return hint.index;
        if (!names(hint.index, name)) hint.index = find_or_create(name);
        hint.layout = m_layout;
        return hint.index;
    }
    Variable& at(int index) { return m_variables[static_cast<std::size_t>(index)]; }
    const Variable& at(int index) const { return m_variables[static_cast<std::size_t>(index)]; }

    // Stores a copy of value as element `element` (>= 0), appending empty gap elements as needed.
    void store_element(int index, std::int32_t element, std::string_view value) {
        Variable& variable = at(index);
        // Most stores rewrite an element that is there.
        if (element <= variable.last) {
            variable.elements[static_cast<std::size_t>(element)].assign(value);
            return;
        }
        store_new_element(variable, element, value);
    }
    // Stores the decimal text of value as element 0, as store_element would store it.
    void store_number(int index, std::int32_t value) {
        Variable& variable = at(index);
        if (variable.last < 0) variable.last = 0;
        ElementText& element = variable.elements[0];
        element.set_written(integer_to_chars(value, element.writable(kLongestNumber)));
    }
    // Stores a number's decimal text (at most 11 bytes, not pointing into the variable) as element 0.
    void store_number_text(int index, std::string_view text) {
        Variable& variable = at(index);
        if (variable.last < 0) variable.last = 0;
        ElementText& element = variable.elements[0];
        char* const out = element.writable(kLongestNumber);
        copy_bytes(out, text.data(), text.size());
        element.set_written(text.size());
    }
    // Stores the digits of a plain decimal text (is_plain_decimal) plus amount as element 0, as
    // store_number stores their sum, which must be an int32. digits must not point into the variable.
    void store_plain_sum(int index, std::string_view digits, std::uint32_t amount) {
        Variable& variable = at(index);
        if (variable.last < 0) variable.last = 0;
        ElementText& element = variable.elements[0];
        char* const out = element.writable(kLongestNumber);
        copy_bytes(out, digits.data(), digits.size());
        element.set_written(add_to_plain_decimal(out, digits.size(), amount));
    }
    // Stores the pieces of text cut at separator as elements first, first + 1 ... (first <= count()),
    // keeping the text whole: the elements are views into it until written.
    void store_pieces(int index, std::int32_t first, std::string&& text, char separator);
    // Replaces the whole array by the pieces of value split at "^^"; an empty value empties it.
    void store_whole_array(int index, std::string_view value);
    // Appends all elements joined by "^^" to out; false for an emptied array.
    bool join_elements(int index, std::string& out) const;

    // Removes a variable; every later variable moves down by one index.
    void remove(int index);
    void clear();

  private:
    static constexpr std::size_t kLongestNumber = 11; // "-2147483648"
    bool names(int index, std::string_view name) const {
        return index >= 0 && index < count() &&
               same_bytes(m_variables[static_cast<std::size_t>(index)].name, name);
    }
    void store_new_element(Variable& variable, std::int32_t element, std::string_view value);

    std::vector<Variable> m_variables;
    std::unordered_map<std::string, int, TransparentHash, std::equal_to<>> m_index_by_name;
    // Counts the creations and removals, so that a remembered index knows when it may have moved.
    std::uint64_t m_layout = 1;
};

} // namespace rova
