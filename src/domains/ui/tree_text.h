// The tree view's text files: one item per line, its depth given by leading tab characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/tree_view.h"

namespace rova::tree_text {

enum class ReadProblem { None, LevelJump };

struct ReadResult {
    ReadProblem problem = ReadProblem::None;
    int line = 0; // the first line with a problem, counted from 1
    std::vector<platform::TreeLine> lines;
};

// Reads a whole file's bytes. Lines end with LF or CR LF (an empty line is an empty top-level
// item, so every item written reads back). The first item must
// be at depth 0 and no item may be more than one level deeper than the one before it.
ReadResult read(std::string_view bytes);

// One line per item, LF after each. Carriage returns, line feeds and leading tabs of a text would
// change the tree when read back: they are written as blanks.
std::string write(const std::vector<platform::TreeLine>& lines);

} // namespace rova::tree_text
