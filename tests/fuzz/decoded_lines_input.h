// Runs one script image twice, once with the lines decoded at load and once with every line split as
// text, and compares what the two runs leave: the author's error lines, the last error report, the
// variables and where the cursor stopped. Shared by the fuzz target and the test that replays it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/events.h"
#include "script/script_image.h"
#include "state/engine.h"

namespace rova::fuzzing {

// Statements the image is made of, written with ( ) , . [ ] ~ < > = | standing for the marker and
// condition bytes, and { } for an index's brackets. Only the language itself and a few harmless domains: the
// runs touch nothing outside.
inline constexpr std::string_view kDecodedLineWords[] = {
    "&s=s(0)",
    "&s=s([&s]+1)",
    "&t=s(7)",
    "for(i,0,3)",
    "for.next()",
    "while([~[&s]<5])",
    "var.inc(s)",
    "while.end()",
    "if([~[&s]=3])",
    "if.else()",
    "if.end()",
    "&u=?([~[&s]<2],a,b)",
    "&v=?(1,x,y)",
    "&w=s()",
    "s(1,2,3,4,5,6,7,8,9,10,11,12,13,14)",
    "f()",
    "g(1,2)",
    "&r=str.len(abc)",
    "num.add(s,1)",
    "s(1",
    "s",
    ")(",
    "a.b.c.d.e.f.g.h(1)",
    "return(5)",
    "function.f()",
    "function.g(a,b)",
    "event.end()",
    "&x=s([&a][&b])",
    "var.set(s,9)",
    "s(x,)",
    "&y=s(,,)",
    "for(j,5,1,-1)",
    "&a[&s]=s(q)",
    "&z=s(&a[1])",
    "str.upper(abc)",
    "&s=s(2*3-1)",
    "event.go()",
    "&k=?([~[&k]<9],[&k]+1,0)",
    "if(1)",
    "while(0)",
    // Groups of every kind, nested, with escapes, and values holding marker bytes.
    "&b{[&s]}=s(x[&s])",
    "&u=s([&b{[&s]}])",
    "&u=s([&b{[&k]}]-[&u])",
    "&k=s([?([~[&k]<9],[&k]+1,0)])",
    "&m=s(a\x1a,b\x1a)c)",
    "&m=s(\x1a[x)",
    "&n=s([&m],2)",
    "&n=s([&m])",
    "str.len([&m])",
    "[&f](1)",
    "s([&s]",
    "s([&s])[&s]",
    "s([&s)",
    "s(]1)",
    "&r=s([f()])",
    "&q=s([g(1,[&s])]x)",
    "&d=s([&_m])",
    "&z=s([&b{x}])",
    "&c{[&m]}=s(1)",
    "&e=s([&s\x1a]])",
    "&f=s(1,[&s],[&t],[&u],[&v])",
    "var.set(m,[&s])",
    "&a{[&s]}{[&t]}=s(2)",
    "&s=s(99999999+1)",
    "&s=s(5-[&s]-[&s]+012)",
    "&a[[&s]]=s(3)",
    "&b{[&k]}=s(x[&i])",
    // Sums of plain reads and numbers assigned at once, and arguments that only look like one.
    "&t=s([&t]+[&s]-3)",
    "&t=s(-[&s]+1)",
    "&t=s([&s] +1)",
    "&t=s([&u])",
    "&t=s([&s]*2)",
    "&t=s([&s]99999999)",
    "&t=s([&zz]+1)",
    "&t=s([&s]+1,2)",
    "&t=s([&m]+1)",
    "&s=s([&t][&s])",
    "&t=s(+)",
    // Sums whose reads stand whole as operands, and values that are no run of digits.
    "&s=s(1[&s])",
    "&s=s([&s]-12+[&t])",
    "&t=s(12345678)",
    "&t=s(16777215-[&s])",
    "&s=s([&t]+[&t]+[&s])",
    "&t=s(007)",
    // Assignments of s and ? put together from reads, element reads, conditions and inner s/? calls,
    // and the values and indexes that send them back to the general path.
    "&a{[&k]}=s(x[&i])",
    "&u=s([&a{[&k]}])",
    "&u=?([~[&a{[&s]}]=x0],[&a{[&s]}],no)",
    "&a{[&m]}=s([&m])",
    "&u=s([&a{[&m]}])",
    "&u=?([~[&m]<9],[&m],[&s])",
    "&u=s([&a{[&zz]}])",
    "&a{[&zz]}=s(p^^q)",
    "&n=s(-2)",
    "&a{[&n]}=s(y)",
    "&u=s([&a{[&n]}])",
    "&h=s(99999999)",
    "&a{[&h]}=s(z)",
    "&a{x[&s]}=s(1)",
    "&u=?([~[&s]<<2],a,b)",
    "&u=s([~])",
    "&u=?([~[&u]=[&t]],[&u],x)",
    "&u=s([s([&a{[&s]}])]y)",
    "&u=?([&s])",
    "&u=?([~[&s]<3],[&t])",
    "&u=s([&a{1}])",
    "&a{3}=s([&u])",
    "&u=s([?([&u],[&m],)])",
    "&k=?([~[&k]<9],[&k]+1,0)",
    "&u=s([&s]*2)",
    "&a{[&s]}=?([~[&s]<4],[&s],)",
    "&u=s([&a{[&s]}])-[&m])",
    // Conditions of one comparison, compared straight from the values, and values that make them more.
    "&c=s(a<b)",
    "&c=s(9|1)",
    "&c=s(10)",
    "&u=?([~[&c]<5],[&c],n)",
    "&u=?([~2<[&c]],y,n)",
    "&u=?([~[&c]>[&s]],y,[&c])",
    "&u=?([~[&c]=],y,n)",
    "&k=?([~[&k]>[&c]],0,[&k]+1)",
    // Counting: loop values and sums that go up by adding to their digits, and the values that must be
    // read and written out instead (leading zeros, signs, 8 digits, no number at all); a counter
    // changed, freed or emptied inside its loop; steps that carry or go down. Entries from 128 on are
    // picked by 0x80 and the next byte.
    "for(i,7,12)",
    "for(i,95,120,3)",
    "for(i,-3,2)",
    "for(i,9999998,10000001)",
    "for(i,5,-5,-2)",
    "&i=s(abc)",
    "var.free(i)",
    "var.array.clear(i)",
    "&s=str.left(0099x,4)",
    "&s=s(-5)",
    "&s=str.left(-0x,2)",
    "&s=s(9999999)",
    "&s=s(1+[&s])",
    "&s=s([&s]+9)",
    "&s=s([&s]+6777215)",
    "&t=s(98+[&t])",
    "&s=s(x)",
    "&t=s([&s]+[&t])",
};

// The image text of a statement in the written form above.
inline std::string decoded_line_text(std::string_view written) {
    std::string text;
    for (char c : written) {
        switch (c) {
        case '(':
            text += '\x8F';
            break;
        case ')':
            text += '\x90';
            break;
        case ',':
        case '.':
            text += '\x8E';
            break;
        case '[':
            text += '\x0E';
            break;
        case ']':
            text += '\x0F';
            break;
        case '~':
            text += '\x10';
            break;
        case '{':
            text += '[';
            break;
        case '}':
            text += ']';
            break;
        case '<':
            text += '\x02';
            break;
        case '>':
            text += '\x03';
            break;
        case '|':
            text += '\x09';
            break;
        case '=': { // the first '=' of an assignment ends its target; any other is the equality operator
            const bool ends_target = !text.empty() && text[0] == '&' && text.find('=') == std::string::npos;
            text += ends_target ? '=' : '\x04';
            break;
        }
        default:
            text += c;
        }
    }
    return text;
}

// An image from fuzz bytes: an event handler whose lines are picked from the table by the bytes (0x80
// and a byte pick the entries past 127); any other byte with the top bit set puts the next few bytes
// in as a line of their own.
inline std::string decoded_lines_image(std::span<const std::uint8_t> bytes) {
    std::string image = decoded_line_text("event.go()") + "\n";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        constexpr std::size_t kWords = std::size(kDecodedLineWords);
        if (bytes[i] == 0x80u && i + 1 < bytes.size() && kWords > 0x80) {
            image += decoded_line_text(kDecodedLineWords[0x80 + bytes[++i] % (kWords - 0x80)]);
            image += '\n';
            continue;
        }
        if (bytes[i] & 0x80u) {
            const std::size_t length = bytes[i] & 0x0Fu;
            for (std::size_t k = i + 1; k < bytes.size() && k <= i + length; ++k)
                image += bytes[k] == '\n' ? ' ' : static_cast<char>(bytes[k]);
            image += '\n';
            i += length;
            continue;
        }
        image += decoded_line_text(kDecodedLineWords[bytes[i] % std::size(kDecodedLineWords)]);
        image += '\n';
    }
    image += decoded_line_text("event.end()") + "\n";
    return image;
}

