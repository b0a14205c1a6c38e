// `&name=s(...)` whose argument is put together from plain reads: a small sum goes straight into the
// variable, without a dispatch and without the value passing through a result text.
#pragma once

#include "script/runtime.h"

namespace rova {

enum class SumAssignment {
    Stored,      // the value is in the target variable; the fields are set as the split sets them
    FieldsTaken, // not a small sum: the fields are set as take_read_fields sets them, to be dispatched
    General,     // the line takes the general path; nothing was done
};

// For a line with ScriptImage::is_value_of_sum and a plain target: puts the argument together in the
// split buffer and, when it is a small sum, stores what `s` gives for it in the target, as the
// assignment after a dispatch would.
SumAssignment assign_small_sum(Runtime& engine, int line);

} // namespace rova
