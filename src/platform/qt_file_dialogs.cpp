// Folder, open and save dialogs: Qt's own file dialog (not the desktop's), so the same dialog shows
// everywhere. Without a display they give their default answer.
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStringList>

#include "platform/qt_desktop.h"
#include "platform/qt_text.h"

namespace rova::platform {

namespace {

// Names go to Qt and come back in the system's own encoding, so a name the dialog lists opens again.
QString path_text(const std::string& path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}
std::string path_bytes(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QStringList name_filters(const FileDialogRequest& request) {
    QStringList filters;
    for (const auto& [description, pattern] : request.filters)
        filters << shown_text(description) + " (" + shown_text(pattern).replace(';', ' ') + ")";
    return filters;
}

} // namespace

std::optional<FileDialogAnswer> QtDesktop::file_dialog(const FileDialogRequest& request) {
    // With no display the dialog is never built and the request's default answer comes back at
    // once.
    if (m_headless) return default_file_dialog_answer(request);
    QFileDialog dialog(nullptr, shown_text(request.title), path_text(request.folder));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The dialog stays above other windows, forms that stay on top among them.
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    switch (request.kind) {
    case FileDialogKind::Folder:
        // With include_files the folder dialog also lists files and accepts any name, a file's
        // included.
        dialog.setFileMode(request.include_files ? QFileDialog::AnyFile : QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, !request.include_files);
        break;
    case FileDialogKind::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        // ReadOnly keeps the dialog from creating, renaming or deleting entries.
        dialog.setOption(QFileDialog::ReadOnly, true);
        break;
    case FileDialogKind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        break;
    }
    if (!request.filters.empty()) dialog.setNameFilters(name_filters(request));
    if (!request.default_extension.empty()) dialog.setDefaultSuffix(shown_text(request.default_extension));
    if (!request.file_name.empty()) dialog.selectFile(path_text(request.file_name));
    // Cancel or close gives no answer.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;

    FileDialogAnswer answer;
    for (const QString& file : dialog.selectedFiles())
        answer.paths.push_back(path_bytes(file));
    // An accepted dialog with nothing selected also gives no answer.
    if (answer.paths.empty()) return std::nullopt;
    const int filter = static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter()));
    // The index counts from 1 and is 0 when there were no filters. With filters "Text" and "All",
    // picking "All" gives indexOf 1, so filter_index 2. A selected filter not in the list counts
    // as the first.
    answer.filter_index = request.filters.empty() ? 0 : (filter < 0 ? 1 : filter + 1);
    return answer;
}

} // namespace rova::platform
