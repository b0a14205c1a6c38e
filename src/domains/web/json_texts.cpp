/*
 * Builds the JSON array text that carries arguments to page questions, and reads back an answer
 * that must be a JSON array of strings. Output strings escape quotes, backslashes and control
 * bytes, and text that is not valid UTF-8 is re-encoded byte by byte as Latin-1. The parser
 * decodes the standard escapes, including surrogate pairs, and rejects the whole answer on any
 * deviation. plain_selection_text normalises the line breaks of selected text.
 */
#include "domains/web/json_texts.h"

#include "base/utf8.h"

namespace rova {

namespace {

// Validity is checked once for the whole text: if any byte sequence is invalid, every byte of 0x80
// or more is re-encoded as a Latin-1 character, e.g. byte 0xE9 becomes C3 A9.
void append_escaped(std::string& out, std::string_view text) {
    constexpr char kHex[] = "0123456789abcdef";
    const bool valid = utf8::is_valid(text);
    out += '"';
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else if (c >= 0x80 && !valid) {
            utf8::append(out, c); // Latin-1
        } else {
            out += static_cast<char>(c);
        }
    }
    out += '"';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads exactly four hex digits starting at at and advances it; on failure at may be left partway
// through them.
bool read_hex4(std::string_view json, std::size_t& at, char32_t& value) {
    if (at + 4 > json.size()) return false;
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hex_digit(json[at++]);
        if (digit < 0) return false;
        value = value * 16 + static_cast<char32_t>(digit);
    }
    return true;
}

void skip_blanks(std::string_view json, std::size_t& at) {
    while (at < json.size() && (json[at] == ' ' || json[at] == '\n' || json[at] == '\r' || json[at] == '\t'))
        ++at;
}

// Unescaped bytes, control characters included, are copied as they are; a missing closing quote or
// an unknown escape makes the read fail.
bool read_string(std::string_view json, std::size_t& at, std::string& out) {
    if (at >= json.size() || json[at] != '"') return false;
    ++at;
    while (at < json.size()) {
        const char c = json[at++];
        if (c == '"') return true;
        if (c != '\\') {
            out += c;
            continue;
        }
        if (at >= json.size()) return false;
        const char escape = json[at++];
        switch (escape) {
        case '"':
        case '\\':
        case '/':
            out += escape;
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            char32_t code = 0;
            if (!read_hex4(json, at, code)) return false;
            if (code >= 0xD800 && code < 0xDC00 && json.substr(at, 2) == "\\u") {
                std::size_t next = at + 2;
                char32_t low = 0;
                if (read_hex4(json, next, low) && low >= 0xDC00 && low < 0xE000) {
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    at = next;
                }
            }
            if (code >= 0xD800 && code < 0xE000) code = 0xFFFD; // a lone half
            utf8::append(out, code);
            break;
        }
        default:
            return false;
        }
    }
    return false;
}

} // namespace

std::string json_array(std::span<const std::string_view> texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += ',';
        append_escaped(out, texts[i]);
    }
    out += ']';
    return out;
}

// Only an array of strings with optional blanks is accepted: "[]" gives an empty list, while a
// trailing comma, a non-string element or anything after the closing bracket rejects the whole
// answer.
std::optional<std::vector<std::string>> parse_json_texts(std::string_view json) {
    std::vector<std::string> texts;
    std::size_t at = 0;
    skip_blanks(json, at);
    if (at >= json.size() || json[at++] != '[') return std::nullopt;
    skip_blanks(json, at);
    if (at < json.size() && json[at] == ']') return texts;
    for (;;) {
        skip_blanks(json, at);
        std::string text;
        if (!read_string(json, at, text)) return std::nullopt;
        texts.push_back(std::move(text));
        skip_blanks(json, at);
        if (at >= json.size()) return std::nullopt;
        const char c = json[at++];
        if (c == ']') break;
        if (c != ',') return std::nullopt;
    }
    skip_blanks(json, at);
    if (at != json.size()) return std::nullopt;
    return texts;
}

std::string plain_selection_text(std::string_view text) {
    // Every line ending becomes CR LF, doubled ones collapse, and then every CR goes.
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' || text[i] == '\r') {
            lines += "\r\n";
            continue;
        }
        lines += text[i];
    }
    // Each pass removes one break from a pair, so any run of breaks shrinks to one: "a\n\n\nb"
    // becomes "a\r\n\r\n\r\nb", then "a\r\nb", and finally "a\nb".
    std::size_t doubled = 0;
    while ((doubled = lines.find("\r\n\r\n")) != std::string::npos)
        lines.erase(doubled, 2);
    std::string out;
    for (char c : lines)
        if (c != '\r') out += c;
    return out;
}

} // namespace rova
