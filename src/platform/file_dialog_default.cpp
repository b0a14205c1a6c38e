// What a folder, open or save dialog answers when nobody can see it.
#include "platform/desktop.h"
#include "platform/disk_files.h"

namespace rova {

namespace {

// A name starting with '/' is already absolute and ignores the folder; otherwise exactly one slash
// joins them, so "docs" + "a.txt" and "docs/" + "a.txt" both give "docs/a.txt".
std::string joined(const std::string& folder, const std::string& name) {
    if (folder.empty() || name.starts_with('/')) return name;
    return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

} // namespace

std::optional<FileDialogAnswer> default_file_dialog_answer(const FileDialogRequest& request) {
    FileDialogAnswer answer;
    switch (request.kind) {
    case FileDialogKind::Folder:
        // A folder dialog answers only with the request's own folder, and only when it exists as a
        // folder; otherwise there is no answer.
        if (request.folder.empty() || disk::path_facts(request.folder).kind != disk::EntryKind::Folder)
            return std::nullopt;
        answer.paths.push_back(request.folder);
        return answer;
    case FileDialogKind::Open: {
        if (request.file_name.empty()) return std::nullopt;
        std::string path = joined(request.folder, request.file_name);
        if (disk::path_facts(path).kind != disk::EntryKind::File) return std::nullopt; // it must exist
        answer.paths.push_back(std::move(path));
        answer.filter_index = request.filters.empty() ? 0 : 1;
        return answer;
    }
    case FileDialogKind::Save: {
        if (request.file_name.empty()) return std::nullopt;
        std::string path = joined(request.folder, request.file_name);
        const std::size_t slash = path.rfind('/');
        const std::size_t dot = path.rfind('.');
        // A dot counts as an extension only after the last slash: "dir.v2/report" gets the default
        // extension, "notes.txt" keeps its own. Unlike an open, the file need not exist.
        const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        if (!has_extension && !request.default_extension.empty()) path += "." + request.default_extension;
        answer.paths.push_back(std::move(path));
        answer.filter_index = request.filters.empty() ? 0 : 1;
        return answer;
    }
    }
    // Reached only for a kind outside the three cases above.
    return std::nullopt;
}

} // namespace rova
