// The handler loop, statement evaluation, dispatch, script functions and error reports.
#include <gtest/gtest.h>

#include <atomic>

#include "base/messages.h"
#include "image_builder.h"
#include "script/events.h"
#include "script/interpreter.h"
#include "script/variables.h"

namespace rova {
namespace {

using test::load_lines;
using test::value_of;

class Interpreter : public testing::Test {
  protected:
    test::ManualClockHost host;
    Engine engine{&host};

    void run(std::string_view event = "go") { raise_event(engine, event, RunMode::Queued, 0, Scope::Global); }
    std::string var(std::string_view name) { return value_of(engine, name); }
};

TEST_F(Interpreter, SAndChooseGiveTheirTexts) {
    load_lines(engine, {"event.go()", "&a=s(2+3)", "&b=s(abc)", "&c=?(1,yes,no)", "&d=?(0,yes,no)",
                        "&e=?(abc,,)", "&f=s(1 + 2)", "event.end()"});
    run();
    EXPECT_EQ(var("a"), "5");
    EXPECT_EQ(var("b"), "abc");
    EXPECT_EQ(var("c"), "yes");
    EXPECT_EQ(var("d"), "no");
    EXPECT_EQ(var("e"), "abc");
    EXPECT_EQ(var("f"), "1 + 2"); // a space makes it text
    EXPECT_EQ(engine.events.line_cursor, -1);
}

TEST_F(Interpreter, GroupsExpandInnermostFirstLeftToRight) {
    load_lines(engine, {"event.go()", "&x=s(4)", "&y=s({s({&x}1)}-{s(1{&x})})", "&z=s(a{s()}b)",
                        "&w=s({~{&x}>3})", "event.end()"});
    run();
    EXPECT_EQ(var("y"), "27"); // 41 - 14
    EXPECT_EQ(var("z"), "ab"); // a group whose statement gives no text splices nothing
    EXPECT_EQ(var("w"), "1");
}

// Every byte the image grammar gives a meaning, and the escape byte, inside a value.
const std::string_view kMarkerValues[] = {
    "\x0E&t\x0F!",                   // a variable read
    "\x0Evar\x8Einc\x8Fran\x90\x0F", // a statement: it must never run
    "a\x8E"
    "b\x8F"
    "c\x90"
    "d",            // separator, opener, closer
    "\x10\x0F\x0E", // condition marker, stray closer, opener
    "\x1A\x0E"
    "x\x1A",                               // the escape byte itself
    "\xD1\x8E \xD1\x8F \xD0\x90 \xD1\x90", // ю я А ѐ in UTF-8
};

TEST_F(Interpreter, SplicedValuesArriveWholeAndNeverActAsMarkers) {
    // Variables, array elements, function parameters and returns, domain results and conditions.
    for (std::string_view value : kMarkerValues) {
        Engine fresh{&host};
        test::load_lines(fresh,
                         {"event.go()", "&r=s({&v})", "&e=s({&a[1]})", "&f=s({f({&v})})", "&d=s({s({&v})})",
                          "&c=s({~{&v}#{&a[1]}})", "&k=s(x{&v}y)", "&both=s({&v}{&v})", "event.end()",
                          "function.f(p)", "&p2=s({&p})", "return({&p})", "function.end()"});
        fresh.variables.store_element(fresh.variables.find_or_create("v"), 0, value);
        fresh.variables.store_element(fresh.variables.find_or_create("a"), 1, value);
        fresh.variables.store_element(fresh.variables.find_or_create("t"), 0, "T");
        raise_event(fresh, "go", RunMode::Queued, 0, Scope::Global);
        const std::string whole(value);
        EXPECT_EQ(value_of(fresh, "r"), whole);
        EXPECT_EQ(value_of(fresh, "e"), whole);
        EXPECT_EQ(value_of(fresh, "p2"), whole);
        EXPECT_EQ(value_of(fresh, "f"), whole);
        EXPECT_EQ(value_of(fresh, "d"), whole);
        EXPECT_EQ(value_of(fresh, "c"), "1");
        EXPECT_EQ(value_of(fresh, "k"), "x" + whole + "y");
        EXPECT_EQ(value_of(fresh, "both"), whole + whole);
        EXPECT_EQ(value_of(fresh, "ran"), "");
        EXPECT_EQ(fresh.error_report, "");
    }
}

TEST_F(Interpreter, SpliceValuesNameVariablesOnlyAsText) {
    // An index or a target name built from a value uses the value's bytes as they are.
    load_lines(engine,
               {"event.go()", "&n{&k}=s(x)", "&m=s({&n{&k}})", "&p=s(n{&k})", "&d=s({&_p})", "event.end()"});
    engine.variables.store_element(engine.variables.find_or_create("k"), 0, "\x8E\x0E");
    run();
    EXPECT_EQ(engine.variables.find("n\x8E\x0E") >= 0, true);
    EXPECT_EQ(var("m"), "x");
    EXPECT_EQ(var("d"), "x"); // a dynamic name
    EXPECT_EQ(engine.error_report, "");
}

TEST_F(Interpreter, StatementDispatchStartsWithNoGroupPosition) {
    // A whole-statement call whose arguments held groups runs once; its value is dropped.
    load_lines(engine, {"event.go()", "f(a{s(1)})", "f({&x}{~1#1})", "&after=s(yes)", "event.end()",
                        "function.f(p)", "var.inc(calls)", "&last=s({&p})", "return(zz)", "function.end()"});
    engine.variables.store_element(engine.variables.find_or_create("x"), 0, "b");
    run();
    EXPECT_EQ(var("calls"), "2");
    EXPECT_EQ(var("last"), "b1");
    EXPECT_EQ(var("after"), "yes");
    EXPECT_EQ(engine.calls.depth, -1);
}

TEST_F(Interpreter, DeepNestingExpandsInOnePass) {
    // 100,000 nested statements in one line (half a megabyte): each splice is put in place once.
    constexpr int kDepth = 100'000;
    std::string line = "&r=s\x8F";
    for (int i = 0; i < kDepth; ++i)
        line += "\x0Es\x8F";
    line += "x";
    for (int i = 0; i < kDepth; ++i)
        line += "\x90\x0F";
    line += "\x90";
    std::string text = test::image_text({"event.go()"}) + line + "\r\n" + test::image_text({"event.end()"});
    engine.image = ScriptImage::from_text(text).release_value();
    run();
    EXPECT_EQ(var("r"), "x");
}

// A word that sets the run's time limit flag, and one that counts its calls.
TextResult trip_word(Runtime& engine) {
    const_cast<std::atomic<bool>*>(engine.events.interrupt)->store(true);
    return std::string("t");
}
TextResult count_word(Runtime& engine) {
    set_variable(engine, "counted", "1");
    return std::string("c");
}
constexpr DomainEntry kTripWords[] = {{"trip", trip_word}, {"count", count_word}};

TEST_F(Interpreter, TimeLimitInterruptsAnExpansion) {
    std::atomic<bool> limit{false};
    engine.events.interrupt = &limit;
    engine.words = kTripWords;
    load_lines(engine,
               {"event.go()", "&r=count({trip()}{count()}{count()})", "&after=count()", "event.end()"});
    run();
    EXPECT_EQ(var("counted"), "");
    EXPECT_EQ(var("r"), "");
    EXPECT_EQ(engine.events.line_cursor, -1);
}

TEST_F(Interpreter, NoTextAssignsNothingAndEmptyTextEmpties) {
    load_lines(engine,
               {"event.go()", "&a=s(keep)", "&b=s(x)", "&a=doevent.nothing()", "&b=s()", "event.end()"});
    run();
    EXPECT_EQ(var("a"), "keep");
    EXPECT_EQ(var("b"), "");
}

TEST_F(Interpreter, FunctionCallInAGroupSplicesTheReturnedValue) {
    load_lines(engine, {"event.go()", "&x=s(2)", "&r=s({f(&x)}+1)", "&q=g()", "event.end()", "function.f(n)",
                        "return({&n}*3)", "function.end()", "function.g()", "return(007)", "function.end()"});
    // (&x) inside f's arguments is the group read; the readable form writes it as {&x}.
    load_lines(engine, {"event.go()", "&x=s(2)", "&r=s({f({&x})}+1)", "&q=s({g()})", "&t=s({h()})",
                        "event.end()", "function.f(n)", "return({&n}*3)", "function.end()", "function.g()",
                        "return(007)", "function.end()", "function.h()", "return(abc)", "function.end()"});
    run();
    EXPECT_EQ(var("r"), "7");
    EXPECT_EQ(var("q"), "7");   // numeric values are normalised
    EXPECT_EQ(var("t"), "abc"); // texts come back unchanged
    EXPECT_EQ(var("n"), "2");   // parameters are ordinary variables
    EXPECT_EQ(engine.calls.depth, -1);
}

TEST_F(Interpreter, WholeStatementCallDropsTheValueAndContinuesAfterIt) {
    load_lines(engine, {"event.go()", "&r=s(before)", "f()", "&after=s(yes)", "event.end()", "function.f()",
                        "&inside=s(1)", "return(5)", "function.end()"});
    run();
    EXPECT_EQ(var("r"), "before");
    EXPECT_EQ(var("inside"), "1");
    EXPECT_EQ(var("after"), "yes");
}

TEST_F(Interpreter, RecursionRunsWithoutNativeRecursion) {
    load_lines(engine,
               {"event.go()", "&r=s({fact(10)})", "event.end()", "function.fact(n)", "if({~{&n}<2})",
                "return(1)", "if.end()", "&m=s({&n}-1)", "return({&n}*{fact({&m})})", "function.end()"});
    // fact recurses through the shared variable n, so compute a sum instead of a product chain.
    load_lines(engine, {"event.go()", "&r=s({down(500)})", "event.end()", "function.down(n)", "if({~{&n}<1})",
                        "return(0)", "if.end()", "&m=s({&n}-1)", "&sub=s({down({&m})})", "return({&sub}+1)",
                        "function.end()"});
    run();
    EXPECT_EQ(var("r"), "500");
    EXPECT_EQ(engine.calls.depth, -1);
}

TEST_F(Interpreter, UnderscoreCallsAScriptFunctionNamedLikeAKeyword) {
    load_lines(engine,
               {"event.go()", "_var(7)", "event.end()", "function.var(x)", "&got=s({&x})", "function.end()"});
    run();
    EXPECT_EQ(var("got"), "7");
}

TEST_F(Interpreter, UnknownSubCommandRunsTheDomainFunction) {
    load_lines(engine, {"event.go()", "var.blink.twice(3)", "nosuch.thing()", "event.end()",
                        "function.var:blink:twice(k)", "&blinked=s({&k})", "function.end()", "event.error()",
                        "var.inc(errors)", "&report=s(x)", "event.end()"});
    run();
    EXPECT_EQ(var("blinked"), "3");
    EXPECT_EQ(var("errors"), "1");
    EXPECT_NE(engine.error_report.find(std::string(msg::kUnknownKeyword)), std::string::npos);
}

TEST_F(Interpreter, ErrorReportHasItsFieldsAndSeparators) {
    load_lines(engine,
               {"event.go()", "&v=nosuch.word(1,{&x})", "event.end()", "event.error()", "event.end()"});
    run();
    const std::string sep(msg::kReportSeparator);
    std::string expected = "event.error" + sep + "1" + sep + std::string(msg::kUnknownKeyword) + sep +
                           "nosuch.word(1)" + sep + "v=nosuch.word(1.[&x])" + sep;
    // The place names the running handler; the error handler itself is that handler once it runs,
    // so compare the report taken at the moment of the error instead.
    EXPECT_EQ(engine.error_report.substr(engine.error_report.find(sep)), expected.substr(expected.find(sep)));
    EXPECT_EQ(engine.error_report.substr(0, engine.error_report.find(sep)), "event.go");
}

TEST_F(Interpreter, ErrorsDuringInitializeAreSilent) {
    load_lines(engine, {"event._initialize()", "nosuch()", "&after=s(1)", "event.end()", "event.error()",
                        "&errors=s(1)", "event.end()"});
    raise_event(engine, "_initialize", RunMode::Now, 0, Scope::Global);
    EXPECT_EQ(var("errors"), "");
    EXPECT_EQ(var("after"), "1");
}

TEST_F(Interpreter, ErrorHandlerTakesOverAndTheInterruptedHandlerEnds) {
    load_lines(engine, {"event.go()", "nosuch()", "&after=s(1)", "event.end()", "event.error()",
                        "&handled=s(1)", "event.end()"});
    run();
    EXPECT_EQ(var("handled"), "1");
    EXPECT_EQ(var("after"), ""); // the interrupted handler ended after its statement
}

TEST_F(Interpreter, WithoutErrorHandlerTheHandlerGoesOn) {
    load_lines(engine, {"event.go()", "nosuch()", "&after=s(1)", "event.end()"});
    run();
    EXPECT_EQ(var("after"), "1");
}

TEST_F(Interpreter, MalformedStatementsReportAndStillDispatch) {
    // Each error ends the go handler (the error handler takes over), so run them one at a time.
    for (std::string_view line : {"&a=s(x,", "&b=s(1,2,3,4,5,6,7,8,9,10,11,12,13,14)", "&c=s"}) {
        Engine fresh{&host};
        test::load_lines(
            fresh, {"event.go()", line, "event.end()", "event.error()", "var.inc(errors)", "event.exit()"});
        raise_event(fresh, "go", RunMode::Queued, 0, Scope::Global);
        EXPECT_EQ(value_of(fresh, "errors"), "1") << line;
        EXPECT_NE(fresh.error_report.find(std::string(msg::kSyntaxCheck)), std::string::npos) << line;
    }
}

TEST_F(Interpreter, EmptyArgumentFieldsAreArguments) {
    load_lines(engine, {"event.go()", "&a=?(,yes,no)", "&b=s(x,)", "event.end()", "event.error()",
                        "var.inc(errors)", "event.end()"});
    run();
    EXPECT_EQ(var("a"), "no");
    EXPECT_EQ(var("b"), "x");
    EXPECT_EQ(var("errors"), "");
}

TEST_F(Interpreter, UnbalancedGroupsAndLongWordsDoNotCrash) {
    for (std::string_view line : {"&a=s({&x)", "&a=s(&x})", "}}{{", "&a={", "{s(1)", "s(1)}",
                                  "averyveryveryveryveryveryveryverylongkeywordword.x()",
                                  "a.b.c.d.e.f.g.h.i()", "&a=s({{{{{{{{{{{{}"}) {
        Engine fresh{&host};
        test::load_lines(fresh, {"event.go()", line, "&after=s(1)", "event.end()"});
        raise_event(fresh, "go", RunMode::Queued, 0, Scope::Global);
        EXPECT_EQ(value_of(fresh, "after"), "1") << line;
    }
}

TEST_F(Interpreter, RepeatedFunctionNamesCallOnlyTheFirst) {
    load_lines(engine, {"event.go()", "f()", "f()", "event.end()", "function.f()", "var.inc(first)",
                        "function.end()", "function.f()", "var.inc(second)", "function.end()"});
    run();
    EXPECT_EQ(var("first"), "2");
    EXPECT_EQ(var("second"), "");
    EXPECT_EQ(engine.calls.depth, -1);
}

TEST_F(Interpreter, CallDepthLimitQueuesMemoryFullThenTerminates) {
    // f calls itself twice: the first call at depth 19,000 is refused, the second goes on deeper.
    load_lines(engine, {"event.go()", "f()", "event.end()", "function.f()", "var.inc(calls)", "f()", "f()",
                        "function.end()", "event.memoryfull()", "&full=s(1)", "event.end()"});
    run();
    EXPECT_EQ(host.quit_requests, 1);
    EXPECT_TRUE(engine.events.terminating);
    EXPECT_EQ(var("calls"), "19899"); // depths 0..18,999 and 19,001..19,899
    EXPECT_EQ(engine.events.pending_count, 1);
    EXPECT_EQ(engine.events.pending[0].name, "memoryfull");
    EXPECT_EQ(engine.calls.depth, -1); // back at the message loop nothing runs
}

TEST_F(Interpreter, RefusedCallIsPassedOverByTheReturn) {
    // f at depth 18,999 is refused one call and then returns normally to its caller.
    load_lines(engine,
               {"event.go()", "&r=s({f()})", "&after=s(1)", "event.end()", "function.f()", "var.inc(calls)",
                "f()", "return(9)", "function.end()", "event.memoryfull()", "event.end()"});
    run();
    EXPECT_EQ(var("calls"), "19000");
    EXPECT_EQ(var("r"), "9");
    EXPECT_EQ(var("after"), "1");
    EXPECT_EQ(host.quit_requests, 0);
    EXPECT_EQ(engine.events.pending[0].name, "memoryfull");
}

TEST_F(Interpreter, ReturnOutsideAFunctionIsMisplaced) {
    load_lines(engine, {"event.go()", "return(1)", "function.end()", "function.declared()", "event.end()",
                        "event.error()", "var.inc(errors)", "&last=s(x)", "event.end()"});
    Engine fresh{&host};
    test::load_lines(fresh, {"event.go()", "return(1)", "event.end()", "event.error()", "event.end()"});
    raise_event(fresh, "go", RunMode::Queued, 0, Scope::Global);
    EXPECT_NE(fresh.error_report.find(std::string(msg::kMisplacedFunctionEnd)), std::string::npos);
}

TEST_F(Interpreter, FatalBoxTurnsHashesIntoLineBreaks) {
    fatal_message_box(engine, "one#two");
    EXPECT_EQ(host.last_fatal, "one\ntwo");
}

TEST_F(Interpreter, AssignmentTargetGroupsAreExpanded) {
    load_lines(engine, {"event.go()", "&i=s(2)", "&a[{&i}]=s(x)", "&n=var.array.count(a)", "event.end()"});
    run();
    EXPECT_EQ(var("n"), "3");
    EXPECT_EQ(engine.variables.at(engine.variables.find("a")).elements[2], "x");
}

} // namespace
} // namespace rova