// Records the author's lines and ends the run after a fixed number of statements. Before each
// statement it records a fingerprint of what the last one left: the fields and every variable's
// elements (a value that is wrong in between shows even when a later statement overwrites it). Of a long
// text only its size and its ends go in, of a long array its first and last elements: a run may grow
// them to megabytes, and all of them before each of thousands of statements would not fit in memory.
class RecordingHost final : public EngineHost {
  public:
    std::uint32_t tick_ms() override { return ++m_now; }
    void request_quit() override { lines += "quit\n"; }
    void fatal_message_box(std::string_view text) override { (lines += "fatal ") += text; }
    void trace_statement(int line, std::string_view) override {
        lines += std::to_string(line) + ' ';
        if (engine == nullptr) return;
        record_state();
        if (++m_statements > 3000) engine->events.terminating = true;
    }
    void show_author_line(std::string_view text) override { (lines += text) += '\n'; }
    Engine* engine = nullptr;
    std::string lines;

  private:
    void record_state() {
        const StatementState& st = engine->statement;
        std::uint64_t hash = 0xcbf29ce484222325u;
        auto add = [&](std::string_view text) {
            constexpr std::size_t kEnds = 64;
            const std::string size = std::to_string(text.size()) + ':';
            const std::string_view parts[] = {size, text.substr(0, kEnds),
                                              text.size() > kEnds ? text.substr(text.size() - kEnds) : ""};
            for (const std::string_view part : parts) {
                for (const char c : part)
                    hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
            }
        };
        for (int i = 0; i < st.keywords_used; ++i)
            add(st.keywords[static_cast<std::size_t>(i)]);
        add("|");
        for (int i = 0; i < st.arguments_used; ++i)
            add(st.arguments[static_cast<std::size_t>(i)]);
        for (int v = 0; v < engine->variables.count(); ++v) {
            const Variable& variable = engine->variables.at(v);
            add(variable.name);
            add(std::to_string(variable.last));
            // Of a long array, its first elements and its last one.
            for (std::int32_t e = 0; e <= variable.last; e = e == 63 ? std::max(variable.last, 64) : e + 1)
                add(variable.elements[static_cast<std::size_t>(e)]);
        }
        lines += '{' + std::to_string(hash) + "}\n";
    }

