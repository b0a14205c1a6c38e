// What the `system` commands need from the desktop: message boxes, the clipboard, the message loop and
// the system sound. The Engine holds one by pointer; the windowed program plugs in its own, programs and
// tests without a display use HeadlessDesktop.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "picture/surface.h"

namespace rova {

enum class DialogButtons { Ok, OkCancel, RetryCancel, YesNo, YesNoCancel, AbortRetryIgnore };
enum class DialogIcon { None, Exclamation, Question, Information, Stop };
enum class DialogModality { Application, System, Task };

// The button numbers a dialog answers with; Failed when the box could not be shown.
enum class DialogAnswer : int {
    Failed = 0,
    Ok = 1,
    Cancel = 2,
    Abort = 3,
    Retry = 4,
    Ignore = 5,
    Yes = 6,
    No = 7
};

struct DialogRequest {
    std::string caption;
    std::string text;
    DialogButtons buttons = DialogButtons::Ok;
    int default_button = 1; // 1..4; a number past the last button means the first
    DialogIcon icon = DialogIcon::None;
    int owner_window = -1; // window index of the owner, -1 for none
    DialogModality modality = DialogModality::Application;
    bool foreground = false;
    bool topmost = false;
    bool right_to_left = false;
};

// The buttons of a box, in the order they are shown (at most three).
struct ButtonRow {
    DialogAnswer buttons[3] = {DialogAnswer::Ok, DialogAnswer::Failed, DialogAnswer::Failed};
    int count = 1;
};
ButtonRow buttons_of(DialogButtons buttons);

// The answer a box gives when its default button is taken.
DialogAnswer default_answer(const DialogRequest& request);

enum class FileDialogKind { Folder, Open, Save };

// A folder, open or save dialog as a script asks for it.
struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    std::string title;
    std::string folder;    // shown first; bytes as the script gave them
    std::string file_name; // open and save: the name shown first
    std::string default_extension;
    std::vector<std::pair<std::string, std::string>> filters; // description and pattern (`*.txt`)
    bool multiple = false;                                    // open: several files may be chosen
    bool include_files = false;                               // folder: files are shown too
};

struct FileDialogAnswer {
    std::vector<std::string> paths;
    int filter_index = 0; // the filter chosen, 1 for the first; 0 without filters
};

// The answer of a dialog nobody can see: it is accepted as it first shows. A folder dialog gives its
// folder; an open dialog the file it names, when that file exists; a save dialog the name it shows,
// with the default extension when the name has none. Without a folder or a name it is cancelled.
std::optional<FileDialogAnswer> default_file_dialog_answer(const FileDialogRequest& request);

class Desktop {
  public:
    virtual ~Desktop() = default;

    // A modal box with an OK button and the information icon, top-most and in the foreground; the text
    // already has its line breaks. Returns when the box is closed.
    virtual void message_box(std::string_view text) = 0;
    // A modal box as requested; the button pressed, or Failed when no box could be shown.
    virtual DialogAnswer dialog(const DialogRequest& request) = 0;

    // The clipboard. Text is bytes as the script holds them; no text on the clipboard gives nothing.
    virtual void clear_clipboard() = 0;
    virtual bool clipboard_has_text() = 0;
    virtual bool clipboard_has_image() = 0;
    virtual std::optional<std::string> clipboard_text() = 0;
    virtual void set_clipboard_text(std::string_view text) = 0;
    // The clipboard's picture copied into the surface, which takes its size at 24 bits; false (the
    // surface unchanged) when there is none or it is beyond the surface limit.
    virtual bool clipboard_image(Surface& into) {
        (void)into;
        return false;
    }
    // The clipboard receives a copy of the surface's picture.
    virtual void set_clipboard_image(Surface& from) { (void)from; }

    // Lets the message loop handle what is pending and returns (events may run re-entrantly).
    virtual void process_events() = 0;
    // The default system sound.
    virtual void beep() = 0;
    // Bits per pixel of the display; 0 when unknown.
    virtual int colour_depth() = 0;
    // A modal folder, open or save dialog; nullopt when cancelled. Without a display: the default answer.
    virtual std::optional<FileDialogAnswer> file_dialog(const FileDialogRequest& request) {
        return default_file_dialog_answer(request);
    }
};

} // namespace rova
