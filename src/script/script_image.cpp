// Loads a script image: complement, split into lines, build the event and function tables.
#include "script/script_image.h"

#include <array>
#include <fstream>
#include <iterator>

#include "base/escape.h"
#include "base/limits.h"
#include "base/text.h"
#include "script/statement_split.h"

namespace rova {

namespace {

bool is_leading_blank(char c) {
    return c == ' ' || c == '\x08' || c == '\r' || c == '\n';
}

// The first two keyword words of a line (after its assignment target).
struct KeywordHead {
    std::string_view first;
    std::string_view second;
    int words = 0;
};

KeywordHead keyword_head(std::string_view line) {
    KeywordHead head;
    std::size_t i = 0;
    while (i <= line.size() && head.words < 2) {
        std::size_t start = i;
        while (i < line.size() && line[i] != marker::kSeparator && line[i] != marker::kOpen && line[i] != '=')
            i += line[i] == marker::kEscape ? 2 : 1;
        if (i > line.size()) i = line.size();
        std::string_view word = line.substr(start, i - start);
        if (head.words == 0)
            head.first = word;
        else
            head.second = word;
        ++head.words;
        if (i >= line.size() || line[i] != marker::kSeparator) break;
        ++i;
    }
    return head;
}

// Bytes that end the name of an element read before its bracket: the markers the steps stop at.
constexpr std::string_view kNotInElementName{"\x0E\x0F\x1A", 3};

LinePiece piece(bool is_variable, std::size_t offset, std::size_t length) {
    return {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length) & 0x7FFFFFFFu,
            is_variable ? 1u : 0u, -1};
}

// Splits a statement into literal and variable pieces when every group is a plain read; else nothing.
std::vector<LinePiece> plain_read_pieces_of(std::string_view statement) {
    std::vector<LinePiece> pieces;
    std::size_t p = 0;
    while (p < statement.size()) {
        std::size_t open = find_unescaped(statement, marker::kGroupOpen, p);
        std::size_t stray_close = find_unescaped(statement, marker::kGroupClose, p);
        if (open == std::string_view::npos) {
            if (stray_close != std::string_view::npos) return {};
            pieces.push_back(piece(false, p, statement.size() - p));
            break;
        }
        if (stray_close < open) return {};
        std::size_t close = find_unescaped(statement, marker::kGroupClose, open + 1);
        if (close == std::string_view::npos) return {};
        std::string_view content = statement.substr(open + 1, close - open - 1);
        if (content.size() < 2 || content[0] != '&' || !is_plain_name(content.substr(1))) return {};
        if (open > p) pieces.push_back(piece(false, p, open - p));
        pieces.push_back(piece(true, open + 2, content.size() - 1));
        p = close + 1;
    }
    return pieces;
}

} // namespace

void ScriptImage::complement(std::span<char> bytes) {
    for (char& byte : bytes)
        byte = static_cast<char>(~static_cast<unsigned char>(byte));
}

Result<ScriptImage> ScriptImage::load_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Error{"cannot open the script image " + path.string()};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Error{"cannot read the script image " + path.string()};
    complement(bytes);
    return from_text(bytes);
}

int ScriptImage::count_stored_lines(std::string_view stored) {
    auto text = [&](std::size_t i) { return static_cast<char>(~static_cast<unsigned char>(stored[i])); };
    int count = 0;
    std::size_t p = 0;
    while (p < stored.size()) {
        while (p < stored.size() && is_leading_blank(text(p)))
            ++p;
        std::size_t start = p;
        while (p < stored.size() && text(p) != '\r' && text(p) != '\n')
            ++p;
        if (p != start) ++count;
    }
    return count;
}

