// `disk.dialogbox…`: the folder, open and save dialogs. They are modal and let the message loop run,
// so other events may run before the statement ends.
#include "domains/disk/disk_parts.h"
#include "script/args.h"

namespace rova::disk_words {

namespace {

TextResult dialog_folder(Engine&);
TextResult dialog_open(Engine&);
TextResult dialog_save(Engine&);
TextResult dialog_save_getfilter(Engine&);

// `disk.dialogbox.<word>[.<word>]`
constexpr DiskWord kDialogWords[] = {
    {"folder", "", "", dialog_folder},
    {"open", "", "", dialog_open},
    {"save", "", "", dialog_save},
    {"save", "getfilter", "", dialog_save_getfilter},
};

// The filter pairs of the array named by argument n (description, pattern, description ...); an array
// of fewer than two elements keeps the dialog's filter as it was.
void take_filters(Engine& engine, int n, DiskState::Filters& filters) {
    const Variable& array = engine.variables.at(engine.variables.find_or_create(engine.argument(n)));
    if (array.count() < 2) return;
    filters.clear();
    for (std::int32_t i = 0; i + 1 < array.count(); i += 2)
        filters.emplace_back(array.elements[static_cast<std::size_t>(i)],
                             array.elements[static_cast<std::size_t>(i + 1)]);
}

// Argument n as a folder the system knows; empty stays empty (the dialog's own choice).
std::string folder_argument(const Engine& engine, int n) {
    return engine.argument(n).empty() ? std::string() : system_path(engine, engine.argument(n));
}

TextResult dialog_folder(Engine& engine) {
    FileDialogRequest request;
    request.kind = FileDialogKind::Folder;
    request.title = engine.argument(2);
    request.folder = folder_argument(engine, 4);
    request.include_files = truth_arg(engine, 5);
    const std::optional<FileDialogAnswer> answer = engine.desktop().file_dialog(request);
    if (!answer) return std::nullopt;
    return answer->paths.front();
}

// The open and save dialogs' shared arguments: title, folder, filters (each dialog remembers its own),
// default extension and file name.
FileDialogRequest file_request(Engine& engine, FileDialogKind kind, DiskState::Filters& remembered_filters) {
    FileDialogRequest request;
    request.kind = kind;
    request.title = engine.argument(1);
    request.folder = folder_argument(engine, 2);
    take_filters(engine, 3, remembered_filters);
    request.filters = remembered_filters;
    request.default_extension = engine.argument(4);
    request.file_name = engine.argument(5);
    return request;
}

TextResult dialog_open(Engine& engine) {
    FileDialogRequest request = file_request(engine, FileDialogKind::Open, engine.disk.open_filters);
    request.multiple = truth_arg(engine, 6);
    const std::optional<FileDialogAnswer> answer = engine.desktop().file_dialog(request);
    if (!answer) return std::nullopt;
    std::string chosen;
    for (const std::string& path : answer->paths) {
        if (!chosen.empty()) chosen += "^^";
        chosen += path;
    }
    return chosen;
}

TextResult dialog_save(Engine& engine) {
    const FileDialogRequest request = file_request(engine, FileDialogKind::Save, engine.disk.save_filters);
    const std::optional<FileDialogAnswer> answer = engine.desktop().file_dialog(request);
    if (!answer) return std::nullopt;
    engine.disk.last_filter_index = answer->filter_index;
    return answer->paths.front();
}

TextResult dialog_save_getfilter(Engine& engine) {
    return number_text(engine.disk.last_filter_index);
}

} // namespace

TextResult dialog_group(Engine& engine) {
    return run_disk_word(engine, kDialogWords);
}

} // namespace rova::disk_words
