// Variable store: a vector in creation order plus a name index, so lookups are not linear scans.
#include "script/variable_store.h"
#include "base/text_copy.h"

#include "base/text.h"

namespace rova {

// Looks the name up directly with the string_view, which the transparent hash and std::equal_to<>
// allow, so no std::string is built; -1 when the name is absent.
int VariableStore::find(std::string_view name) const {
    auto found = m_index_by_name.find(name);
    return found == m_index_by_name.end() ? -1 : found->second;
}

// A new variable takes the next index at the end of the vector, and the index map keeps its own
// copy of the name. Bumping m_layout makes every VariableHint remembered before this check its
// index again by name.
int VariableStore::find_or_create(std::string_view name) {
    int index = find(name);
    if (index >= 0) return index;
    index = count();
    Variable variable;
    variable.name = std::string(name);
    m_variables.push_back(std::move(variable));
    m_index_by_name.emplace(std::string(name), index);
    ++m_layout;
    return index;
}

// Called when the element lies past `last`. The list only grows; slots kept from an earlier,
// longer array may still hold old text. So every gap slot is cleared. Example: last 0, storing
// element 3 makes the size 4, clears elements 1 and 2, and sets last to 3.
void VariableStore::store_new_element(Variable& variable, std::int32_t element, std::string_view value) {
    auto wanted = static_cast<std::size_t>(element) + 1;
    if (variable.elements.size() < wanted) variable.elements.resize(wanted);
    if (element > variable.last) {
        // Gap elements between the old end and the new element are empty.
        for (std::int32_t i = variable.last + 1; i < element; ++i)
            variable.elements[static_cast<std::size_t>(i)].clear();
        variable.last = element;
    }
    variable.elements[static_cast<std::size_t>(element)].assign(value);
}

// `last` rises to cover the final piece but never falls, so elements past the pieces stay as they
// were. Example: first 2 with 3 pieces gives a last of at least 4.
void VariableStore::store_pieces(int index, std::int32_t first, std::string&& text, char separator) {
    Variable& variable = at(index);
    const std::size_t pieces =
        variable.elements.store_pieces(static_cast<std::size_t>(first), std::move(text), separator);
    const auto last = static_cast<std::int32_t>(static_cast<std::size_t>(first) + pieces - 1);
    if (last > variable.last) variable.last = last;
}

// An empty value keeps one cleared element with last -1, the emptied state. Otherwise existing
// slots are reused, new ones are appended as needed, and the resize drops any left over. A leading
// separator gives an empty element 0. A trailing separator adds no empty piece, because the loop
// stops once start reaches the end.
void VariableStore::store_whole_array(int index, std::string_view value) {
    Variable& variable = at(index);
    if (value.empty()) {
        variable.elements.resize(1);
        variable.elements[0].clear();
        variable.last = -1;
        return;
    }
    std::size_t pieces = 0;
    std::size_t start = 0;
    while (start < value.size()) {
        std::size_t end = value.find(kArraySeparator, start);
        std::size_t piece_end = end == std::string_view::npos ? value.size() : end;
        if (variable.elements.size() <= pieces) variable.elements.emplace_back();
        variable.elements[pieces++].assign(value.substr(start, piece_end - start));
        if (end == std::string_view::npos) break;
        start = end + kArraySeparator.size();
    }
    variable.elements.resize(pieces);
    variable.last = static_cast<std::int32_t>(pieces) - 1;
}

// Appends without clearing `out`, so callers that want only the joined text clear it first.
bool VariableStore::join_elements(int index, std::string& out) const {
    const Variable& variable = at(index);
    if (variable.last < 0) return false;
    for (std::int32_t i = 0; i <= variable.last; ++i) {
        if (i > 0) out.append(kArraySeparator);
        out.append(variable.elements[static_cast<std::size_t>(i)]);
    }
    return true;
}

// Every variable after `index` moves down one slot. Each of their map entries is rewritten, and
// the layout bump sends remembered hints back to a name check.
void VariableStore::remove(int index) {
    m_index_by_name.erase(m_variables[static_cast<std::size_t>(index)].name);
    m_variables.erase(m_variables.begin() + index);
    ++m_layout;
    for (int i = index; i < count(); ++i)
        m_index_by_name[m_variables[static_cast<std::size_t>(i)].name] = i;
}

// The layout bump makes every remembered hint look its name up again.
void VariableStore::clear() {
    m_variables.clear();
    m_index_by_name.clear();
    ++m_layout;
}

} // namespace rova