Result<ScriptImage> ScriptImage::from_text(std::string_view text) {
    ScriptImage image;
    // FNV-1a over the whole text.
    image.m_fingerprint = 0xcbf29ce484222325u;
    for (const char c : text)
        image.m_fingerprint = (image.m_fingerprint ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    std::size_t p = 0;
    while (p < text.size()) {
        while (p < text.size() && is_leading_blank(text[p]))
            ++p;
        std::size_t start = p;
        while (p < text.size() && text[p] != '\r' && text[p] != '\n')
            ++p;
        if (p == start) continue;
        auto added = image.add_line(text.substr(start, p - start));
        if (added.is_error()) return added.error();
    }
    return image;
}

Status ScriptImage::add_line(std::string_view text) {
    int n = line_count();
    if (text.size() > limits::kImageLineBytes)
        return Error{"line " + std::to_string(n + 1) + " of the script image is longer than " +
                     std::to_string(limits::kImageLineBytes) + " bytes"};
    Line line;
    std::string_view statement = text;
    if (!text.empty() && text[0] == '&') {
        std::size_t equals = text.find('=');
        if (equals == std::string_view::npos)
            return Error{"line " + std::to_string(n + 1) +
                         " of the script image has an assignment without '='"};
        line.target = std::string(text.substr(1, equals - 1));
        statement = text.substr(equals + 1);
    }
    line.statement = std::string(statement);
    line.has_groups = find_unescaped(statement, marker::kGroupOpen) != std::string_view::npos ||
                      find_unescaped(statement, marker::kGroupClose) != std::string_view::npos;
    line.has_escapes = has_escape(statement);
    line.plain_target = is_plain_name(line.target);
    if (line.plain_target) line.target_hint_slot = m_hint_slots++;

    KeywordHead head = keyword_head(statement);
    if (head.words >= 2 && head.second != "end" && head.second != "exit") {
        if (head.first == "event") {
            if (static_cast<int>(m_events.size()) >= limits::kEventTableEntries)
                return Error{"the script image has more than " + std::to_string(limits::kEventTableEntries) +
                             " event handlers"};
            m_handlers_by_name[std::string(head.second)].push_back(static_cast<int>(m_events.size()));
            m_events.push_back({std::string(head.second), n});
            m_event_name_list.append(head.second);
            m_event_name_list.append("--");
        } else if (head.first == "function") {
            if (static_cast<int>(m_functions.size()) >= limits::kFunctionTableEntries)
                return Error{"the script image has more than " +
                             std::to_string(limits::kFunctionTableEntries) + " functions"};
            m_function_by_name.try_emplace(std::string(head.second), static_cast<int>(m_functions.size()));
            m_functions.push_back({std::string(head.second), n});
        }
    }
    m_lines.push_back(std::move(line));
    // The pieces point into the statement where it finally lives.
    Line& stored = m_lines.back();
    if (stored.has_groups) stored.pieces = plain_read_pieces_of(stored.statement);
    if (!stored.has_groups && !stored.has_escapes) decode_fields(stored);
    for (LinePiece& piece : stored.pieces) {
        if (piece.is_variable) piece.hint_slot = m_hint_slots++;
    }
    const std::size_t fields_before = m_fields.size();
    const std::size_t parts_before = m_parts.size();
    if (!stored.pieces.empty() && !stored.has_escapes) decode_read_fields(stored);
    // A value line takes the place of the read fields and steps (its fall-back expands the text); one the
    // sum path takes already, or one with escapes, keeps its form.
    ValueLine form;
    if (stored.has_groups && !stored.has_escapes && !has_escape(stored.target) &&
        !(stored.value_of_sum && stored.plain_target) &&
        decode_value_line(stored.target, stored.statement, form, m_value_parts, m_hint_slots)) {
        stored.value_line = static_cast<std::int32_t>(m_value_lines.size());
        m_value_lines.push_back(form);
        if (stored.read_fields) {
            m_fields.resize(fields_before);
            m_parts.resize(parts_before);
            stored.read_fields = false;
            stored.value_of_sum = false;
            stored.fields_at = 0;
            stored.keywords_used = 0;
            stored.arguments_used = 0;
        }
    }
    if (stored.has_groups && stored.pieces.empty() && !stored.read_fields && stored.value_line < 0)
        decode_steps(stored);
    if (!stored.plain_target && !has_escape(stored.target) &&
        stored.target.find(marker::kGroupOpen) != std::string::npos && stored.value_line < 0)
        decode_target(stored);
    if (stored.value_of_sum && stored.plain_target) decode_sum_terms(stored);
    choose_forms(stored);
    return ok();
}

void ScriptImage::choose_forms(Line& line) {
    // Read fields replace the line's pieces: as text alone such a line is expanded.
    if (!line.has_groups)
        line.textual_form = LineForm::Plain;
    else if (!line.pieces.empty())
        line.textual_form = LineForm::PlainReads;
    else
        line.textual_form = LineForm::Expanded;
    if (line.decoded)
        line.form = line.for_next ? LineForm::ForNext : LineForm::Decoded;
    else if (line.value_of_sum && line.plain_target)
        line.form = LineForm::SumOfReads;
    else if (line.value_line >= 0)
        line.form = LineForm::Value;
    else if (line.read_fields)
        line.form = LineForm::ReadFields;
    else
        line.form = line.textual_form;
}

void ScriptImage::decode_steps(Line& line) {
    const std::string_view text = line.statement;
    const std::size_t first = m_steps.size();
    int open = 0;
    std::size_t run = 0;                           // where the literal run being read began
    std::size_t group_content = std::string::npos; // after the innermost opener, if no group came since
    auto add = [&](std::size_t end, StepAction action, int hint) {
        ExpansionStep step{};
        step.offset = static_cast<std::uint32_t>(run);
        step.length = static_cast<std::uint32_t>(end - run) & 0x1FFFFFFFu;
        step.action = static_cast<std::uint32_t>(action);
        step.hint_slot = hint;
        m_steps.push_back(step);
    };
    std::vector<std::size_t> group_starts; // where the content of each open group begins
    bool stray_closer = false;
    for (std::size_t i = 0; i < text.size() && !stray_closer; ++i) {
        const char c = text[i];
        if (c == marker::kEscape) {
            add(i, StepAction::Escape, -1);
            i += 1; // the escaped byte (none when the line ends on the escape byte)
            run = i + 1 < text.size() ? i + 1 : text.size();
            group_content = std::string::npos;
        } else if (c == marker::kGroupOpen) {
            add(i, StepAction::Open, -1);
            ++open;
            run = i + 1;
            group_content = run;
            group_starts.push_back(run);
        } else if (c == marker::kGroupClose) {
            if (open == 0) {
                stray_closer = true;
                break;
            }
            // A group holding only `&name`, a plain name, reads that variable without looking at it; one
            // that starts with `&name[` and ends with `]` reads an element of it.
            const std::size_t content = group_starts.back();
            group_starts.pop_back();
            const std::size_t bracket = text.find('[', content);
            int hint = -1;
            StepAction action = StepAction::Close;
            if (group_content == run && i - run >= 2 && text[run] == '&' &&
                is_plain_name(text.substr(run + 1, i - run - 1))) {
                hint = m_hint_slots++;
            } else if (text[content] == '&' && bracket < i && text[i - 1] == ']' && i > run &&
                       is_plain_name(text.substr(content + 1, bracket - content - 1)) &&
                       text.find_first_of(kNotInElementName, content) >= bracket) {
                hint = m_hint_slots++;
                action = StepAction::CloseIndexedRead;
            }
            add(i, action, hint);
            --open;
            run = i + 1;
            group_content = std::string::npos;
        }
    }
    if (stray_closer || open != 0) {
        m_steps.resize(first); // groups left open or a stray closer: the byte scan handles those
        return;
    }
    add(text.size(), StepAction::End, -1);
    line.fields_at = static_cast<std::uint32_t>(first);
    line.steps_count = static_cast<std::uint32_t>(m_steps.size() - first);
}

void ScriptImage::decode_read_fields(Line& line) {
    const std::string_view text = line.statement;
    if (text.size() > limits::kStatementBytes) return;
    // The statement with every value standing as one byte: the split of this shape is the split of the
    // put-together statement whenever the values hold no marker bytes. Each byte of the shape remembers
    // where it comes from: a statement offset, or a piece (top bit set).
    constexpr std::uint32_t kValue = 0x80000000u;
    std::string shape;
    std::vector<std::uint32_t> source;
    for (std::size_t p = 0; p < line.pieces.size(); ++p) {
        const LinePiece& piece = line.pieces[p];
        if (piece.is_variable) {
            shape += 'v';
            source.push_back(kValue | static_cast<std::uint32_t>(p));
            continue;
        }
        shape.append(text.substr(piece.offset, piece.length));
        for (std::uint32_t i = 0; i < piece.length; ++i)
            source.push_back(piece.offset + i);
    }
    const std::size_t opener = shape.find(marker::kOpen);
    if (opener == std::string::npos) return;
    for (std::size_t i = 0; i < opener; ++i) {
        if (source[i] & kValue) return; // a value in the keyword part: the keyword fields would change
    }
    std::array<std::string_view, limits::kKeywordFields> keywords{};
    std::array<std::string_view, limits::kArgumentFields> arguments{};
    int keywords_used = 0;
    int arguments_used = 0;
    bool well_formed = false;
    split_plain_statement(shape, keywords.data(), arguments.data(), keywords_used, arguments_used,
                          well_formed);
    if (!well_formed) return; // put together and split at run time, which reports it
    // The byte the split takes off the last field must not come from a value.
    if (source.back() & kValue) return;

    line.read_fields = true;
    line.value_of_sum = keywords_used == 1 && keywords[0] == "s" && arguments_used == 1;
    line.fields_at = static_cast<std::uint32_t>(m_fields.size());
    line.keywords_used = static_cast<std::uint8_t>(keywords_used);
    line.arguments_used = static_cast<std::uint8_t>(arguments_used);
    // Before the first value the shape and the statement have the same offsets.
    for (int i = 0; i < keywords_used; ++i) {
        const std::string_view field = keywords[static_cast<std::size_t>(i)];
        const std::size_t offset =
            field.data() == nullptr ? 0 : static_cast<std::size_t>(field.data() - shape.data());
        m_fields.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(field.size())});
    }
    for (int i = 0; i < arguments_used; ++i) {
        const std::string_view field = arguments[static_cast<std::size_t>(i)];
        const std::size_t from =
            field.data() == nullptr ? 0 : static_cast<std::size_t>(field.data() - shape.data());
        const std::size_t first_part = m_parts.size();
        for (std::size_t k = from; k < from + field.size(); ++k) {
            const std::uint32_t at = source[k];
            if (at & kValue) {
                m_parts.push_back(line.pieces[at & ~kValue]);
            } else if (m_parts.size() > first_part && !m_parts.back().is_variable &&
                       m_parts.back().offset + m_parts.back().length == at) {
                ++m_parts.back().length; // the literal run goes on
            } else {
                m_parts.push_back(piece(false, at, 1));
            }
        }
        m_fields.push_back({static_cast<std::uint32_t>(first_part),
                            static_cast<std::uint32_t>(m_parts.size() - first_part)});
    }
    // Last, the keyword part's length with its opener: the put-together statement starts with it.
    m_fields.push_back({static_cast<std::uint32_t>(opener + 1), 0});
    // The fields replace the pieces: a value with marker bytes takes the general expansion.
    std::vector<LinePiece>().swap(line.pieces);
}

