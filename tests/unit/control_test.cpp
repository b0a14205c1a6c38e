// while, for, if and the return half of script functions.
#include <gtest/gtest.h>

#include "base/messages.h"
#include "image_builder.h"
#include "script/events.h"

namespace rova {
namespace {

using test::value_of;

// Each test owns one engine driven by a manual clock host. Variables persist across run calls
// unless a test clears them.
class Control : public testing::Test {
  protected:
    test::ManualClockHost host;
    Engine engine{&host};

    // Wraps body in event.go and adds an error handler that increments errors and sets report. It
    // then replaces engine.image and raises go queued at global scope. Neither variables nor
    // error_report are reset.
    void run(std::initializer_list<std::string_view> body) {
        std::vector<std::string> storage;
        std::string text = test::image_text({"event.go()"});
        for (std::string_view line : body)
            text += test::image_line(line) + "\n";
        text += test::image_text(
            {"event.end()", "event.error()", "var.inc(errors)", "&report=s(x)", "event.end()"});
        auto image = ScriptImage::from_text(text);
        // ASSERT inside this void helper returns only from run. The calling test goes on to its
        // checks.
        ASSERT_FALSE(image.is_error());
        engine.image = image.release_value();
        raise_event(engine, "go", RunMode::Queued, 0, Scope::Global);
    }
    // An unset variable reads as "", which several checks rely on.
    std::string var(std::string_view name) { return value_of(engine, name); }
    bool reported(std::string_view message) { return engine.error_report.find(message) != std::string::npos; }
};

TEST_F(Control, ForEndIsExclusiveAndLeavesTheLastValue) {
    // for(i,1,4) runs for 1, 2 and 3: the end is excluded, and i keeps 3.
    run({"for(i,1,4)", "var.inc(n)", "for.next()"});
    EXPECT_EQ(var("n"), "3");
    EXPECT_EQ(var("i"), "3");
}

TEST_F(Control, ForCountsDownWithANegativeStep) {
    // Starting at 10 with step -5 gives 10 and 5; reaching 0 ends the loop without running the
    // body.
    run({"for(i,10,0,-5)", "&seen=s({&seen}{&i}\\,)", "for.next()"});
    EXPECT_EQ(var("seen"), "10,5,"); // the commas are escaped: literal text
}

// The loop value as the body sees it, written out exactly, through carries, signs and a body that
// changes it; and a counter added to in a loop, from values that are no plain run of digits too.
TEST_F(Control, LoopValuesAndCountsAreWrittenOutExactly) {
    struct Case {
        std::vector<std::string_view> body;
        std::string_view seen;
        std::string_view i;
        std::string_view s;
    };
    // Traces: 7, 16, 25, 34, where 43 would pass 35; -2 up to 1 crosses zero. str.left gives 0099,
    // and two +1 give 101. -3 with five 1+ gives 2, and 5 + 6777215 twice gives 13554435.
    // Non-numeric x just gains "+1" each time.
    const Case cases[] = {
        {{"for(i,97,102)", "&seen=s({&seen}{&i}\\,)", "for.next()"}, "97,98,99,100,101,", "101", ""},
        {{"for(i,7,35,9)", "&seen=s({&seen}{&i}\\,)", "for.next()"}, "7,16,25,34,", "34", ""},
        {{"for(i,-2,2)", "&seen=s({&seen}{&i}\\,)", "for.next()"}, "-2,-1,0,1,", "1", ""},
        {{"for(i,9999998,10000001)", "&seen=s({&seen}{&i}\\,)", "for.next()"},
         "9999998,9999999,10000000,",
         "10000000",
         ""},
        {{"for(i,8,11)", "&seen=s({&seen}{&i}\\,)", "&i=s(x)", "for.next()"}, "8,9,10,", "x", ""},
        {{"&s=s(9999998)", "for(i,0,3)", "&s=s({&s}+1)", "for.next()"}, "", "2", "10000001"},
        {{"&s=s(16777213)", "for(i,0,3)", "&s=s({&s}+1)", "for.next()"}, "", "2", "16777216"},
        {{"&s=str.left(0099x,4)", "for(i,0,2)", "&s=s({&s}+1)", "for.next()"}, "", "1", "101"},
        {{"&s=s(-3)", "for(i,0,5)", "&s=s(1+{&s})", "for.next()"}, "", "4", "2"},
        {{"&s=s(x)", "for(i,0,2)", "&s=s({&s}+1)", "for.next()"}, "", "1", "x+1+1"},
        {{"&s=s(5)", "for(i,0,2)", "&s=s({&s}+6777215)", "for.next()"}, "", "1", "13554435"},
        {{"&s=s(5)", "&seen=s(3)", "for(i,0,2)", "&s=s({&s}+{&seen})", "for.next()"}, "3", "1", "11"},
    };
    for (const Case& c : cases) {
        // Each case runs with use_decoded_lines on and off, and both must give the same values.
        for (const bool decoded : {true, false}) {
            // Cleared before each run because &s and &seen would otherwise carry over between
            // cases and modes.
            engine.variables.clear();
            engine.statement.use_decoded_lines = decoded;
            std::string text = test::image_text({"event.go()"});
            for (std::string_view line : c.body)
                text += test::image_line(line) + "\n";
            text += test::image_text({"event.end()"});
            auto image = ScriptImage::from_text(text);
            ASSERT_FALSE(image.is_error());
            engine.image = image.release_value();
            raise_event(engine, "go", RunMode::Queued, 0, Scope::Global);
            EXPECT_EQ(var("seen"), c.seen) << c.body[0] << ' ' << decoded;
            EXPECT_EQ(var("i"), c.i) << c.body[0] << ' ' << decoded;
            EXPECT_EQ(var("s"), c.s) << c.body[0] << ' ' << decoded;
        }
    }
}

TEST_F(Control, ForWithEqualBoundsSkipsTheBody) {
    // With equal bounds the body never runs, yet i is still set to 5. Execution resumes after
    // for.next with no loop left on the stack.
    run({"for(i,5,5)", "var.inc(n)", "for.next()", "&after=s(1)"});
    EXPECT_EQ(var("n"), "");
    EXPECT_EQ(var("i"), "5");
    EXPECT_EQ(var("after"), "1");
    EXPECT_TRUE(engine.control.fors.empty());
}

TEST_F(Control, ForExitLeavesOnlyTheInnerLoop) {
    // inner reaches 6 over three outer passes, two per pass. for.exit leaves only the j loop, so
    // outer still counts 3 and no error is raised.
    run({"for(i,0,3)", "for(j,0,10)", "if({~{&j}#2})", "for.exit()", "if.end()", "var.inc(inner)",
         "for.next()", "var.inc(outer)", "for.next()"});
    EXPECT_EQ(var("inner"), "6");
    EXPECT_EQ(var("outer"), "3");
    EXPECT_EQ(var("errors"), "");
}

TEST_F(Control, WhileRunsUntilItsConditionFails) {
    // k counts to 3, the condition then fails, and execution resumes after while.end.
    run({"&k=s(0)", "while({~{&k}<3})", "var.inc(k)", "while.end()", "&after=s(1)"});
    EXPECT_EQ(var("k"), "3");
    EXPECT_EQ(var("after"), "1");
    EXPECT_TRUE(engine.control.whiles.empty());
}

TEST_F(Control, FalseWhileSkipsTheBodyAndNestedLoops) {
    // Skipping the false while passes over the nested while(1) and its end. The outer while.end is
    // matched by nesting, so after is still set.
    run({"while(0)", "var.inc(body)", "while(1)", "while.end()", "while.end()", "&after=s(1)"});
    EXPECT_EQ(var("body"), "");
    EXPECT_EQ(var("after"), "1");
    EXPECT_TRUE(engine.control.whiles.empty());
}

TEST_F(Control, WhileExitContinuesAfterTheMatchingEnd) {
    // On the pass where n is 4, while.exit jumps past while.end.
    run({"while(1)", "var.inc(n)", "if({~{&n}#4})", "while.exit()", "if.end()", "while.end()",
         "&after=s(1)"});
    EXPECT_EQ(var("n"), "4");
    EXPECT_EQ(var("after"), "1");
}

TEST_F(Control, IfTakesOneBranchAndSkipsNestedBlocks) {
    // The nested if(1) inside the false if(0) is skipped with its own if.end, so the outer else
    // runs and sets c. An empty if() takes its then branch.
    run({"if(1)", "&a=s(then)", "if.else()", "&a=s(else)", "if.end()", "if(0)", "if(1)", "&b=s(nested)",
         "if.end()", "&b=s(then)", "if.else()", "&c=s(else)", "if.end()", "if()", "&d=s(empty is true)",
         "if.end()"});
    EXPECT_EQ(var("a"), "then");
    EXPECT_EQ(var("b"), "");
    EXPECT_EQ(var("c"), "else");
    EXPECT_EQ(var("d"), "empty is true");
}

TEST_F(Control, AFunctionNamedLikeIfIsNoNestedIf) {
    // iffy() is not counted as an if, so the else of if(0) is still found.
    run({"if(0)", "iffy()", "if.else()", "&a=s(else)", "if.end()"});
    EXPECT_EQ(var("a"), "else");
}

TEST_F(Control, StructureErrorsHaveTheirMessages) {
    struct Case {
        std::initializer_list<std::string_view> body;
        std::string_view message;
    };
    // Stray while.end and for.next, a while(0) or empty for with no end to skip to, return outside
    // a function, and function.other each report their message.
    for (const Case& c : {Case{{"while.end()"}, msg::kWhileEnd}, Case{{"for.next()"}, msg::kForNext},
                          Case{{"while(0)", "&x=s(1)"}, msg::kWhileEnd}, Case{{"for(i,0,0)"}, msg::kForNext},
                          Case{{"return(1)"}, msg::kMisplacedFunctionEnd},
                          Case{{"function.other()"}, msg::kIncompleteCommand}}) {
        // Cleared per case so a message from an earlier case cannot satisfy the check.
        engine.error_report.clear();
        run(c.body);
        EXPECT_TRUE(reported(c.message)) << c.message;
    }
}

TEST_F(Control, TooManyWhilesStopsAtTheLimit) {
    run({"f()"});
    // run does not reset control.whiles. With 2999 entries preloaded, the two nested while(1) must
    // produce kTooManyWhiles.
    engine.control.whiles.assign(2999, 0);
    run({"while(1)", "while(1)"});
    EXPECT_TRUE(reported(msg::kTooManyWhiles));
}

TEST_F(Control, ReturnFromInsideALoopClosesTheCalleesLoops) {
    // f's loops are left by return: the caller's for.next acts on the caller's loop.
    auto image = ScriptImage::from_text(test::image_text(
        {"event.go()", "for(i,0,2)", "&r=s({f()})", "var.inc(n)", "for.next()", "event.end()", "function.f()",
         "for(j,0,100)", "while(1)", "return({&j}7)", "while.end()", "for.next()", "function.end()"}));
    ASSERT_FALSE(image.is_error());
    engine.image = image.release_value();
    raise_event(engine, "go", RunMode::Queued, 0, Scope::Global);
    EXPECT_EQ(var("n"), "2");
    EXPECT_EQ(var("r"), "7");
    EXPECT_TRUE(engine.control.fors.empty());
}

} // namespace
} // namespace rova