    std::uint32_t m_now = 0;
    int m_statements = 0;
};

// What one run leaves behind, as a text.
inline std::string run_decoded_or_textual(const std::string& image_text, bool decoded) {
    RecordingHost host;
    Engine engine(&host);
    host.engine = &engine;
    engine.tracing = true;
    engine.statement.use_decoded_lines = decoded;
    auto image = ScriptImage::from_text(image_text);
    if (image.is_error()) return "image: " + image.error().message;
    engine.image = image.release_value();
    raise_event(engine, "go", RunMode::Now, 0, Scope::Global);
    for (int i = 0; i < 5; ++i)
        run_due_events(engine);
    std::string outcome = host.lines;
    outcome += "\nreport: " + engine.error_report + "\ncursor: " + std::to_string(engine.events.line_cursor);
    for (int v = 0; v < engine.variables.count(); ++v) {
        const Variable& variable = engine.variables.at(v);
        outcome += "\n" + variable.name + ":" + std::to_string(variable.last);
        for (std::int32_t e = 0; e <= variable.last; ++e)
            (outcome += ' ') += variable.elements[static_cast<std::size_t>(e)];
    }
    return outcome;
}

// Empty when both runs agree, else the two outcomes.
inline std::string check_decoded_lines(std::span<const std::uint8_t> bytes) {
    const std::string image = decoded_lines_image(bytes);
    std::string decoded = run_decoded_or_textual(image, true);
    std::string textual = run_decoded_or_textual(image, false);
    if (decoded == textual) return {};
    return "decoded:\n" + decoded + "\n---- textual:\n" + textual;
}

} // namespace rova::fuzzing
