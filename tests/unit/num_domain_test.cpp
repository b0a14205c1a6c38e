// The num domain, run as compiled statements. Condition texts with operator bytes arrive in &t.
#include <gtest/gtest.h>

#include <set>

#include "script_fixture.h"

namespace rova {
namespace {

// One table row: a label printed on failure, the text preset into &t, the statement to run, and
// the text its result must equal.
struct Case {
    const char* name;
    std::string_view t; // the value of &t before the statement runs
    const char* statement;
    const char* expected;
};

// Each row gets a fresh ScriptFixture, so &t and generator state never carry from one row to the
// next. A row passes only if the result matches and the engine's error_report stays empty, so a
// right value that came with a report still fails.
void run_cases(std::span<const Case> cases) {
    for (const Case& c : cases) {
        test::ScriptFixture fixture;
        fixture.set("t", c.t);
        EXPECT_EQ(fixture.result_of(c.statement), c.expected) << c.name << ": " << c.statement;
        EXPECT_EQ(fixture.engine.error_report, "") << c.name << ": quiet commands report nothing";
    }
}

// Traced values: num.rgb(255,128,1) is 255 + 128*256 + 1*65536 = 98559, which red, green and blue
// take apart again. num.rgb(256,-1) gives 65280 = 255*256, so red 256 adds nothing and green -1
// adds 255. num.char reads the byte 0xE9 as 233-256 = -23. num.not goes by text rather than value:
// "01" gives 1 like "0", while "" and "abc" give 0 like "1".
const Case kArithmeticCases[] = {
    {"num-compute.1", "", "num.compute(abc)", "-2147483645"},
    {"num-compute.2", "", "num.compute(2+3*4)", "14"},
    {"num-compute.3", "", "num.compute((1+2)*3)", "9"},
    {"num-compute.4", "", "num.compute()", "-2147483645"},
    {"num-abs.1", "", "num.abs(-5)", "5"},
    {"num-abs.2", "", "num.abs()", "0"},
    {"num-abs.3", "", "num.abs(-2147483648)", "-2147483648"}, // has no positive twin
    {"num-not.1", "", "num.not(0)", "1"},
    {"num-not.2", "", "num.not(01)", "1"},
    {"num-not.3", "", "num.not(1)", "0"},
    {"num-not.4", "", "num.not()", "0"},
    {"num-not.5", "", "num.not(abc)", "0"},
    {"num-sin.1", "", "num.sin(90,100)", "100"},
    {"num-sin.2", "", "num.sin(180,100)", "0"},
    {"num-sin.3", "", "num.sin(270,10)", "-10"},
    {"num-sin.4", "", "num.sin()", "0"},
    {"num-sin.5", "", "num.sin(45,1000)", "707"},
    {"num-cos.1", "", "num.cos()", "1"},
    {"num-cos.2", "", "num.cos(180,7)", "-7"},
    {"num-cos.3", "", "num.cos(90,1000)", "0"},
    {"num-cos.4", "", "num.cos(-45,1000)", "707"},
    {"num-rgb.1", "", "num.rgb(255,128,1)", "98559"},
    {"num-rgb.2", "", "num.rgb(256,-1)", "65280"},
    {"num-red.1", "", "num.red(98559)", "255"},
    {"num-green.1", "", "num.green(98559)", "128"},
    {"num-blue.1", "", "num.blue(98559)", "1"},
    {"num-blue.2", "", "num.blue(-1)", "255"},
    {"num-char.1", "\xE9xyz", "num.char(&t)", "-23"},
    {"num-char.2", "", "num.char()", "0"},
    {"num-char.3", "", "num.char(abc)", "97"},
};

TEST(NumDomain, ArithmeticTrigonometryColoursAndCharacters) {
    run_cases(kArithmeticCases);
}

// Conditions in their compiled form: 0x01..0x06 compare, 0x08 and, 0x09 or.
const Case kEvalCases[] = {
    {"num-eval.1",
     "5\x03"
     "3",
     "num.eval(&t)", "1"},
    {"num-eval.2",
     "abc\x04"
     "ABC",
     "num.eval(&t)", "1"},
    {"num-eval.3",
     "10\x02"
     "9",
     "num.eval(&t)", "0"},
    {"num-eval.4",
     "1\x09"
     "0\x08"
     "0",
     "num.eval(&t)", "0"},
    {"num-eval.5",
     "1\x02"
     "2\x02"
     "3",
     "num.eval(&t)", "-3"},
    {"num-eval.6", "", "num.eval(&t)", "0"},
    {"num-eval.7", "yes", "num.eval(&t)", "0"},
    {"num-eval.8", "1", "num.eval(&t)", "1"},
};

// A condition with two operands gives 1 or 0 as it holds, and a chain of two comparisons gives -3.
// Without operators, the text "1" is true, while "yes" and the empty text are false.
TEST(NumDomain, EvalIsQuiet) {
    run_cases(kEvalCases);
}

// at_limit joins 24 operands "1" with 23 "\x08" bytes and still evaluates to 1. One more operand
// makes 25, and the result turns into -2.
TEST(NumDomain, EvalGivesMinusTwoPastTheComparisonLimit) {
    std::string at_limit = "1";
    // The literal is split after "\x08" because a hex escape takes every hex digit that follows
    // it, so "\x081" would be a single character.
    for (int i = 1; i < 24; ++i)
        at_limit += "\x08"
                    "1";
    const std::string over_limit = at_limit + "\x08"
                                              "1";
    const Case cases[] = {
        {"num-eval.9", at_limit, "num.eval(&t)", "1"},
        {"num-eval.10", over_limit, "num.eval(&t)", "-2"},
    };
    run_cases(cases);
}

const Case kAngleCases[] = {
    {"num-changeangle.1", "", "num.changeangle(350,10,5)", "355"},
    {"num-changeangle.2", "", "num.changeangle(10,350,5)", "5"},
    {"num-changeangle.3", "", "num.changeangle(0,180,5)", "5"},
    {"num-changeangle.4", "", "num.changeangle(0,181,5)", "355"},
    {"num-changeangle.5", "", "num.changeangle(358,20,5)", "3"},
    {"num-changeangle.6", "", "num.changeangle(-725,0,0)", "355"},
    // The evaluator's floats read 2147483647 as -2147483648; the sum of the step still does not wrap.
    {"num-changeangle.7", "", "num.changeangle(2147483647,-2147483648,2147483647)", "104"},
    {"num-getdistance.1", "", "num.getdistance(0,0,3,4)", "5"},
    {"num-getdistance.2", "", "num.getdistance(1,1,2,2)", "1"},
    {"num-getdistance.3", "", "num.getdistance(0,0,100000,0)", "100000"}, // no 32-bit wrap of the squares
    {"num-getdistance.4", "", "num.getdistance(-2000000000,0,2000000000,0)", "2147483647"},
    {"num-getangle.1", "", "num.getangle(0,0,10,-1)", "6"},
    {"num-getangle.2", "", "num.getangle(0,0,1,-10)", "85"},
    {"num-getangle.3", "", "num.getangle(0,0,-10,-1)", "175"},
    {"num-getangle.4", "", "num.getangle(0,0,1,10)", "275"},
    {"num-getangle.5", "", "num.getangle(0,0,0,5)", "180"},
    {"num-getangle.6", "", "num.getangle(3,7,9,7)", "180"},
    {"num-getangle.7", "", "num.getangle(0,0,-10,10)", "225"},
    {"num-getangle.8", "", "num.getangle()", "180"},
};

TEST(NumDomain, AnglesAndDistances) {
    run_cases(kAngleCases);
}

// The fixed seed makes every draw repeatable. The observed ranges are num.random(0,3) in {0,1,2}
// and num.random(10,5) in {10..14}. 300 draws leave no value unseen.
TEST(NumDomain, RandomStaysInItsRangeAndReachesEveryValue) {
    test::ScriptFixture fixture;
    fixture.engine.package.random.seed_with(20240601);
    EXPECT_EQ(fixture.result_of("num.random(5,5)"), "5");
    EXPECT_EQ(fixture.result_of("num.random()"), "0");
    std::set<std::string> seen_up;
    std::set<std::string> seen_down;
    for (int i = 0; i < 300; ++i) {
        // value_or("none") puts an absent result into the set as "none", so it makes the set
        // comparison fail.
        seen_up.insert(fixture.result_of("num.random(0,3)").value_or("none"));
        seen_down.insert(fixture.result_of("num.random(10,5)").value_or("none"));
    }
    EXPECT_EQ(seen_up, (std::set<std::string>{"0", "1", "2"}));
    EXPECT_EQ(seen_down, (std::set<std::string>{"10", "11", "12", "13", "14"}));
    // The span of the whole 32-bit range does not overflow.
    std::string wide = fixture.result_of("num.random(-2147483648,2147483647)").value_or("none");
    EXPECT_NE(wide, "none");
}

// Two fixtures seeded alike must give the same twenty values, so num.random depends on
// engine.package.random and on nothing else that differs between fixtures.
TEST(NumDomain, RandomFollowsTheEngineGenerator) {
    test::ScriptFixture first;
    test::ScriptFixture second;
    first.engine.package.random.seed_with(7);
    second.engine.package.random.seed_with(7);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(first.result_of("num.random(0,1000000)"), second.result_of("num.random(0,1000000)"));
}

// num has no built-in twice, so num.twice(21) falls through to the script's function.num:twice,
// and &n*2 puts 42 into &r.
TEST(NumDomain, UnknownWordCallsTheScriptFunction) {
    test::ScriptFixture fixture;
    fixture.load(
        "event.go\n&r = num.twice(21)\nevent.end\nfunction.num:twice(&n)\nreturn(&n*2)\nfunction.end\n");
    fixture.raise();
    EXPECT_EQ(fixture.variable("r"), "42");
}

} // namespace
} // namespace rova
