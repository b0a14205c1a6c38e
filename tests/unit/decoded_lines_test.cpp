// Lines decoded at load against the textual split: the fuzz target's seeds and a fixed series of random
// images must run the same both ways, and a decoded line must hold the fields the split gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "decoded_lines_input.h"

namespace {

TEST(DecodedLines, KeptInputsRunTheSameBothWays) {
    int seen = 0;
    const auto folder =
        std::filesystem::path(ROVA_TEST_SOURCE_DIR) / "tests" / "fuzz" / "decoded_lines_seeds";
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(rova::fuzzing::check_decoded_lines(bytes), "") << entry.path().filename();
        ++seen;
    }
    EXPECT_GE(seen, 3);
}

TEST(DecodedLines, RandomImagesRunTheSameBothWays) {
    std::mt19937 random(23);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> bytes(1 + random() % 40);
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        ASSERT_EQ(rova::fuzzing::check_decoded_lines(bytes), "") << "round " << round;
    }
}

// The table-of-cases check of the decoded form itself: which lines are decoded, and their fields.
TEST(DecodedLines, PlainLinesHoldTheirFields) {
    struct Case {
        std::string_view written;
        bool decoded;
        std::vector<std::string_view> keywords;
        std::vector<std::string_view> arguments;
    };
    const Case cases[] = {
        {"for.next()", true, {"for", "next"}, {""}},
        {"s(1,,3)", true, {"s"}, {"1", "", "3"}},
        {"a.b.c.d.e.f.g(1)", true, {"a", "b", "c", "d", "e", "f"}, {"1"}},
        {"abcdefghijabcdefghijabcdefghijabcdefghij(x)", true, {"abcdefghijabcdefghijabcdefghija"}, {"x"}},
        {"s([&a])", false, {}, {}}, // a group: put together at run time
        {"s(1", true, {"s"}, {""}}, // cut short: the closer's place holds the last byte
        {"s", false, {}, {}},       // no argument part: the run-time split reports it
        {"s()", true, {"s"}, {""}},
        {"s(1,2,3,4,5,6,7,8,9,10,11,12,13,14)", false, {}, {}}, // too many fields
    };
    for (const Case& c : cases) {
        auto image = rova::ScriptImage::from_text(rova::fuzzing::decoded_line_text(c.written) + "\n");
        ASSERT_FALSE(image.is_error()) << c.written;
        const rova::ScriptImage& lines = image.value();
        ASSERT_EQ(lines.is_decoded(0), c.decoded) << c.written;
        if (!c.decoded) continue;
        const std::string_view statement = lines.statement(0);
        std::vector<std::string_view> keywords;
        for (const rova::FieldSpan& field : lines.decoded_keywords(0))
            keywords.push_back(statement.substr(field.offset, field.length));
        std::vector<std::string_view> arguments;
        for (const rova::FieldSpan& field : lines.decoded_arguments(0))
            arguments.push_back(statement.substr(field.offset, field.length));
        EXPECT_EQ(keywords, c.keywords) << c.written;
        EXPECT_EQ(arguments, c.arguments) << c.written;
    }
}

// Lines with groups: which take their fields from values put in, which are joined from their plain
// reads and split, which are put together from steps, and which keep the byte scan.
TEST(DecodedLines, GroupLinesTakeTheirDecodedForm) {
    enum class Form { ReadFields, Joined, Steps, Scan };
    struct Case {
        std::string_view written;
        Form form;
        std::vector<std::string_view> keywords; // read fields: the keyword fields
        std::size_t arguments = 0;              // read fields: how many argument fields
    };
    const Case cases[] = {
        {"&s=s([&s]+1)", Form::ReadFields, {"s"}, 1},
        {"a.b(x[&s],,[&t])", Form::ReadFields, {"a", "b"}, 3},
        {"[&f](1)", Form::Joined},      // a value in the keyword part could change the keyword fields
        {"s([&s]", Form::Joined},       // the byte taken off the last field would come from a value
        {"s(\x1a,[&s])", Form::Joined}, // escapes
        {"s([&b{[&k]}])", Form::Steps}, // a read with an index
        {"s([?([~[&k]<9],a,b)])", Form::Steps},
        {"s([f(1)]\x1a,)", Form::Steps},
        {"s([&s)", Form::Scan},     // a group never closed
        {"s(]1[g()])", Form::Scan}, // a stray closer
    };
    for (const Case& c : cases) {
        auto loaded = rova::ScriptImage::from_text(rova::fuzzing::decoded_line_text(c.written) + "\n");
        ASSERT_FALSE(loaded.is_error()) << c.written;
        const rova::ScriptImage& image = loaded.value();
        const Form form = image.has_read_fields(0)              ? Form::ReadFields
                          : !image.plain_read_pieces(0).empty() ? Form::Joined
                          : !image.expansion_steps(0).empty()   ? Form::Steps
                                                                : Form::Scan;
        EXPECT_EQ(form, c.form) << c.written;
        if (form != Form::ReadFields) continue;
        std::vector<std::string_view> keywords;
        for (const rova::FieldSpan& field : image.decoded_keywords(0))
            keywords.push_back(image.statement(0).substr(field.offset, field.length));
        EXPECT_EQ(keywords, c.keywords) << c.written;
        EXPECT_EQ(image.decoded_arguments(0).size(), c.arguments) << c.written;
    }
}