std::size_t ScriptImage::decoded_bytes() const {
    std::size_t pieces = 0;
    for (const Line& line : m_lines)
        pieces += line.pieces.size();
    // Per line: where its fields or steps start, the steps' count, where its target's pieces (or sum
    // terms) start, their count, the two field counts and its value form.
    constexpr std::size_t kPerLine = 4 + 4 + 4 + 2 + 1 + 1 + 4;
    return m_fields.size() * sizeof(FieldSpan) + m_steps.size() * sizeof(ExpansionStep) +
           (m_target_pieces.size() + m_parts.size() + pieces) * sizeof(LinePiece) +
           m_sum_terms.size() * sizeof(SumTerm) + m_value_lines.size() * sizeof(ValueLine) +
           m_value_parts.size() * sizeof(ValuePart) + m_lines.size() * kPerLine;
}

void ScriptImage::decode_target(Line& line) {
    std::vector<LinePiece> pieces = plain_read_pieces_of(line.target);
    if (pieces.empty() || pieces.size() > UINT16_MAX) return;
    line.pieces_at = static_cast<std::uint32_t>(m_target_pieces.size());
    line.pieces_count = static_cast<std::uint16_t>(pieces.size());
    for (LinePiece& piece : pieces) {
        if (piece.is_variable) piece.hint_slot = m_hint_slots++;
        m_target_pieces.push_back(piece);
    }
}

