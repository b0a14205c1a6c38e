// The str domain, run as compiled statements. Texts with bytes the source cannot carry arrive in &t.
#include <gtest/gtest.h>

#include "script_fixture.h"

namespace rova {
namespace {

using Text = std::optional<std::string>;
// Expected for statements whose fixture result is no text at all, such as a search that finds
// nothing.
const Text kNoText = std::nullopt;

struct Case {
    const char* name;
    std::string_view t; // the value of &t before the statement runs
    const char* statement;
    Text expected;
};

// Each case gets a new fixture, so no variable carries over, and every case, kNoText ones
// included, must also leave no error report.
void run_cases(std::span<const Case> cases) {
    for (const Case& c : cases) {
        test::ScriptFixture fixture;
        fixture.set("t", c.t);
        EXPECT_EQ(fixture.result_of(c.statement), c.expected) << c.name << ": " << c.statement;
        EXPECT_EQ(fixture.engine.error_report, "") << c.name;
    }
}

// Offsets count from 0: an offset equal to the length gives "", one past it gives no text, a
// negative one counts as 0, and a negative length gives "". str.char keeps the low 8 bits, so 321
// gives 65 and -23 gives byte 233, while 256 gives "" like 0.
const Case kSubstringCases[] = {
    {"str-sub.1", "", "str.sub(abcdef,2,3)", "cde"},
    {"str-sub.2", "", "str.sub(abc,3)", ""},
    {"str-sub.3", "", "str.sub(abc,4)", kNoText},
    {"str-sub.4", "", "str.sub(abc,1)", "b"}, // length defaults to 1
    {"str-sub.5", "", "str.sub(abc,-1,2)", "ab"},
    {"str-sub.6", "", "str.sub(abc,1,-5)", ""},
    {"str-sub.7", "", "str.sub(abc,x,9)", "abc"}, // a bad offset is 0
    {"str-len.1", "", "str.len(\"Hello world\")", "11"},
    {"str-len.2", "", "str.len()", "0"},
    {"str-char.1", "", "str.char(65)", "A"},
    {"str-char.2", "", "str.char(0)", ""},
    {"str-char.3", "", "str.char(321)", "A"}, // low 8 bits
    {"str-char.4", "", "str.char(-23)", "\xE9"},
    {"str-char.5", "", "str.char(256)", ""},
    {"str-right.1", "", "str.right(abcdef,2)", "cdef"},
    {"str-right.2", "", "str.right(abc,9)", "abc"},
    {"str-right.3", "", "str.right(abc,-1)", "abc"},
    {"str-right.4", "", "str.right(abc,3)", ""},
    {"str-left.1", "", "str.left(abc,9)", "abc"},
    {"str-left.2", "", "str.left(abcdef,2)", "ab"},
    {"str-left.3", "", "str.left(abc,-2)", ""},
    {"str-left.4", "", "str.left(abc)", ""},
    {"str-lower.1", "AbC\xC9z", "str.lower(&t)", "abc\xC9z"},
    {"str-upper.1", "aBc\xE9z", "str.upper(&t)", "ABC\xE9Z"},
    {"str-trim.1", "\t  a b \x01\r\n", "str.trim(&t)", "a b"},
    {"str-trim.2", "\xA0x\xA0", "str.trim(&t)", "\xA0x\xA0"}, // only codes up to 32 are blanks
    {"str-trim.3", " \t ", "str.trim(&t)", ""},
};

TEST(StrDomain, SubstringsLengthsCharactersCaseAndTrim) {
    run_cases(kSubstringCases);
}

// The third argument 0 ignores case (L found in Hello at 2) and 1 keeps it; the fourth is the
// start offset, and a start at or past the end, a negative start or an empty pattern gives no
// text. In the replace rows, a fifth argument of 0 changed only the first of two matches.
const Case kSearchCases[] = {
    {"str-pos.1", "", "str.pos(\"Hello\",\"L\",0)", "2"},
    {"str-pos.2", "", "str.pos(\"Hello\",\"L\",1)", kNoText},
    {"str-pos.3", "", "str.pos(abcabc,c,1,3)", "5"},
    {"str-pos.4", "", "str.pos(abc,\"\",1)", kNoText},
    {"str-pos.5", "", "str.pos(abc,a,1,-1)", kNoText},
    {"str-pos.6", "", "str.pos(abc,a,1,4)", kNoText},
    {"str-pos.7", "", "str.pos(abc,c,1,3)", kNoText},
    {"str-pos.8", "", "str.pos(abc,bcd,1)", kNoText},
    {"str-replace.1", "", "str.replace(\"aXbx\",x,y)", "ayby"},
    {"str-replace.2", "", "str.replace(\"aXbx\",x,y,1)", "aXby"},
    {"str-replace.3", "", "str.replace(xx,x,y,1,0)", "yx"},
    {"str-replace.4", "", "str.replace(aaa,aa,b)", "ba"}, // left to right, no overlaps
    {"str-replace.5", "", "str.replace(abc,\"\",y)", "abc"},
    {"str-replace.6", "", "str.replace(abab,ab,\"\")", ""},
    {"str-replace.7", "", "str.replace(ab,b,bb)", "abb"}, // replacements are not searched again
};

TEST(StrDomain, PosAndReplace) {
    run_cases(kSearchCases);
}

// Statement: str.posex(&t, pattern, case, start, options 5..10).
const Case kPosexCases[] = {
    {"str-posex.1", "a\"x\"x", "str.posex(&t,x,1,0,1)", "4"},
    {"str-posex.2", "a\"x\"x", "str.posex(&t,x,1,0,0)", "2"},
    {"str-posex.3", "(x)x", "str.posex(&t,x,1,0,0,0,1)", "3"},
    {"str-posex.4", "ab(x", "str.posex(&t,x,1,0,0,0,1)", "-2"},
    {"str-posex.5", "((x))x", "str.posex(&t,x,1,0,0,0,1)", "5"},
    {"str-posex.6", "'x'\"x\"x", "str.posex(&t,x,1,0,1,1)", "6"},
    {"str-posex.7", "(\")\")x", "str.posex(&t,x,1,0,1,0,1)", "5"}, // a quoted bracket does not close
    {"str-posex.8", "(\")\")x", "str.posex(&t,x,1,0,0,0,1)", "-4"},
    {"str-posex.9", ")x", "str.posex(&t,x,1,0,0,0,1)", "0"},               // a stray closing bracket at 0
    {"str-posex.10", "a)x", "str.posex(&t,x,1,0,0,0,1)", kNoText},         // ... and at 1 reads as not found
    {"str-posex.11", "ab<<c>>x", "str.posex(&t,x,1,0,0,0,0,0,0,1)", "-3"}, // angle groups do not nest
    {"str-posex.12", "a<c>x", "str.posex(&t,x,1,0,0,0,0,0,0,1)", "4"},
    {"str-posex.13", "{[x]}x[x]", "str.posex(&t,x,1,0,0,0,0,1,1)", "5"},
    {"str-posex.14", "({)x", "str.posex(&t,x,1,0,0,0,1)", "3"},
    {"str-posex.15", "({)x", "str.posex(&t,x,1,0,0,0,1,1)", "0"}, // the brace inside never closes
    {"str-posex.16", "a\"bc", "str.posex(&t,x,1,0,1)", kNoText},  // unclosed quote at 1 gives -1
    {"str-posex.17", "ab\"c", "str.posex(&t,x,1,0,1)", "-2"},
    {"str-posex.18", "ABC", "str.posex(&t,b,0)", "1"},
    {"str-posex.19", "ABC", "str.posex(&t,b,1)", kNoText},
    {"str-posex.20", "abcabc", "str.posex(&t,bc,1,2)", "4"},
    {"str-posex.21", "abc", "str.posex(&t,a,1,4)", kNoText},
    {"str-posex.22", "abc", "str.posex(&t,a,1,-1)", kNoText},
    {"str-posex.23", "abc", "str.posex(&t,\"\",1)", kNoText},
    {"str-posex.24", "a(b)\"c", "str.posex(&t,\"(\",1,0,0,0,1)", "1"}, // the pattern wins over structure
};

// A negative result is minus the offset of an unclosed quote or bracket or of a stray closing one,
// e.g. "ab(x" gives -2; a mark at offset 1 would give -1, which reads as not found, and one at 0
// gives 0.
TEST(StrDomain, PosexSkipsQuotesAndGroups) {
    run_cases(kPosexCases);
}

// Each of \r, \n, \r\n and \n\r becomes \r\n: "\n\n\r\r" reads as \n, then the pair \n\r, then \r,
// giving three line breaks. Wrapping puts the separator after the blank, uses "\n\r" when the
// separator is empty, keeps quoted runs whole and can also break after - and .
const Case kLineCases[] = {
    {"str-adjustlinebreaks.1", "a\rb\nc\r\nd\n\re", "str.adjustlinebreaks(&t)", "a\r\nb\r\nc\r\nd\r\ne"},
    {"str-adjustlinebreaks.2", "\n\n\r\r", "str.adjustlinebreaks(&t)", "\r\n\r\n\r\n"},
    {"str-adjustlinebreaks.3", "plain", "str.adjustlinebreaks(&t)", "plain"},
    {"str-wraptext.1", "aaa bbb ccc", "str.wraptext(&t,\"|\",5)", "aaa |bbb |ccc"},
    {"str-wraptext.2", "say 'a b c' now", "str.wraptext(&t,\"|\",4)", "say |'a b c' |now"},
    {"str-wraptext.3", "ab|cd ef", "str.wraptext(&t,\"|\",4)", "ab|cd |ef"},
    {"str-wraptext.4", "aaa bbb", "str.wraptext(&t,\"\",3)", "aaa \n\rbbb"},
    {"str-wraptext.5", "aaa,  bbb", "str.wraptext(&t,\"|\",4)",
     "aaa, |bbb"},                                                          // the second blank starts no line
    {"str-wraptext.6", "abcdefgh", "str.wraptext(&t,\"|\",3)", "abcdefgh"}, // nowhere to break
    {"str-wraptext.7", "one two", "str.wraptext(&t,\"|\")", "one two"},     // width 80
    {"str-wraptext.8", "a-b.c d", "str.wraptext(&t,\"|\",2)", "a-|b.|c |d"},
    {"str-wraptext.9", "aa \"b c\" d", "str.wraptext(&t,\"|\",2)", "aa |\"b c\" |d"},
};

TEST(StrDomain, LineBreaksAndWrapping) {
    run_cases(kLineCases);
}

// Valid UTF-8 texts count, cut and search in characters and fold every letter; Windows-1252 texts
// (not valid UTF-8) keep the byte rules.
const Case kCharacterCases[] = {
    {"str-utf8.1", "дядя", "str.len(&t)", "4"},
    {"str-utf8.2", "дядя", "str.sub(&t,1,2)", "яд"},
    {"str-utf8.3", "дядя", "str.sub(&t,4)", ""},
    {"str-utf8.4", "дядя", "str.sub(&t,5)", kNoText},
    {"str-utf8.5", "ёж", "str.left(&t,1)", "ё"},
    {"str-utf8.6", "ёж", "str.right(&t,1)", "ж"},
    {"str-utf8.7", "ёж", "str.right(&t,3)", "ёж"},
    {"str-utf8.8", "日本語", "str.left(&t,9)", "日本語"},
    {"str-utf8.9", "дядя", "str.pos(&t,\"Я\",0)", "1"},
    {"str-utf8.10", "дядя", "str.pos(&t,\"Я\",1)", kNoText},
    {"str-utf8.11", "дядя", "str.pos(&t,\"я\",1,2)", "3"},
    {"str-utf8.12", "дядя", "str.pos(&t,\"я\",1,5)", kNoText},
    {"str-utf8.13", "ab日本", "str.pos(&t,\"本\",1)", "3"},
    {"str-utf8.14", "ю\"x\"x", "str.posex(&t,x,1,0,1)", "4"},
    {"str-utf8.15", "жжж(x", "str.posex(&t,x,1,0,0,0,1)", "-3"},
    {"str-utf8.16", "ЖЖx", "str.posex(&t,\"жx\",0)", "1"},
    {"str-utf8.17", "ёлка Ёж", "str.replace(&t,\"Ё\",\"е\")", "елка еж"},
    {"str-utf8.18", "ёлка Ёж", "str.replace(&t,\"Ё\",\"е\",1)", "ёлка еж"},
    {"str-utf8.19", "ааа ббб ввв", "str.wraptext(&t,\"|\",5)", "ааа |ббб |ввв"},
    {"str-utf8.20", "straße Ǆ", "str.upper(&t)", "STRAßE Ǆ"}, // simple mappings: ß has no single capital
    {"str-utf8.21", "ΑΒΓ Ǆ", "str.lower(&t)", "αβγ ǆ"},
    {"str-utf8.22", "Ⱥ", "str.lower(&t)", "ⱥ"}, // two bytes become three
    {"str-utf8.23", "xȺy", "str.pos(&t,\"ⱥy\",0)", "1"},
    {"str-utf8.24", "xȺyȺ", "str.replace(&t,\"ⱥ\",\"-\")", "x-y-"},
    {"str-1252.1", "\xE9t\xE9", "str.len(&t)", "3"},
    {"str-1252.2", "\xE9t\xE9", "str.upper(&t)", "\xE9T\xE9"},
    {"str-1252.3", "\xE9t\xE9", "str.sub(&t,1,1)", "t"},
    {"str-1252.4", "\xC9t\xE9", "str.pos(&t,\"\xE9\",0)", "2"}, // É and é do not fold
    {"str-1252.5", "\xD1\x8F\xFF", "str.len(&t)", "3"},         // UTF-8 with one bad byte: bytes
};

// Lowering can make a character take more bytes (Ⱥ to ⱥ), and a single invalid byte makes the
// whole text count in bytes.
TEST(StrDomain, CharactersInUtf8AndBytesOtherwise) {
    run_cases(kCharacterCases);
}

// Code 0 is skipped because str.char(0) gives "", so there is nothing to read back; codes from
// -128 show that bytes 128..255 read back as negative numbers.
TEST(StrDomain, CharactersRoundTripThroughNumChar) {
    test::ScriptFixture fixture;
    for (int code = -128; code < 128; ++code) {
        // Every byte, the grammar's own too: a spliced result is text, never structure.
        if (code == 0) continue;
        // Grammar bytes such as quotes, commas and brackets are included; their round trip shows
        // the spliced character stays text.
        std::string statement = "num.char(str.char(" + std::to_string(code) + "))";
        EXPECT_EQ(fixture.result_of(statement), std::to_string(code)) << statement;
    }
}

// str.shout is no built-in word, so the statement falls through to the script's function.str:shout
// with the bare word hey as its argument.
TEST(StrDomain, UnknownWordCallsTheScriptFunction) {
    test::ScriptFixture fixture;
    fixture.load(
        "event.go\n&r = str.shout(hey)\nevent.end\nfunction.str:shout(&w)\nreturn(&w!)\nfunction.end\n");
    // Raising the loaded event runs the assignment that calls the function.
    fixture.raise();
    EXPECT_EQ(fixture.variable("r"), "hey!");
}

} // namespace
} // namespace rova