// Which lines may have their value summed without a dispatch: `s` with one argument field of reads.
TEST(DecodedLines, SumValuesAreKnownAtLoad) {
    const std::pair<std::string_view, bool> cases[] = {
        {"&s=s([&s]+1)", true},    {"&t=s([&u])", true},     {"s([&s]+1)", true},
        {"&s=s([&s]+1,2)", false}, {"&s=s(1)", false},       {"&s=t([&s]+1)", false},
        {"&s=s.x([&s]+1)", false}, {"&s=ss([&s]+1)", false}, {"&s=s([&b{[&k]}]+1)", false},
    };
    for (const auto& [written, summed] : cases) {
        auto loaded = rova::ScriptImage::from_text(rova::fuzzing::decoded_line_text(written) + "\n");
        ASSERT_FALSE(loaded.is_error()) << written;
        EXPECT_EQ(loaded.value().is_value_of_sum(0), summed) << written;
    }
}

// A sum whose reads each stand whole as an operand is kept as terms; digits running into a read, reads
// side by side, operands too long and signs before the first operand are read as text.
TEST(DecodedLines, SumsOfWholeOperandsAreTerms) {
    const std::pair<std::string_view, std::size_t> cases[] = {
        {"&s=s([&s]+1)", 2}, {"&s=s([&s]-12+[&t])", 3}, {"&t=s([&u])", 1},           {"&s=s(1[&s])", 0},
        {"&s=s([&s]7)", 0},  {"&s=s([&s][&t])", 0},     {"&s=s(123456789+[&s])", 0}, {"&s=s(-[&s])", 0},
        {"&s=s([&s]+)", 0},  {"&s=s([&s]*2)", 0},
    };
    for (const auto& [written, terms] : cases) {
        auto loaded = rova::ScriptImage::from_text(rova::fuzzing::decoded_line_text(written) + "\n");
        ASSERT_FALSE(loaded.is_error()) << written;
        EXPECT_EQ(loaded.value().sum_terms(0).size(), terms) << written;
    }
}

// An assignment target whose groups are plain reads is kept as pieces; others are expanded as text.
TEST(DecodedLines, TargetsWithPlainReadsArePieces) {
    const std::pair<std::string_view, bool> cases[] = {
        {"&a{[&k]}=s(1)", true}, {"&a{[&k]}{[&j]}=s(1)", true}, {"&a[&k]=s(1)", true},
        {"&a=s(1)", false},      {"&a{[&b{1}]}=s(1)", false},   {"&a{[&_k]}=s(1)", false},
        {"&a{[&k}=s(1)", false}, {"&a{\x1a[[&k]}=s(1)", false},
    };
    for (const auto& [written, pieces] : cases) {
        auto loaded = rova::ScriptImage::from_text(rova::fuzzing::decoded_line_text(written) + "\n");
        ASSERT_FALSE(loaded.is_error()) << written;
        EXPECT_EQ(!loaded.value().target_pieces(0).empty(), pieces) << written;
    }
}

} // namespace