void ScriptImage::decode_fields(Line& line) {
    const std::string_view text = line.statement;
    if (text.size() > limits::kStatementBytes) return; // a statement that long is cut first: not decoded
    std::array<std::string_view, limits::kKeywordFields> keywords{};
    std::array<std::string_view, limits::kArgumentFields> arguments{};
    int keywords_used = 0;
    int arguments_used = 0;
    bool well_formed = false;
    split_plain_statement(text, keywords.data(), arguments.data(), keywords_used, arguments_used,
                          well_formed);
    if (!well_formed) return; // the run-time split reports it
    line.decoded = true;
    line.for_next = keywords_used >= 2 && keywords[0] == "for" && keywords[1] == "next";
    line.fields_at = static_cast<std::uint32_t>(m_fields.size());
    line.keywords_used = static_cast<std::uint8_t>(keywords_used);
    line.arguments_used = static_cast<std::uint8_t>(arguments_used);
    auto add = [&](std::string_view field) {
        const std::size_t offset =
            field.data() == nullptr ? 0 : static_cast<std::size_t>(field.data() - text.data());
        m_fields.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(field.size())});
    };
    for (int i = 0; i < keywords_used; ++i)
        add(keywords[static_cast<std::size_t>(i)]);
    for (int i = 0; i < arguments_used; ++i)
        add(arguments[static_cast<std::size_t>(i)]);
}

