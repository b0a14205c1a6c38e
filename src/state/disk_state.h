// What the `disk` commands keep between statements: the filters the open and save dialogs show and the
// filter chosen in the last accepted save dialog.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace rova {

struct DiskState {
    using Filters = std::vector<std::pair<std::string, std::string>>; // description, pattern
    Filters open_filters; // each dialog keeps its filter until a script gives another
    Filters save_filters;
    int last_filter_index = 0; // 1 for the first filter
};

} // namespace rova