// Assignments of s and ? whose groups are reads, element reads, conditions and inner s/? calls are
// put together at once; any other shape keeps the general path.
TEST(DecodedLines, ValueLinesAreKnownAtLoad) {
    const std::pair<std::string_view, bool> cases[] = {
        {"&a{[&k]}=s(x[&i])", true},
        {"&u=s([&a{[&k]}])", true},
        {"&k=s([?([~[&k]<9],[&k]+1,0)])", true},
        {"&k=?([~[&k]<9],[&k]+1,0)", true},
        {"&a{}=s([&s])", true},  // the whole array: decided at run time, by the general path
        {"&s=s([&s]+1)", false}, // the sum path has it
        {"&u=s([f()])", false},
        {"&u=s([&_m])", false},
        {"&u=s([&a{[&b{1}]}])", false}, // an element read inside an index
        {"&u=s([~[&s]<[~1]])", false},  // a condition inside a condition
        {"s([&s])", false},             // no target
        {"&u=s([&s]", false},           // the closer the split takes off would be a value's byte
        {"&u=s(\x1a,[&s])", false},     // escapes
        {"&a[&k]=s([&s])", false},      // a target name put together
        {"&u=t([&s])", false},
        {"&u=s.x([&s])", false},
        {"&u=s([&s],1,2,3,4,5,6,7,8,9,10,11,12,13)", false},
        {"&u=s([s([s([s([s([s([s([s([&s])])])])])])])])", true},
        {"&u=s([s([s([s([s([s([s([s([s([&s])])])])])])])])])", false}, // deeper than kept open at once
    };
    for (const auto& [written, value_line] : cases) {
        auto loaded = rova::ScriptImage::from_text(rova::fuzzing::decoded_line_text(written) + "\n");
        ASSERT_FALSE(loaded.is_error()) << written;
        EXPECT_EQ(loaded.value().has_value_line(0), value_line) << written;
    }
}

// A condition of one comparison of a read with literal bytes or with another read is compared from
// the values; any other condition is put together as text.
TEST(DecodedLines, OneComparisonConditionsAreComparedInPlace) {
    const std::pair<std::string_view, bool> cases[] = {
        {"&u=?([~[&s]<9],a,b)", true},         {"&u=?([~9>[&s]],a,b)", true},
        {"&u=?([~[&s]=[&t]],a,b)", true},      {"&u=?([~[&s]=],a,b)", true},
        {"&u=?([~[&s]<9|[&s]>2],a,b)", false}, // two comparisons
        {"&u=?([~[&s]<<9],a,b)", false},       // two operators: reported
        {"&u=?([~[&s]],a,b)", false},          // no operator
        {"&u=?([~[&s]x<9],a,b)", false},       // literal bytes on the read's side
        {"&u=?([~[&s]<[&t]x],a,b)", false},    {"&u=?([~[&a{1}]<9],a,b)", false}, // an element read
    };
    for (const auto& [written, compared] : cases) {
        auto loaded = rova::ScriptImage::from_text(rova::fuzzing::decoded_line_text(written) + "\n");
        ASSERT_FALSE(loaded.is_error()) << written;
        const rova::ScriptImage& image = loaded.value();
        ASSERT_TRUE(image.has_value_line(0)) << written;
        const auto parts = image.value_parts(image.value_line(0));
        const bool any = std::any_of(parts.begin(), parts.end(), [](const rova::ValuePart& part) {
            return part.kind() == rova::ValueOp::Comparison;
        });
        EXPECT_EQ(any, compared) << written;
    }
}

// A decoded line puts its statement together from the values before it knows whether it can go on; a
// statement that grows too long takes the general path, which reports it with the last statement's
// fields. Those must still be whole.
TEST(DecodedLines, ALineTooLongLeavesTheLastFieldsWhole) {
    std::vector<std::string> lines = {"&a=s(xxxxxxxxxxxxxxxx)"};
    for (int i = 0; i < 14; ++i)
        lines.push_back("&a=s([&a][&a])"); // 256 KiB
    lines.push_back("&q=s([&a])");
    for (int i = 0; i < 2; ++i)
        lines.push_back("&a=s([&a][&a])");
    lines.push_back("&t=s([&a][&q])"); // 1.25 MiB: two of them pass the statement's limit
    lines.push_back("&k=s(a)");
    const std::pair<std::string_view, rova::LineForm> cases[] = {
        {"&s=s([&t]+[&t])", rova::LineForm::SumOfReads},
        {"&r=str.len([&t][&t])", rova::LineForm::ReadFields},
        {"&u=?(1,[&t][&t])", rova::LineForm::Value},
        {"str.len([&t][&t]\x1a,)", rova::LineForm::PlainReads},
    };
    for (const auto& [failing, form] : cases) {
        std::string image = rova::fuzzing::decoded_line_text("event.go()") + "\n";
        for (const std::string& line : lines)
            image += rova::fuzzing::decoded_line_text(line) + "\n";
        image += rova::fuzzing::decoded_line_text("&w=s([&k]bc)") + "\n"; // its fields in the split buffer
        image += rova::fuzzing::decoded_line_text(failing) + "\n";
        image += rova::fuzzing::decoded_line_text("event.end()") + "\n";
        auto loaded = rova::ScriptImage::from_text(image);
        ASSERT_FALSE(loaded.is_error());
        EXPECT_EQ(loaded.value().form(static_cast<int>(lines.size()) + 2), form) << failing;

        const std::string decoded = rova::fuzzing::run_decoded_or_textual(image, true);
        // Compared whole but not printed: the outcome holds megabytes.
        EXPECT_TRUE(decoded == rova::fuzzing::run_decoded_or_textual(image, false)) << failing;
        EXPECT_NE(decoded.find("Check syntaxe"), std::string::npos) << failing;
        EXPECT_NE(decoded.find("~s(abc)^"), std::string::npos) << failing;
    }
}

