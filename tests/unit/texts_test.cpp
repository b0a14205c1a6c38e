// Texts in any language through the whole path: source literal, variables, arrays, whole-array texts,
// function parameters and returns, `?`, conditions and the str functions that count or fold.
#include <gtest/gtest.h>

#include <string>

#include "script_fixture.h"

namespace rova {
namespace {

struct LanguageText {
    const char* name;
    std::string_view text;
    const char* length; // in characters (code points)
    std::string_view upper;
    std::string_view lower;
};

// Cyrillic holds я ю А (their UTF-8 forms end in the image's marker bytes 0x8F, 0x8E, 0x90).
const LanguageText kTexts[] = {
    {"cyrillic", "Привет, мир! я ю Ж А", "20", "ПРИВЕТ, МИР! Я Ю Ж А", "привет, мир! я ю ж а"},
    {"greek", "Καλημέρα κόσμε", "14", "ΚΑΛΗΜΈΡΑ ΚΌΣΜΕ", "καλημέρα κόσμε"},
    {"cjk", "日本語のテキスト", "8", "日本語のテキスト", "日本語のテキスト"},
    {"emoji", "ok 👍🏽 ю", "7", "OK 👍🏽 Ю", "ok 👍🏽 ю"},
    {"combining_accent", "cafe\xCC\x81 Ёж", "8", "CAFE\xCC\x81 ЁЖ", "cafe\xCC\x81 ёж"},
    {"armenian", "Բարեւ Աշխարհ", "12", "ԲԱՐԵՒ ԱՇԽԱՐՀ", "բարեւ աշխարհ"},
};

std::string source_for(std::string_view text) {
    std::string t(text);
    return "event.go\n"
           "&lit = \"" +
           t +
           "\"\n"
           "&copy = &lit\n"
           "&parts[] = \"" +
           t +
           "^^x\"\n"
           "&first = &parts[0]\n"
           "&whole = &parts[]\n"
           "&back = echo(&lit)\n"
           "&q = ?(&lit = \"" +
           t +
           "\", &lit, no)\n"
           "&len = str.len(&lit)\n"
           "&up = str.upper(&lit)\n"
           "&low = str.lower(&lit)\n"
           "&same = ?(&up = &low, 1, 0)\n"
           "&upper_first = str.upper(str.left(&lit, 1))\n"
           "if(&up <> &lit)\n"
           "&differs = 1\n"
           "if.end\n"
           "event.end\n"
           "function.echo(&x)\n"
           "return(&x)\n"
           "function.end\n";
}

TEST(Texts, EveryLanguageKeepsEveryByteOnEveryPath) {
    for (const LanguageText& c : kTexts) {
        test::ScriptFixture fixture;
        fixture.load(source_for(c.text));
        fixture.raise();
        const std::string text(c.text);
        EXPECT_EQ(fixture.variable("lit"), text) << c.name;
        EXPECT_EQ(fixture.variable("copy"), text) << c.name;
        EXPECT_EQ(fixture.variable("first"), text) << c.name;
        EXPECT_EQ(fixture.variable("whole"), text + "^^x") << c.name;
        EXPECT_EQ(fixture.variable("back"), text) << c.name;
        EXPECT_EQ(fixture.variable("q"), text) << c.name;
        EXPECT_EQ(fixture.variable("len"), c.length) << c.name;
        EXPECT_EQ(fixture.variable("up"), std::string(c.upper)) << c.name;
        EXPECT_EQ(fixture.variable("low"), std::string(c.lower)) << c.name;
        EXPECT_EQ(fixture.variable("same"), "1") << c.name; // conditions fold every letter
        EXPECT_EQ(fixture.variable("differs"), std::nullopt) << c.name;
        EXPECT_EQ(fixture.engine.error_report, "") << c.name;
    }
}

TEST(Texts, TheFirstLineOfTheReportPrintsWhole) {
    // The sentence of the report, through the source, a function call with a nested command, and back.
    test::ScriptFixture fixture;
    fixture.load("event.go\n&m = say(\"Привет, мир! я ю Ж 日本語 \"str.len(abc))\nevent.end\n"
                 "function.say(&t)\nvar.inc(said)\nreturn(&t)\nfunction.end\n");
    fixture.raise();
    EXPECT_EQ(fixture.variable("t"), "Привет, мир! я ю Ж 日本語 3");
    EXPECT_EQ(fixture.variable("m"), "Привет, мир! я ю Ж 日本語 3");
    EXPECT_EQ(fixture.variable("said"), "1");
}

TEST(Texts, ConditionsCompareCharactersIgnoringCase) {
    struct Row {
        std::string_view left;
        std::string_view right;
        const char* condition; // with &a and &b
        const char* expected;
    };
    const Row rows[] = {
        {"Ёлка", "ёЛКА", "&a = &b", "1"},
        {"ящик", "Ящик", "&a <> &b", "0"},
        {"ящик", "ЮЛА", "&a > &b", "1"}, // я after ю, whatever the case
        {"Ω", "ω", "&a = &b", "1"},
        {"\xC9T\xC9", "\xE9t\xE9", "&a = &b", "0"}, // Windows-1252: only ASCII letters fold
        {"\xC9T\xC9", "\xC9t\xC9", "&a = &b", "1"},
        {"a\xFF", "A\xFF", "&a = &b", "1"}, // invalid UTF-8 keeps the byte rules
        {"ю", "\xD1", "&a > &b", "1"},      // a prefix is the smaller
    };
    for (const Row& row : rows) {
        test::ScriptFixture fixture;
        fixture.set("a", row.left);
        fixture.set("b", row.right);
        fixture.load(std::string("event.go\n&r = ?(") + row.condition + ", 1, 0)\nevent.end\n");
        fixture.raise();
        EXPECT_EQ(fixture.variable("r"), row.expected)
            << row.left << " " << row.condition << " " << row.right;
    }
}

} // namespace
} // namespace rova
