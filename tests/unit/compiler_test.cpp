// Compile line and compile source: the worked examples, the rules one by one, results and limits.
#include "compiler/compiler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using rova::compiler::compile_line;
using rova::compiler::CompileResult;

// Expected images are written with <XX> for a byte in hexadecimal: "s<8F>5<90>".
std::string bytes(std::string_view notation) {
    // Copies the notation byte by byte and turns each <XX> into the one byte it names, but only
    // when a '>' sits exactly three places after the '<'. Any other '<' is copied as is, such as a
    // lone one or one too near the end. For example, "s<8F>5" becomes the three bytes 's', 0x8F,
    // '5'.
    std::string out;
    for (std::size_t i = 0; i < notation.size(); ++i) {
        // The test i + 3 < size guards the read of notation[i + 3]. For "<8F>" at i = 0 the size
        // is 4, so 3 < 4 holds and index 3 is '>'.
        if (notation[i] == '<' && i + 3 < notation.size() && notation[i + 3] == '>') {
            // std::stoi in base 16 reads the two characters between the angles. Two hex digits
            // give at most 0xFF, which is then narrowed to char.
            out += static_cast<char>(std::stoi(std::string(notation.substr(i + 1, 2)), nullptr, 16));
            // Skips the two digits and the '>'. The loop's own ++i then steps past the last of the
            // four characters.
            i += 3;
        } else {
            out += notation[i];
        }
    }
    return out;
}

// The reverse, for readable failure messages.
std::string notation(std::string_view image) {
    // Maps each nibble to an upper-case digit, so the output matches the upper-case notation used
    // in the tables.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (char c : image) {
        auto byte = static_cast<unsigned char>(c);
        // Bytes below 0x20, from 0x7F up, and '<' itself are written as <XX>. Escaping '<' means
        // every '<' in the output starts a four-character group, so the mapping is one-to-one.
        if (byte < 0x20 || byte >= 0x7F || c == '<') {
            out += '<';
            // The high nibble comes first, then the low one. For 0x8F, 0x8F >> 4 is 8 and 0x8F &
            // 15 is 15, giving "<8F>".
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
            out += '>';
        } else {
            out += c;
        }
    }
    return out;
}

// One table row holds the gtest name suffix, a source line, and the image compile_line must
// produce. Both texts are decoded with bytes() before use.
struct ImageCase {
    const char* name;
    const char* source; // in <XX> notation too
    const char* image;
};

// Fixture shared by the four image tables below. Each table is instantiated under its own prefix.
class CompilesTo : public testing::TestWithParam<ImageCase> {};

TEST_P(CompilesTo, Image) {
    const ImageCase& c = GetParam();
    // The source is decoded first, so raw bytes such as 0x08 or 0xD1 reach the compiler as they
    // are.
    auto line = compile_line(bytes(c.source));
    // ASSERT ends the case here, so *line.image below is never read when compilation failed.
    ASSERT_EQ(line.result, CompileResult::Compiled) << c.source;
    ASSERT_TRUE(line.image.has_value()) << c.source;
    // Both sides go through notation(), so a mismatch prints readable <XX> text. Because the
    // mapping is one-to-one, equal notations mean equal bytes.
    EXPECT_EQ(notation(*line.image), notation(bytes(c.image))) << c.source;
}

