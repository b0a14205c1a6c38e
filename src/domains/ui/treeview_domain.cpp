// The `treeview` domain: each script window's tree view, its items, settings, level styles and files.
#include <array>

#include "base/messages.h"
#include "domains/domain_handlers.h"
#include "domains/ui/control_words.h"
#include "domains/ui/controls.h"
#include "domains/ui/tree_text.h"
#include "domains/ui/windows.h"
#include "platform/disk_files.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "services/system_path.h"

namespace rova {

namespace {

using platform::TreeView;

// Every handler takes the engine, the window's tree view and the window number; of those declared
// here, only the three multistyle handlers use the number.
TextResult pos(Engine&, TreeView&, int);
TextResult loadfromfile(Engine&, TreeView&, int);
TextResult savetofile(Engine&, TreeView&, int);
TextResult autoexpand(Engine&, TreeView&, int);
TextResult readonly(Engine&, TreeView&, int);
TextResult hideselection(Engine&, TreeView&, int);
TextResult hottrack(Engine&, TreeView&, int);
TextResult showbuttons(Engine&, TreeView&, int);
TextResult showlines(Engine&, TreeView&, int);
TextResult showroot(Engine&, TreeView&, int);
TextResult rowselect(Engine&, TreeView&, int);
TextResult rightclickselect(Engine&, TreeView&, int);
TextResult sorttype(Engine&, TreeView&, int);
TextResult cursor(Engine&, TreeView&, int);
TextResult changedelay(Engine&, TreeView&, int);
TextResult indent(Engine&, TreeView&, int);
TextResult fullcollapse(Engine&, TreeView&, int);
TextResult fullexpand(Engine&, TreeView&, int);
TextResult multistyle_enabled(Engine&, TreeView&, int);
TextResult multistyle_set(Engine&, TreeView&, int);
TextResult multistyle_setcolors(Engine&, TreeView&, int);
TextResult text_bold(Engine&, TreeView&, int);
TextResult item_new(Engine&, TreeView&, int);
TextResult item_newchild(Engine&, TreeView&, int);
TextResult item_delete(Engine&, TreeView&, int);
TextResult item_text_set(Engine&, TreeView&, int);
TextResult item_text_get(Engine&, TreeView&, int);

// `treeview.<w>.<third>.<fourth>.<fifth>`.
using TreeWord = control_words::Word<TreeView>;
// find picks the row from the third, fourth and fifth keywords. Rows that share a third keyword
// differ in the fourth, and for selecteditem text, in the fifth.
constexpr TreeWord kWords[] = {
    {"visible", "", "", control_words::visible<TreeView>},
    {"pos", "", "", pos},
    {"loadfromfile", "", "", loadfromfile},
    {"savetofile", "", "", savetofile},
    {"autoexpand", "", "", autoexpand},
    {"readonly", "", "", readonly},
    {"hideselection", "", "", hideselection},
    {"hottrack", "", "", hottrack},
    {"showbuttons", "", "", showbuttons},
    {"showlines", "", "", showlines},
    {"showroot", "", "", showroot},
    {"enabled", "", "", control_words::enabled<TreeView>},
    {"rowselect", "", "", rowselect},
    {"rightclickselect", "", "", rightclickselect},
    {"sorttype", "", "", sorttype},
    {"cursor", "", "", cursor},
    {"changedelay", "", "", changedelay},
    {"indent", "", "", indent},
    {"fullcollapse", "", "", fullcollapse},
    {"fullexpand", "", "", fullexpand},
    {"back", "border", "", control_words::back_border<TreeView>},
    {"back", "color", "", control_words::back_color<TreeView>},
    {"multistyle", "enabled", "", multistyle_enabled},
    {"multistyle", "set", "", multistyle_set},
    {"multistyle", "setcolors", "", multistyle_setcolors},
    {"text", "color", "", control_words::text_color<TreeView>},
    {"text", "size", "", control_words::text_size<TreeView>},
    {"text", "font", "", control_words::text_font<TreeView>},
    {"text", "bold", "", text_bold},
    {"selecteditem", "new", "", item_new},
    {"selecteditem", "newchild", "", item_newchild},
    {"selecteditem", "delete", "", item_delete},
    {"selecteditem", "text", "set", item_text_set},
    {"selecteditem", "text", "get", item_text_get},
};

// The cursor names scripts use and the cursor numbers they stand for.
struct CursorName {
    std::string_view name;
    platform::CursorNumber number;
};
// cursor compares names in table order by exact string equality, and the first match wins.
constexpr CursorName kCursors[] = {
    {"normal", 0},    {"hotspot", -21}, {"hourglass", -11}, {"help", -20},
    {"none", -1},     {"nodrop", -13},  {"sizewe", -9},     {"sizens", -7},
    {"sizenwse", -8}, {"sizenesw", -6}, {"edit", -4},       {"userdefined", 100},
};

// Each pass of read_whole_file grows the buffer by this many bytes and then trims it to what was
// actually read.
constexpr std::size_t kReadPiece = 1 << 16;

TextResult pos(Engine& engine, TreeView& tree, int) {
    tree.set_geometry(control_words::placed(engine, tree.geometry()));
    return std::nullopt;
}

// The whole of a regular file; false when it cannot be opened or read to its end.
bool read_whole_file(const std::string& path, std::string& out) {
    disk::FileReader reader;
    if (!reader.open(path)) return false;
    for (;;) {
        const std::size_t used = out.size();
        out.resize(used + kReadPiece);
        // A negative count means a read error and zero means the end. A 100000-byte file takes
        // passes of 65536 and 34464 bytes, then ends on 0.
        const std::int64_t got =
            reader.read({reinterpret_cast<std::uint8_t*>(out.data() + used), kReadPiece});
        // out may hold part of the file on failure; loadfromfile discards it, since its buffer is
        // local.
        if (got < 0) return false;
        out.resize(used + static_cast<std::size_t>(got));
        if (got == 0) return true;
    }
}

// The whole file is read and checked before the tree changes: a file that is missing, unreadable, a
// folder or no tree leaves every item as it was, so the object's next save cannot write a fragment
// over the person's file. Failures are no script error; the log names them.
TextResult loadfromfile(Engine& engine, TreeView& tree, int) {
    // The same resolved path is opened and named in the log lines.
    const std::string path = system_path(engine, engine.argument(1));
    std::string bytes;
    if (!read_whole_file(path, bytes)) {
        engine.host().show_author_line("treeview: " + path + " was not loaded: it cannot be read as a file");
        return std::nullopt;
    }
    tree_text::ReadResult read = tree_text::read(bytes);
    if (read.problem != tree_text::ReadProblem::None) {
        engine.host().show_author_line("treeview: " + path + " was not loaded: line " +
                                       std::to_string(read.line) +
                                       " is more than one level deeper than the line before");
        return std::nullopt;
    }
    // Only here does the tree change, with all of its lines replaced at once.
    tree.replace_lines(read.lines);
    return std::nullopt;
}

// A new file beside the target replaces it only once all of it is written: a failed save keeps the
// old file whole.
TextResult savetofile(Engine& engine, TreeView& tree, int) {
    const std::string path = system_path(engine, engine.argument(1));
    // write blanks line breaks and leading tabs in item texts, so no text can add lines or levels
    // to the file.
    const std::string bytes = tree_text::write(tree.lines());
    disk::ReplacingWriter writer;
    // || stops at the first failure, so commit runs only after open and write both succeed; any
    // failure gives one log line and no script error.
    if (!writer.open(path) || !writer.write(bytes) || !writer.commit())
        engine.host().show_author_line("treeview: " + path + " was not saved; the file stays as it was");
    return std::nullopt;
}

// Argument 1 read as a truth value is the on/off flag, and the setters down to rightclickselect
// follow the same pattern.
TextResult autoexpand(Engine& engine, TreeView& tree, int) {
    tree.set_auto_expand(truth_arg(engine, 1));
    return std::nullopt;
}

TextResult readonly(Engine& engine, TreeView& tree, int) {
    tree.set_read_only(truth_arg(engine, 1));
    return std::nullopt;
}

TextResult hideselection(Engine& engine, TreeView& tree, int) {
    tree.set_hide_selection(truth_arg(engine, 1));
    return std::nullopt;
}

TextResult hottrack(Engine& engine, TreeView& tree, int) {
    tree.set_hot_track(truth_arg(engine, 1));
    return std::nullopt;
}

TextResult showbuttons(Engine& engine, TreeView& tree, int) {
    tree.set_show_buttons(truth_arg(engine, 1));
    return std::nullopt;
}

TextResult showlines(Engine& engine, TreeView& tree, int) {
    tree.set_show_lines(truth_arg(engine, 1));
    return std::nullopt;
}

TextResult showroot(Engine& engine, TreeView& tree, int) {
    tree.set_show_root(truth_arg(engine, 1));
    return std::nullopt;
}

TextResult rowselect(Engine& engine, TreeView& tree, int) {
    tree.set_row_select(truth_arg(engine, 1));
    return std::nullopt;
}

TextResult rightclickselect(Engine& engine, TreeView& tree, int) {
    tree.set_right_click_select(truth_arg(engine, 1));
    return std::nullopt;
}

// Any word other than these four leaves the sort as it was.
TextResult sorttype(Engine& engine, TreeView& tree, int) {
    const std::string_view kind = engine.argument(1);
    if (kind == "none")
        tree.set_sort(platform::TreeSort::None);
    else if (kind == "data")
        tree.set_sort(platform::TreeSort::Data);
    else if (kind == "text")
        tree.set_sort(platform::TreeSort::Text);
    else if (kind == "both")
        tree.set_sort(platform::TreeSort::Both);
    return std::nullopt;
}

// A name not in the table leaves the cursor as it is.
TextResult cursor(Engine& engine, TreeView& tree, int) {
    // Argument 1 is compared with each name until the first match; when there is no match,
    // set_cursor is not called.
    for (const CursorName& entry : kCursors) {
        if (entry.name == engine.argument(1)) {
            tree.set_cursor(entry.number);
            break;
        }
    }
    return std::nullopt;
}

TextResult changedelay(Engine& engine, TreeView& tree, int) {
    // A missing argument gives the fallback of 0 passed to int_arg.
    tree.set_change_delay(int_arg(engine, 1, 0));
    return std::nullopt;
}

TextResult indent(Engine& engine, TreeView& tree, int) {
    tree.set_indent(int_arg(engine, 1, 0));
    return std::nullopt;
}

// Reads no arguments and acts on the whole tree.
TextResult fullcollapse(Engine&, TreeView& tree, int) {
    tree.collapse_all();
    return std::nullopt;
}

TextResult fullexpand(Engine&, TreeView& tree, int) {
    tree.expand_all();
    return std::nullopt;
}

TextResult multistyle_enabled(Engine& engine, TreeView& tree, int window) {
    const bool on = truth_arg(engine, 1);
    // The flag is kept in the window's control record as well as being applied to the view.
    engine.controls.windows[static_cast<std::size_t>(window)].multistyle = on;
    tree.set_multistyle(on);
    return std::nullopt;
}

// The level's entry, made with the table at the first use; none for a level outside the table.
platform::TreeLevelStyle* level_entry(Engine& engine, int window) {
    // The level comes from argument 1 with a fallback of 0; a level of -1 or kTreeLevelStyles
    // returns none, and the handler then changes nothing.
    const std::int32_t level = int_arg(engine, 1, 0);
    if (level < 0 || level >= platform::kTreeLevelStyles) return nullptr;
    WindowControls& controls = engine.controls.windows[static_cast<std::size_t>(window)];
    // The table is created on the first valid level and kept, so later calls see the values set
    // earlier.
    if (!controls.level_styles) controls.level_styles = std::make_unique<TreeLevelStyles>();
    return &(*controls.level_styles)[static_cast<std::size_t>(level)];
}

TextResult multistyle_set(Engine& engine, TreeView& tree, int window) {
    platform::TreeLevelStyle* style = level_entry(engine, window);
    if (style == nullptr) return std::nullopt;
    // Only the font fields are overwritten; colors from an earlier setcolors stay, and the whole
    // entry is sent to the view.
    style->font_name.assign(engine.argument(2));
    // The font size falls back to 10 when argument 3 gives none.
    style->font_size = int_arg(engine, 3, 10);
    style->bold = truth_arg(engine, 4);
    style->italic = truth_arg(engine, 5);
    style->underline = truth_arg(engine, 6);
    tree.set_level_style(int_arg(engine, 1, 0), *style);
    return std::nullopt;
}

TextResult multistyle_setcolors(Engine& engine, TreeView& tree, int window) {
    platform::TreeLevelStyle* style = level_entry(engine, window);
    if (style == nullptr) return std::nullopt;
    // Arguments 2 to 7 are the six colors, each falling back to 0; the font fields set earlier
    // stay in the entry.
    style->text = int_arg(engine, 2, 0);
    style->back = int_arg(engine, 3, 0);
    style->selected_text = int_arg(engine, 4, 0);
    style->selected_back = int_arg(engine, 5, 0);
    style->hot_text = int_arg(engine, 6, 0);
    style->hot_back = int_arg(engine, 7, 0);
    tree.set_level_style(int_arg(engine, 1, 0), *style);
    return std::nullopt;
}

TextResult text_bold(Engine& engine, TreeView& tree, int) {
    // Sets bold for the whole view, apart from the per-level styles kept above.
    tree.set_bold(truth_arg(engine, 1));
    return std::nullopt;
}

TextResult item_new(Engine& engine, TreeView& tree, int) {
    // Argument 1 is the caption; argument 2, read as a truth value, goes to add_item unchanged.
    tree.add_item(engine.argument(1), truth_arg(engine, 2));
    return std::nullopt;
}

TextResult item_newchild(Engine& engine, TreeView& tree, int) {
    tree.add_child(engine.argument(1), truth_arg(engine, 2));
    return std::nullopt;
}

TextResult item_delete(Engine&, TreeView& tree, int) {
    // Acts only on the selected item, like the other selecteditem words.
    tree.delete_selected();
    return std::nullopt;
}

TextResult item_text_set(Engine& engine, TreeView& tree, int) {
    tree.rename_selected(engine.argument(1));
    return std::nullopt;
}

TextResult item_text_get(Engine&, TreeView& tree, int) {
    // With no selection the result is empty text, not an absent result.
    return tree.selected_text().value_or(std::string());
}

} // namespace

TextResult treeview_domain(Engine& engine) {
    // The window is checked before the word, so a bad window reports the window error even when
    // the word is unknown too.
    const int window = resolve_window_name(engine, engine.keyword(2));
    if (window < 0) {
        report_script_error(engine, msg::kWindowIndexInvalid);
        return std::nullopt;
    }
    const TreeWord* word = control_words::find<TreeView>(kWords, engine);
    if (word == nullptr) return unknown_command(engine);
    // A window without a tree view gives none here.
    TreeView* tree = tree_view_of(engine, window);
    // Without a view, text get still yields empty text so the script gets a value; every other
    // word does nothing.
    if (tree == nullptr) return word->handler == item_text_get ? TextResult(std::string()) : std::nullopt;
    return word->handler(engine, *tree, window);
}

} // namespace rova