void ScriptImage::decode_sum_terms(Line& line) {
    // The argument as the plain sum reader takes it, operand by operand: each operand a run of 1 to 8
    // digits of the line, or one variable read standing whole between operators (its value is then the
    // operand whenever it is such a run). Any other shape has no terms: the put-together text is read.
    const std::string_view text = line.statement;
    const std::span<const LinePiece> parts = argument_parts(m_fields[line.fields_at + line.keywords_used]);
    std::vector<SumTerm> terms;
    bool negative = false;
    bool want_operand = true;
    int reads = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        if (parts[p].is_variable) {
            if (!want_operand || reads == kSumReads) return;
            terms.push_back({0, static_cast<std::int8_t>(reads++), negative});
            want_operand = false;
            continue;
        }
        const std::string_view literal = text.substr(parts[p].offset, parts[p].length);
        for (std::size_t i = 0; i < literal.size();) {
            if (!want_operand) {
                if (literal[i] != '+' && literal[i] != '-') return;
                negative = literal[i] == '-';
                want_operand = true;
                ++i;
                continue;
            }
            std::size_t end = i;
            std::int32_t number = 0;
            while (end < literal.size() && end - i <= kSumReadDigits && literal[end] >= '0' &&
                   literal[end] <= '9')
                number = number * 10 + (literal[end++] - '0');
            if (end == i || end - i > kSumReadDigits) return;
            // Digits that run on into a following read make one operand with its value.
            if (end == literal.size() && p + 1 < parts.size()) return;
            terms.push_back({number, -1, negative});
            want_operand = false;
            i = end;
        }
    }
    if (want_operand || terms.size() > static_cast<std::size_t>(limits::kExpressionOperands)) return;
    line.pieces_at = static_cast<std::uint32_t>(m_sum_terms.size());
    line.pieces_count = static_cast<std::uint16_t>(terms.size());
    m_sum_terms.insert(m_sum_terms.end(), terms.begin(), terms.end());
}

std::span<const int> ScriptImage::handlers_of(std::string_view name) const {
    auto found = m_handlers_by_name.find(name);
    if (found == m_handlers_by_name.end()) return {};
    return found->second;
}

int ScriptImage::function_index(std::string_view name) const {
    auto found = m_function_by_name.find(name);
    return found == m_function_by_name.end() ? -1 : found->second;
}

} // namespace rova