// compiler-example.N: the worked examples, byte for byte.
const ImageCase kWorkedExamples[] = {
    {"example_1", "&x = 5", "&x=s<8F>5<90>"},
    {"example_2", "event.load", "event<8E>load<8F><90>"},
    {"example_3", "event.window:timer", "event<8E>window:timer<8F><90>"},
    {"example_4", "window.3.pos(10,20)", "window<8E>3<8E>pos<8F>10<8E>20<90>"},
    {"example_5", "window.&w.visible(0)", "window<8E><0E>&w<0F><8E>visible<8F>0<90>"},
    {"example_6", "if(&x>=10)", "if<8F><0E><10><0E>&x<0F><06>10<0F><90>"},
    {"example_7", "function.add(&a,&b)", "function<8E>add<8F>a<8E>b<90>"},
    {"example_8", "s(str.upper(str.lower(\"A\")))",
     "s<8F><0E>str<8E>upper<8F><0E>str<8E>lower<8F>A<90><0F><90><0F><90>"},
    {"example_9", "&y=?(&a>1,\"big\",\"small\")",
     "&y=s<8F><0E>?<8F><0E><10><0E>&a<0F><03>1<0F><8E>big<8E>small<90><0F><90>"},
    {"example_10", "s(&list[&i])", "s<8F><0E>&list[<0E>&i<0F>]<0F><90>"},
    {"example_11", "draw.text(\"A, b.\", 10)", "draw<8E>text<8F>A, b.<8E>10<90>"},
};
// The lambda names each instance after its row, for example
// WorkedExamples/CompilesTo.Image/example_4. gtest requires these names to be unique and made only
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, CompilesTo, testing::ValuesIn(kWorkedExamples),
                         [](const auto& info) { return std::string(info.param.name); });