// What such lines store, and the errors their values and indexes lead to, are the general path's.
TEST(DecodedLines, ValueLinesStoreWhatTheGeneralPathStores) {
    struct Case {
        std::vector<std::string_view> lines;
        std::string_view expected; // a line of the outcome: a variable and its elements, or the report
    };
    const Case cases[] = {
        {{"&k=s(0)", "&i=s(7)", "&a{[&k]}=s(x[&i])", "&u=s([&a{[&k]}])", "&k=s([?([~[&k]<9],[&k]+1,0)])"},
         "\nu:0 x7"},
        {{"&k=s(8)", "&k=?([~[&k]<9],[&k]+1,0)"}, "\nk:0 8+1"},
        {{"&k=s(9)", "&k=s([?([~[&k]<9],[&k]+1,0)])"}, "\nk:0 0"},
        {{"&w=s(Beta)", "&u=?([~[&w]=beta],B,x)"}, "\nu:0 B"},
        {{"&w=s(Beta)", "&u=?([&w])"}, "\nu:0 Beta"},
        {{"&s=s(4)", "&u=s([&s]*2)"}, "\nu:0 8"},
        {{"&s=s(4)", "&a{3}=s([&s])"}, "\na:3    4"},                      // gaps are empty elements
        {{"&a{[&zz]}=s(p^^q)"}, "\na:1 p q"},                              // the whole array
        {{"&m=s(a\x1a,b)", "&u=s([&a{[&m]}])"}, "Invalid variable index"}, // a marker in the index
        {{"&n=s(-2)", "&a{[&n]}=s(y)"}, "Invalid variable index"},
        {{"&h=s(9999999)", "&a{[&h]}=s(y)"}, "Invalid variable index"},
        {{"&u=s([&a{x}])"}, "Invalid variable index"},
        {{"&s=s(1)", "&u=?([~[&s]<<2],a,b)"}, "conditional expression"},
        {{"&u=s([~])"}, "conditional expression"},
        {{"&m=s(a\x1a,b)", "&u=s(y[&m]z)"},
         "\nu:0 ya\x8E"
         "bz"}, // a value with a separator
        {{"&m=s(a\x1a)b)", "&u=?([&m],1,2)"}, "\nu:0 2"},
        // Conditions of one comparison: numbers by value, texts ignoring case, and values holding a
        // condition's own bytes, which make the condition more than one comparison.
        {{"&s=s(10)", "&t=s(9)", "&u=?([~[&s]>[&t]],y,n)"}, "\nu:0 y"},
        {{"&s=s(3)", "&u=?([~2<[&s]],y,n)"}, "\nu:0 y"},
        {{"&s=s(abc)", "&u=?([~[&s]=ABC],y,n)"}, "\nu:0 y"},
        {{"&c=s(9|1)", "&u=?([~[&c]<5],y,n)"}, "\nu:0 y"},
        {{"&c=s(a<b)", "&u=?([~[&c]<9],y,n)"}, "conditional expression"},
        {{"&u=?([~[&zz]<1],y,n)"}, "\nu:0 y"}, // an unset variable is empty
    };
    for (const Case& c : cases) {
        std::string image = rova::fuzzing::decoded_line_text("event.go()") + "\n";
        for (std::string_view line : c.lines)
            image += rova::fuzzing::decoded_line_text(line) + "\n";
        image += rova::fuzzing::decoded_line_text("event.end()") + "\n";
        const std::string decoded = rova::fuzzing::run_decoded_or_textual(image, true);
        EXPECT_EQ(decoded, rova::fuzzing::run_decoded_or_textual(image, false)) << c.lines.back();
        EXPECT_NE(decoded.find(c.expected), std::string::npos) << c.lines.back() << "\n" << decoded;
    }
}
