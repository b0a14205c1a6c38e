// The parts of the `disk` domain: one table of words per group, and the helpers the groups share.
#pragma once

#include <string>
#include <string_view>

#include "domains/domain_handlers.h"
#include "services/system_path.h"

namespace rova::disk_words {

// A word of a group, by keyword fields 3 to 5 (empty: the field is empty).
struct DiskWord {
    std::string_view third;
    std::string_view fourth;
    std::string_view fifth;
    TextResult (*handler)(Engine&);
};

TextResult file_group(Engine& engine);
TextResult folder_group(Engine& engine);
TextResult drive_group(Engine& engine);
TextResult dialog_group(Engine& engine);

// Runs the word of the table that keyword fields 3 to 5 name; others go to the script's functions.
TextResult run_disk_word(Engine& engine, std::span<const DiskWord> words);

// Stores the names of the entries the pattern argument (a folder and a pattern with `*` and `?`)
// matches, folders or files, as elements 0, 1 ... of the array named by argument 2.
enum class ListKind { Files, Folders };
void list_matching(Engine& engine, ListKind kind);

} // namespace rova::disk_words