// compiler-rule.N: each rule of the compiler on its own.
const ImageCase kRules[] = {
    // Comments: only a first slash that starts "//" cuts.
    {"comment_cut", "x = 8 // note", "x<8F>8<90>"},
    {"comment_kept_after_lone_slash", "x = 4/2 // note", "x<8F>4/2//note<90>"},
    {"comment_inside_quotes_kept", "s(\"a//b\") // c", "s<8F>a//b<90>"},
    // Quotes and the quote stand-in.
    {"quoted_text_kept", "s(\"Hello (World), A.B\")", "s<8F>Hello (World), A.B<90>"},
    {"quote_stand_in", "s(\"say <0C>hi<0C>\")", "s<8F>say \"hi\"<90>"},
    {"dot_splits_unquoted", "s(1.5)", "s<8F>1<8E>5<90>"},
    {"dot_kept_quoted", "s(\"1.5\")", "s<8F>1.5<90>"},
    // Blanks and case.
    {"blanks_and_case", "  Window . 3 . Left ( 100 )", "window<8E>3<8E>left<8F>100<90>"},
    {"backspace_is_blank", "s(<08>a<08>)", "s<8F>a<90>"},
    {"tab_indented_assignment", "<09><09>&x<09>=<09>5", "&x=s<8F>5<90>"},
    {"arithmetic_parentheses", "s((1+2)*3)", "s<8F><8F>1+2<90>*3<90>"},
    {"comma_in_arithmetic_does_not_split", "s((1,2))", "s<8F><8F>1<8E>2<90><90>"},
    // Constants.
    {"true_false", "window.3.visible(true,false)", "window<8E>3<8E>visible<8F>1<8E>0<90>"},
    {"null_removed", "s(null)", "s<8F><90>"},
    {"constants_whole_words_only", "s(trueness,untrue,nullify)", "s<8F>trueness<8E>untrue<8E>nullify<90>"},
    {"constant_not_at_line_start", "true(false)", "true<8F>0<90>"},
    {"constant_not_a_variable_name", "s(&true)", "s<8F><0E>&true<0F><90>"},
    {"constant_quoted_kept", "s(\"true\")", "s<8F>true<90>"},
    // Assignment.
    {"assignment_of_call", "&n = str.len(&s)", "&n=s<8F><0E>str<8E>len<8F><0E>&s<0F><90><0F><90>"},
    {"assignment_indexed_target", "&a[&i] = 1", "&a[<0E>&i<0F>]=s<8F>1<90>"},
    {"assignment_empty", "&x =", "&x=s<8F><90>"},
    {"not_assignment_when_call_first", "&f(1)", "<0E>&f<0F><8F>1<90>"},
    {"equals_ends_keyword_part", "x.y = 5", "x<8E>y<8F>5<90>"},
    // Variable reads.
    {"read_in_arithmetic", "s(&a+&b*2)", "s<8F><0E>&a<0F>+<0E>&b<0F>*2<90>"},
    {"read_whole_array", "s(&a[])", "s<8F><0E>&a[]<0F><90>"},
    {"read_dynamic_name", "s(&_n[2])", "s<8F><0E>&_n[2]<0F><90>"},
    {"read_nested_index", "s(&a[&b[&c]])", "s<8F><0E>&a[<0E>&b[<0E>&c<0F>]<0F>]<0F><90>"},
    {"read_index_with_call", "s(&a[str.len(&s)])",
     "s<8F><0E>&a[<0E>str<8E>len<8F><0E>&s<0F><90><0F>]<0F><90>"},
    {"read_name_characters", "s(&mouse:x_1@w)", "s<8F><0E>&mouse:x_1@w<0F><90>"},
    {"read_not_in_quotes", "s(\"&x\")", "s<8F>&x<90>"},
    {"lone_ampersand_literal", "s(a&)", "s<8F>a&<90>"},
    // Calls inside arguments.
    {"call_plain_word", "s(abc)", "s<8F>abc<90>"},
    {"call_after_operator", "s(1+num.abs(-3))", "s<8F>1+<0E>num<8E>abs<8F>-3<90><0F><90>"},
    {"call_not_after_name_char", "s(&f(1))", "s<8F><0E>&f<0F><8F>1<90><90>"},
    {"call_three_deep", "s(a(b(c(1))))", "s<8F><0E>a<8F><0E>b<8F><0E>c<8F>1<90><0F><90><0F><90><0F><90>"},
    {"call_with_dynamic_window", "s(window.&w.left())",
     "s<8F><0E>window<8E><0E>&w<0F><8E>left<8F><90><0F><90>"},
    {"call_second_argument", "s(1,str.len(x),2)", "s<8F>1<8E><0E>str<8E>len<8F>x<90><0F><8E>2<90>"},
    {"call_after_comparison", "if(yes=str.lower(&a))",
     "if<8F><0E><10>yes<04><0E>str<8E>lower<8F><0E>&a<0F><90><0F><0F><90>"},
    // Conditions.
    {"while_condition", "while(&i<10)", "while<8F><0E><10><0E>&i<0F><02>10<0F><90>"},
    {"condition_operators", "if(&a<>1&&&b!=2||&c==3)",
     "if<8F><0E><10><0E>&a<0F><01>1<08><0E>&b<0F><01>2<09><0E>&c<0F><04>3<0F><90>"},
    {"condition_operator_order", "if(a<>=b)", "if<8F><0E><10>a<02><06>b<0F><90>"},
    {"condition_quoted_operator_kept", "if(&s=\"a=b\")", "if<8F><0E><10><0E>&s<0F><04>a=b<0F><90>"},
    {"condition_not_for_if_word", "if.else", "if<8E>else<8F><90>"},
    {"while_two_arguments_not_condition", "while(a,b)", "while<8F>a<8E>b<90>"},
    {"question_in_if", "if(?(&a>1,1,0)=1)",
     "if<8F><0E><10><0E>?<8F><0E><10><0E>&a<0F><03>1<0F><8E>1<8E>0<90><0F><04>1<0F><90>"},
    {"question_as_statement", "?(&a=1,x,y)", "?<8F><0E><10><0E>&a<0F><04>1<0F><8E>x<8E>y<90>"},
    {"question_empty_condition", "s(?(,x,y))", "s<8F><0E>?<8F><0E><10><0F><8E>x<8E>y<90><0F><90>"},
    // Loop variables and parameters.
    {"for_loop_variable", "for(&i, 1, 10, 2)", "for<8F>i<8E>1<8E>10<8E>2<90>"},
    {"for_indexed_loop_variable", "for(&a[&j],1,5)", "for<8F>a[<0E>&j<0F>]<8E>1<8E>5<90>"},
    {"for_next", "for.next", "for<8E>next<8F><90>"},
    {"function_end_keeps_reads", "function.end(&x)", "function<8E>end<8F><0E>&x<0F><90>"},
    {"event_end", "event.end", "event<8E>end<8F><90>"},
    {"return_value", "return(&x*3)", "return<8F><0E>&x<0F>*3<90>"},
};
// Same naming as the worked examples, so row names must not repeat within this table.
INSTANTIATE_TEST_SUITE_P(Rules, CompilesTo, testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

// A call inside the condition of `?` stays whole: the condition ends at the first separator or closing
// parenthesis outside any nested group, not inside the call.
const ImageCase kQuestionConditions[] = {
    {"call_in_condition", "&r=?(str.len(&s)>3, long, short)",
     "&r=s<8F><0E>?<8F><0E><10><0E>str<8E>len<8F><0E>&s<0F><90><0F><03>3<0F><8E>long<8E>short<90><0F><90>"},
    {"call_with_two_arguments_in_condition", "s(?(str.find(&s,x)=0,no,yes))",
     "s<8F><0E>?<8F><0E><10><0E>str<8E>find<8F><0E>&s<0F><8E>x<90><0F><04>0<0F><8E>no<8E>yes<90><0F><90>"},
    {"question_inside_question_condition", "s(?(?(&a>1,1,0)=1,x,y))",
     "s<8F><0E>?<8F><0E><10><0E>?<8F><0E><10><0E>&a<0F><03>1<0F><8E>1<8E>0<90><0F><04>1<0F><8E>x<8E>y<90><0F>"
     "<90>"},
    {"only_one_argument", "s(?(&a<2))", "s<8F><0E>?<8F><0E><10><0E>&a<0F><02>2<0F><90><0F><90>"},
    // Without a call in the condition the cut is where it always was: the first separator.
    {"no_call_first_separator", "s(?((1,2)>1,x,y))",
     "s<8F><0E>?<8F><0E><10><8F>1<0F><8E>2<90>>1<8E>x<8E>y<90><0F><90>"},
};
// Same naming scheme; the rows here check where the condition of ? ends.
INSTANTIATE_TEST_SUITE_P(QuestionConditions, CompilesTo, testing::ValuesIn(kQuestionConditions),
                         [](const auto& info) { return std::string(info.param.name); });

// Marker bytes in source text: in quotes each is escaped with <1A> (and <1A> itself too); outside
// quotes such a byte is part of a character and is kept as quoted text would be.
const ImageCase kMarkerBytes[] = {
    {"quoted_utf8_letters", "system.message(\"<D1><8E><D1><8F><D0><90>\")",
     "system<8E>message<8F><D1><1A><8E><D1><1A><8F><D0><1A><90><90>"},
    {"quoted_group_bytes", "s(\"<0E>&x<0F><10>\")", "s<8F><1A><0E>&x<1A><0F><1A><10><90>"},
    {"quoted_escape_byte", "s(\"a<1A>b\")", "s<8F>a<1A><1A>b<90>"},
    {"quoted_in_condition", "if(&s=\"<D1><8E>\")", "if<8F><0E><10><0E>&s<0F><04><D1><1A><8E><0F><90>"},
    {"unquoted_utf8_letter", "s(<D1><8E>,x)", "s<8F><D1><1A><8E><8E>x<90>"},
    {"unquoted_escape_byte", "s(a<1A>)", "s<8F>a<1A><1A><90>"},
    {"no_marker_bytes_unchanged", "s(\"<D0><B4><D0><B0> <E6><97><A5>\")",
     "s<8F><D0><B4><D0><B0> <E6><97><A5><90>"},
};
// Same naming scheme; the sources in these rows hold raw bytes written in <XX> notation.
INSTANTIATE_TEST_SUITE_P(MarkerBytes, CompilesTo, testing::ValuesIn(kMarkerBytes),
                         [](const auto& info) { return std::string(info.param.name); });

// Row for a line that must fail. Unlike ImageCase, the source here is used as written, without
// <XX> decoding.
struct ResultCase {
    const char* name;
    const char* source;
    CompileResult result;
};

// Fixture for lines that must be refused.
class CompileFails : public testing::TestWithParam<ResultCase> {};

// Results are compared through code_of, so any two results with the same code count as equal.
// Every failure must also give no image.
TEST_P(CompileFails, WithCodeAndNoImage) {
    const ResultCase& c = GetParam();
    auto line = compile_line(c.source);
    EXPECT_EQ(rova::compiler::code_of(line.result), rova::compiler::code_of(c.result)) << c.source;
    EXPECT_FALSE(line.image.has_value());
}

// unclosed_quote_wins_over_parentheses shows an open quote is reported even when the parentheses
// also fail to balance. In quoted_parenthesis_does_not_count, the ')' between quotes is not
// counted, which leaves the '(' open.
const ResultCase kFailures[] = {
    {"unclosed_quote", "s(\"abc)", CompileResult::UnclosedQuote},
    {"unclosed_quote_wins_over_parentheses", "s(\"abc", CompileResult::UnclosedQuote},
    {"open_parenthesis_missing", "s(a))", CompileResult::UnbalancedParentheses},
    {"close_parenthesis_missing", "s((a)", CompileResult::UnbalancedParentheses},
    {"quoted_parenthesis_does_not_count", "s(a\")\"", CompileResult::UnbalancedParentheses},
    {"keyword_then_close", "s)(", CompileResult::BadKeywordPart},
    {"keyword_then_comma", "window.3.pos 10,20", CompileResult::BadKeywordPart},
    {"text_after_argument_list", "s(1)(2)", CompileResult::BadKeywordPart},
    {"text_after_list_of_assignment", "&x=a)(b", CompileResult::BadKeywordPart},
    {"if_without_argument", "if", CompileResult::BadIf},
    {"if_empty_parentheses", "if()", CompileResult::BadIf},
    {"if_two_arguments", "if(a,b)", CompileResult::BadIf},
    {"if_other_word_two_arguments", "if.x(a,b)", CompileResult::BadIf},
    {"for_without_argument", "for", CompileResult::ForWithoutArgument},
    {"for_empty_parentheses", "for()", CompileResult::ForWithoutArgument},
};
INSTANTIATE_TEST_SUITE_P(Results, CompileFails, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty while() compiles, yet if() and for() are refused in kFailures. So an empty argument
// list is an error for those two words, not for while.
TEST(CompileLine, ResultsThatAreNotErrors) {
    EXPECT_EQ(compile_line("if.else(1,2)").result, CompileResult::Compiled);
    EXPECT_EQ(compile_line("if.end").result, CompileResult::Compiled);
    EXPECT_EQ(compile_line("for.exit").result, CompileResult::Compiled);
    EXPECT_EQ(compile_line("while()").result, CompileResult::Compiled);
}

// A line left empty once blanks, backspaces and a comment are removed still counts as Compiled but
// gives no image. This matches compile_source writing no image line for such lines.
TEST(CompileLine, LineWithNothingLeftGivesNoImage) {
    for (const char* source : {"", "   ", "\t\t", "// only a comment", "  \x08 // c", "   //"}) {
        auto line = compile_line(source);
        EXPECT_EQ(line.result, CompileResult::Compiled) << source;
        EXPECT_FALSE(line.image.has_value()) << source;
    }
}

TEST(CompileLine, LineLengthLimit) {
    // Builds "s(aaa…)" of exactly length bytes: two for "s(", length - 3 letters, and one for ")".
    // A length below 3 would wrap the unsigned subtraction.
    auto line_of = [](std::size_t length) { return "s(" + std::string(length - 3, 'a') + ")"; };
    constexpr std::size_t kLimit = rova::compiler::kMaxLineLength;
    auto below = compile_line(line_of(kLimit - 1));
    auto at = compile_line(line_of(kLimit));
    auto above = compile_line(line_of(kLimit + 1));
    EXPECT_EQ(below.result, CompileResult::Compiled);
    ASSERT_EQ(at.result, CompileResult::Compiled);
    // This image has the same length as its source: 's', one opening byte, the letters, and one
    // closing byte. So an image of exactly kMaxLineLength is accepted.
    EXPECT_EQ(at.image->size(), kLimit);
    // The limit is inclusive: one byte over gives LineTooLong and no image.
    EXPECT_EQ(above.result, CompileResult::LineTooLong);
    EXPECT_FALSE(above.image.has_value());
}

TEST(CompileLine, ImageLongerThanLimitIsRefused) {
    // Every read grows by its two group bytes: a source within the limit can give an image beyond it.
    std::string source = "s(";
    // Appends "&a+" while room is left. Each read becomes <0E>&a<0F>, two bytes longer, so k reads
    // add 2k bytes to the image.
    while (source.size() + 3 < rova::compiler::kMaxLineLength)
        source += "&a+";
    source += ")";
    // The loop stops while there is still room for ")", so the source stays within the limit
    // whatever its value. The image still goes past it.
    ASSERT_LE(source.size(), rova::compiler::kMaxLineLength);
    EXPECT_EQ(compile_line(source).result, CompileResult::LineTooLong);
}

// For depth 2 this gives "s(f(f(1)))": depth f( groups inside s(, closed by depth + 1 parentheses.
std::string nested_calls(int depth) {
    std::string source = "s(";
    for (int i = 0; i < depth; ++i)
        source += "f(";
    source += "1";
    source.append(static_cast<std::size_t>(depth) + 1, ')');
    return source;
}

// For depth 2 this gives "s(&a[&a[1]])": depth index reads, each inside the brackets of the
// previous one.
std::string nested_reads(int depth) {
    std::string source = "s(";
    for (int i = 0; i < depth; ++i)
        source += "&a[";
    source += "1";
    source.append(static_cast<std::size_t>(depth), ']');
    return source + ")";
}

// Both nested calls and nested index reads are checked against kMaxNesting. Depth equal to the
// limit compiles; one more gives NestingTooDeep.
TEST(CompileLine, NestingLimit) {
    constexpr int kLimit = rova::compiler::kMaxNesting;
    EXPECT_EQ(compile_line(nested_calls(kLimit - 1)).result, CompileResult::Compiled);
    EXPECT_EQ(compile_line(nested_calls(kLimit)).result, CompileResult::Compiled);
    EXPECT_EQ(compile_line(nested_calls(kLimit + 1)).result, CompileResult::NestingTooDeep);
    EXPECT_EQ(compile_line(nested_reads(kLimit)).result, CompileResult::Compiled);
    EXPECT_EQ(compile_line(nested_reads(kLimit + 1)).result, CompileResult::NestingTooDeep);
    // Arithmetic parentheses do not recurse and have no such limit.
    std::string deep = "s(" + std::string(10'000, '(') + "1" + std::string(10'000, ')') + ")";
    EXPECT_EQ(compile_line(deep).result, CompileResult::Compiled);
}

// Pins the exact text for three of the codes.
TEST(CompileLine, DescribesEveryCode) {
    EXPECT_EQ(rova::compiler::describe(CompileResult::UnclosedQuote), "a double quote is not closed");
    EXPECT_EQ(rova::compiler::describe(CompileResult::ForWithoutArgument), "for with no argument");
    EXPECT_EQ(rova::compiler::describe(CompileResult::UnbalancedParentheses),
              "parentheses outside quotes do not balance");
}

} // namespace

namespace {

// Takes the image by value, runs complement on the copy and returns it. The expectations below
// show this gives back the plain bytes of compile_source's output.
std::string uncomplemented(std::string image) {
    rova::compiler::complement(image);
    return image;
}

TEST(CompileSource, EveryLineEndingAndNoImageLineForEmptyLines) {
    // Mixes CR LF, lone LF and lone CR endings with an empty line, a comment-only line and a blank
    // line. Only four lines carry statements, and each image line ends in CR LF whatever ending
    // its source had.
    auto compiled =
        rova::compiler::compile_source("event.load\r\n\r\n  // comment\n&x = 5\rs(1)\n\n   \nevent.end");
    ASSERT_TRUE(compiled.errors.empty());
    EXPECT_EQ(compiled.image_lines, 4u);
    EXPECT_EQ(
        notation(uncomplemented(compiled.image)),
        notation(bytes("event<8E>load<8F><90>\r\n&x=s<8F>5<90>\r\ns<8F>1<90>\r\nevent<8E>end<8F><90>\r\n")));
}

TEST(CompileSource, ImageIsComplemented) {
    auto compiled = rova::compiler::compile_source("s(A)");
    // "s(A)" gives 's', one byte, 'A', one byte, then CR LF, six bytes in all. So index 4 is the
    // CR.
    ASSERT_EQ(compiled.image.size(), 6u);
    EXPECT_EQ(static_cast<unsigned char>(compiled.image[0]), static_cast<unsigned char>(~'s' & 0xFF));
    EXPECT_EQ(static_cast<unsigned char>(compiled.image[1]), 0x70); // ~0x8F
    EXPECT_EQ(static_cast<unsigned char>(compiled.image[4]), 0xF2); // ~'\r'
}

TEST(CompileSource, ByteOrderMarkSkipped) {
    // The literal is split after \xBF because a hex escape takes every hex digit that follows. The
    // 'e' of "event" would otherwise join it.
    auto compiled = rova::compiler::compile_source("\xEF\xBB\xBF"
                                                   "event.load\n");
    ASSERT_TRUE(compiled.errors.empty());
    EXPECT_EQ(notation(uncomplemented(compiled.image)), notation(bytes("event<8E>load<8F><90>\r\n")));
}

TEST(CompileSource, ErrorsCarrySourceLineNumbers) {
    // Blank, comment and CR LF lines all count; a lone CR ends a line too.
    auto compiled = rova::compiler::compile_source("event.load\r\n\r\n// c\ns(\"x)\n\rfor\r\nif(a,b)");
    ASSERT_EQ(compiled.errors.size(), 3u);
    EXPECT_EQ(compiled.errors[0].line_number, 4u);
    EXPECT_EQ(compiled.errors[0].result, CompileResult::UnclosedQuote);
    EXPECT_EQ(compiled.errors[1].line_number, 6u);
    EXPECT_EQ(compiled.errors[1].result, CompileResult::ForWithoutArgument);
    EXPECT_EQ(compiled.errors[2].line_number, 7u);
    EXPECT_EQ(compiled.errors[2].result, CompileResult::BadIf);
}

TEST(CompileSource, EmptyText) {
    // Empty input gives no errors, an empty image and zero image lines.
    auto compiled = rova::compiler::compile_source("");
    EXPECT_TRUE(compiled.errors.empty());
    EXPECT_TRUE(compiled.image.empty());
    EXPECT_EQ(compiled.image_lines, 0u);
}

} // namespace

namespace {

// The data folder in the source tree the test was built from.
std::filesystem::path data_folder() {
    // ROVA_TEST_SOURCE_DIR must be defined when the test is built, or this does not compile.
    return std::filesystem::path(ROVA_TEST_SOURCE_DIR) / "tests" / "data" / "compiler";
}

// Binary mode keeps CR bytes that text mode may translate on some platforms. If the file cannot be
// opened, EXPECT records a failure and an empty string is returned.
std::string read_data(const char* name) {
    std::filesystem::path path = data_folder() / name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// fuzz-quoted-line-break.z: a CR inside quotes used to reach the image line, which the loader would split.
TEST(CompileLineFuzzFinds, QuotedLineBreak) {
    std::string source = read_data("fuzz-quoted-line-break.z");
    // Confirms the data file holds a CR, so the test cannot pass on an empty or changed file.
    ASSERT_NE(source.find('\r'), std::string::npos);
    auto line = compile_line(source);
    // The CR is refused with UnrepresentableByte rather than compiled.
    EXPECT_EQ(line.result, CompileResult::UnrepresentableByte);
    EXPECT_FALSE(line.image.has_value());
}

TEST(CompileLine, BytesNoImageLineCanCarry) {
    using namespace std::string_literals;
    // Inside quotes, LF and CR are both refused. Image lines are joined with CR LF, as
    // EveryLineEnding shows.
    EXPECT_EQ(compile_line("s(\"a\nb\")").result, CompileResult::UnrepresentableByte);
    EXPECT_EQ(compile_line("s(\"a\rb\")").result, CompileResult::UnrepresentableByte);
    // The s suffix makes a std::string of all six bytes. A plain char pointer would end at the \0,
    // and the compiler would see only "s(a".
    EXPECT_EQ(compile_line("s(a\0b)"s).result, CompileResult::UnrepresentableByte);
    // Outside quotes a line break is only a blank.
    auto line = compile_line("s(a,\r\nb)");
    ASSERT_EQ(line.result, CompileResult::Compiled);
    EXPECT_EQ(notation(*line.image), notation(bytes("s<8F>a<8E>b<90>")));
}

} // namespace
