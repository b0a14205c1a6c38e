// The variable store, references, dynamic names and the `var` domain.
#include <gtest/gtest.h>

#include "base/messages.h"
#include "image_builder.h"
#include "script/events.h"
#include "script/variables.h"

namespace rova {
namespace {

using test::value_of;

// Wraps the given lines in an image of event `go`. An error handler counts failures in `errors`,
// so a test can tell how many statements failed.
class Variables : public testing::Test {
  protected:
    test::ManualClockHost host;
    Engine engine{&host};

    void run(std::initializer_list<std::string_view> body) {
        std::string text = test::image_text({"event.go()"});
        for (std::string_view line : body)
            text += test::image_line(line) + "\n";
        text += test::image_text({"event.end()", "event.error()", "var.inc(errors)", "event.end()"});
        auto image = ScriptImage::from_text(text);
        ASSERT_FALSE(image.is_error());
        engine.image = image.release_value();
        raise_event(engine, "go", RunMode::Queued, 0, Scope::Global);
    }
    std::string var(std::string_view name) { return value_of(engine, name); }
    // Reads a reference the way a nested read does; "<none>" for no value.
    std::string read(std::string_view reference) {
        std::string out;
        return read_variable(engine, reference, out) ? out : "<none>";
    }
};

// The missing variable reads as empty between the brackets, and the read does not create it.
TEST_F(Variables, ReadingAMissingVariableCreatesNothing) {
    run({"&a=s([{&missing}])", "&e=var.exists(missing)"});
    EXPECT_EQ(var("a"), "[]");
    EXPECT_EQ(var("e"), "0");
}

// Storing at index 5 of a new array makes six elements, with 0 to 4 left empty.
TEST_F(Variables, StoringBeyondTheEndFillsGaps) {
    run({"&a[5]=s(x)", "&n=var.array.count(a)"});
    EXPECT_EQ(var("n"), "6");
    EXPECT_EQ(read("a[4]"), "");
    EXPECT_EQ(read("a[5]"), "x");
}

// The whole text splits on ^^. Index -1 reads the whole text like [], -2 gives no value, and an
// index past the end reads as empty with no error.
TEST_F(Variables, WholeArrayTexts) {
    run({"&a[]=s(x^^y^^z)"});
    EXPECT_EQ(read("a[]"), "x^^y^^z");
    EXPECT_EQ(read("a[1]"), "y");
    EXPECT_EQ(read("a[-1]"), "x^^y^^z");
    EXPECT_EQ(read("a[-2]"), "<none>");
    EXPECT_EQ(read("a[9]"), "");
    EXPECT_EQ(var("errors"), "");

    struct Case {
        const char* value;
        const char* count;
        const char* first;
    };
    // A trailing ^^ adds no element but a leading one does. An empty text leaves the array with no
    // elements, so [] then reads nothing.
    for (const Case& c :
         {Case{"x^^", "1", "x"}, Case{"^^y", "2", ""}, Case{"^^", "1", ""}, Case{"", "0", ""}}) {
        int index = set_variable(engine, "b[]", c.value);
        ASSERT_GE(index, 0);
        EXPECT_EQ(std::to_string(engine.variables.at(index).count()), c.count) << c.value;
        EXPECT_EQ(read("b"), c.first) << c.value;
    }
    EXPECT_EQ(read("b[]"), "<none>"); // emptied array
}

// An invalid index skips the assignment and reports it; the handler runs once. A non-numeric index
// is refused the same way, and an index past the element bound returns -1.
TEST_F(Variables, BadIndexesReportAndAssignNothing) {
    run({"&a=s(keep)", "&a[-3]=s(1)"});
    EXPECT_EQ(var("a"), "keep");
    EXPECT_EQ(var("errors"), "1");
    EXPECT_NE(engine.error_report.find(msg::kInvalidIndex), std::string::npos);
    engine.error_report.clear();
    EXPECT_EQ(read("a[zz]"), "<none>");
    EXPECT_NE(engine.error_report.find(msg::kInvalidIndex), std::string::npos);
    EXPECT_EQ(set_variable(engine, "a[99999999]", "x"), -1); // beyond the element bound
}

// A leading underscore takes the variable's value as the name to use: `n` holds "target", so `_n`
// writes to target. In `__m`, m gives n, n gives target, and target holds 5.
TEST_F(Variables, DynamicNames) {
    run({"&n=s(target)", "&_n=s(5)", "&_n[2]=s(two)"});
    EXPECT_EQ(var("target"), "5");
    EXPECT_EQ(read("_n[2]"), "two");
    EXPECT_EQ(var("errors"), "");
    engine.error_report.clear();
    EXPECT_EQ(read("_missing"), "<none>");
    EXPECT_NE(engine.error_report.find(msg::kInvalidDynamicName), std::string::npos);
    engine.error_report.clear();
    EXPECT_EQ(set_variable(engine, "_missing", "1"), -1);
    EXPECT_NE(engine.error_report.find(msg::kInvalidDynamicName), std::string::npos);
    // A dynamic name may name a dynamic name.
    set_variable(engine, "m", "n");
    EXPECT_EQ(read("__m"), "5");
}

TEST_F(Variables, NamesDifferByCase) {
    set_variable(engine, "Abc", "1");
    set_variable(engine, "abc", "2");
    EXPECT_EQ(engine.variables.count(), 2);
}

// Sorting ignores case, so c,a,B becomes a,B,c. Inserting at 1 gives a,new,B,c, and removing 0
// gives new,B,c. Inserting at 6 fills the gap to 7 elements. `getstring` on a missing array
// creates it.
TEST_F(Variables, ArrayCommands) {
    run({"&a[]=s(c^^a^^B)", "var.array.sort(a)", "&sorted=var.array.getstring(a,-)",
         "var.array.insert(a,1,new)", "&inserted=var.array.getstring(a,)", "var.array.remove(a,0)",
         "&removed=var.array.getstring(a,/)", "var.array.insert(a,6,far)", "&far=var.array.count(a)",
         "var.array.clear(a,2)", "&cleared=var.array.count(a)", "&x=var.array.getstring(nothing,\\,)",
         "&xe=var.exists(nothing)", "var.array.clear(a)", "&ce=var.array.countex(a)",
         "&c=var.array.count(a)"});
    EXPECT_EQ(var("sorted"), "a-B-c");
    EXPECT_EQ(var("inserted"), "anewBc");
    EXPECT_EQ(var("removed"), "new/B/c");
    EXPECT_EQ(var("far"), "7");
    EXPECT_EQ(var("cleared"), "2");
    EXPECT_EQ(var("x"), "");
    EXPECT_EQ(var("xe"), "1");
    EXPECT_EQ(var("ce"), "0");
    EXPECT_EQ(var("c"), "1");
}

TEST_F(Variables, RemovingTheOnlyElementLeavesAnEmptyOne) {
    run({"&a=s(x)", "var.array.remove(a)", "&c=var.array.count(a)"});
    EXPECT_EQ(var("c"), "1");
    EXPECT_EQ(var("a"), "");
}

// Each case starts from a cleared store, and the variable and the returned value must agree.
// Incrementing a missing variable creates it as 1.
TEST_F(Variables, IncAndDecWrapAtTheirLimits) {
    struct Case {
        const char* start;
        const char* statement;
        const char* expected;
    };
    for (const Case& c :
         {Case{"1", "var.dec(n,1,0,9)", "9"}, Case{"3", "var.inc(n,0,5)", "5"},
          Case{"7", "var.inc(n,0,5)", "7"}, Case{"9", "var.inc(n,1,10,0)", "0"},
          Case{"9", "var.inc(n,1,10)", "10"}, Case{"4", "var.inc(n)", "5"}, Case{"4", "var.dec(n,2)", "2"}}) {
        engine.variables.clear();
        set_variable(engine, "n", c.start);
        std::string line = std::string("&r=") + c.statement;
        run({line});
        EXPECT_EQ(var("n"), c.expected) << c.statement;
        EXPECT_EQ(var("r"), c.expected) << c.statement;
    }
    engine.variables.clear();
    run({"&r=var.inc(fresh)"});
    EXPECT_EQ(var("fresh"), "1");
}

// Freeing `first` renumbers the rest, so `second` moves from index 1 to 0. Reading past the end by
// name or by element yields nothing and no error.
TEST_F(Variables, StoreByIndexAndRenumberingAfterFree) {
    run({"&first=s(1)", "&second=s(2)", "&i=var.getindex(second)", "var.free(first)",
         "&j=var.getindex(second)", "&name=var.getname(0)", "&none=s([{var.getname({var.count()})}])",
         "var.set(0,3,three)", "&got=var.get(0,3)", "&out=s([{var.get(0,99)}])"});
    EXPECT_EQ(var("i"), "1");
    EXPECT_EQ(var("j"), "0");
    EXPECT_EQ(var("name"), "second");
    EXPECT_EQ(var("none"), "[]");
    EXPECT_EQ(var("got"), "three");
    EXPECT_EQ(var("out"), "[]");
    EXPECT_EQ(var("errors"), "");
}

// A line remembers where its variables were found; freeing and creating variables moves them, and
// another image names others at the same places.
TEST_F(Variables, RememberedPlacesFollowTheVariables) {
    // The loop runs three passes and frees `a` on the first, which moves c and b. The later two
    // images read c and b from the remembered places without creating any variable in between.
    run({"&p=s(0)", "&a=s(1)", "&b=s(2)", "&c=s(3)", "&d=s(4)", "&x=s()", "&y=s()", "&z=s()", "&i=s()",
         "for(i,0,2)", "&x=s({&c}{&b})", "&y=?({~{&c}>{&b}},{&c},{&b})", "&z=s({&c}+{&b})", "var.free(a)",
         "for.next()"});
    EXPECT_EQ(var("x"), "32");
    EXPECT_EQ(var("y"), "3");
    EXPECT_EQ(var("z"), "5");
    EXPECT_EQ(var("errors"), "");

    run({"&p=s({&c})"});
    EXPECT_EQ(var("p"), "3");
    run({"&p=s({&b})"}); // the same places in a new image, no variable created since
    EXPECT_EQ(var("p"), "2");
}

// An unknown `var` word is called as a script function; with none defined it fails, and the report
// quotes the statement.
TEST_F(Variables, UnknownVarWordsCallScriptFunctions) {
    run({"var.twice(4)", "var.array.reverse(a)"});
    EXPECT_EQ(var("errors"), "1"); // the first error ends the handler
    EXPECT_NE(engine.error_report.find("var.twice(4)"), std::string::npos);
}

} // namespace
} // namespace rova
