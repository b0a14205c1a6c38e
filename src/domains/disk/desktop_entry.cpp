/*
 * Turns a ShortcutEntry into desktop entry text and turns link names into entry file names.
 * desktop_entry_text picks the command parts by the entry's kind and rejects the entry if any part
 * or the icon is not UTF-8 free of control characters. It then quotes each part with exec_argument
 * and joins the parts with blanks. Name and Comment go through entry_text_value, which first reads
 * non-UTF-8 text as Windows-1252; each variable value passes through escaped_value.
 */
#include "domains/disk/desktop_entry.h"

#include "base/utf8.h"

namespace rova {

namespace {

constexpr std::string_view kLinkSuffix = ".lnk";
constexpr std::string_view kEntrySuffix = ".desktop";

// The code points of Windows-1252's 0x80..0x9F; the undefined ones as Latin-1.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178,
};

std::string as_utf8(std::string_view text) {
    if (utf8::is_valid(text)) return std::string(text);
    std::string converted;
    for (unsigned char c : text) {
        // One invalid sequence anywhere converts every byte: ASCII and 0xA0..0xFF map to the same
        // code point, and 0x80..0x9F go through the table, so 0x80 becomes U+20AC.
        const char32_t point = c >= 0x80 && c < 0xA0 ? kWindows1252High[c - 0x80] : c;
        utf8::append(converted, point);
    }
    return converted;
}

// Only the text is folded to lower case, so the suffix must be given in lower case; ".LNK" and
// ".Lnk" both match.
bool ends_with_folded(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    const std::string_view tail = text.substr(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// True for text that goes into the Exec key unchanged: UTF-8 without control characters.
bool writable_as_is(std::string_view text) {
    if (!utf8::is_valid(text)) return false;
    // Tab and line breaks count as control characters here, so Exec parts never reach the \n or \t
    // escapes.
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// The escapes every string value takes, applied to text already valid.
std::string escaped_value(std::string_view text) {
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else if (c == '\r')
            value += "\\r";
        else if (c == '\t')
            value += "\\t";
        else if (c == ' ' && i == 0)
            value += "\\s"; // readers drop blanks after the '='
        else if (c < 0x20 || c == 0x7F)
            value += ' ';
        else
            value += static_cast<char>(c);
    }
    return value;
}

} // namespace

std::string entry_text_value(std::string_view text) {
    return escaped_value(as_utf8(text));
}

std::string exec_argument(std::string_view argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        // Inside the Exec quotes these four characters take a backslash, which escaped_value then
        // doubles: the argument a"b is written as "a\\"b" and read back as a"b.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        // A percent sign is doubled: 50% becomes 50%%.
        if (c == '%') quoted += '%'; // a field code otherwise
        quoted += c;
    }
    quoted += '"';
    // The opening quote means the first character is never a blank, so the \s escape never applies
    // here.
    return escaped_value(quoted);
}

std::optional<std::string> desktop_entry_text(const ShortcutEntry& entry) {
    std::vector<std::string_view> command;
    if (entry.kind == LaunchKind::Package) {
        command = {entry.engine, entry.target};
        // The "--" is added only when there are arguments to follow it.
        if (!entry.arguments.empty()) command.emplace_back("--");
    } else if (entry.kind == LaunchKind::Program) {
        command = {entry.target};
    } else {
        command = {"xdg-open", entry.target}; // opens one thing: arguments have no place here
    }
    if (entry.kind != LaunchKind::Opener)
        for (const std::string& argument : entry.arguments)
            command.emplace_back(argument);
    std::string exec;
    for (std::string_view part : command) {
        // One part that cannot be written rejects the whole entry; an empty part is kept as a pair
        // of quotes.
        if (!writable_as_is(part)) return std::nullopt;
        if (!exec.empty()) exec += ' ';
        exec += exec_argument(part);
    }
    // The icon is checked like a command part, so it skips the Windows-1252 conversion and only
    // takes the value escapes.
    if (!entry.icon.empty() && !writable_as_is(entry.icon)) return std::nullopt;

    std::string text = "[Desktop Entry]\nType=Application\nVersion=1.0\n";
    text += "Name=" + entry_text_value(entry.name.empty() ? entry.target : entry.name) + "\n";
    if (!entry.comment.empty()) text += "Comment=" + entry_text_value(entry.comment) + "\n";
    text += "Exec=" + exec + "\n";
    if (!entry.icon.empty()) text += "Icon=" + escaped_value(entry.icon) + "\n";
    text += "Terminal=false\n";
    return text;
}

std::string desktop_entry_path(std::string_view link_path) {
    if (ends_with_folded(link_path, kLinkSuffix))
        return std::string(link_path.substr(0, link_path.size() - kLinkSuffix.size())) +
               std::string(kEntrySuffix);
    // This test is case-sensitive: "a.DESKTOP" becomes "a.DESKTOP.desktop", while "a.LNK" becomes
    // "a.desktop".
    if (link_path.ends_with(kEntrySuffix)) return std::string(link_path);
    return std::string(link_path) + std::string(kEntrySuffix);
}

} // namespace rova
