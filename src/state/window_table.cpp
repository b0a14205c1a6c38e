/*
 * Tears down the window table and turns a window name into the index of a filled slot.
 */
#include "state/window_table.h"

#include "script/expressions.h"

namespace rova {

WindowTable::~WindowTable() {
    for (int i = kWindowSlots - 1; i >= 0; --i) {
        slots[i].form.reset();
        slots[i].events.reset();
    }
}

int resolve_window_name(const WindowTable& table, std::string_view name) {
    if (name.empty()) return -1;
    if (name == "main") return table.exists(0) ? 0 : -1;
    const std::int32_t index = evaluate_integer(name, -1);
    // exists rejects negatives, indexes of 255 and above, and empty slots, so "300" gives -1.
    return table.exists(index) ? index : -1;
}

} // namespace rova
