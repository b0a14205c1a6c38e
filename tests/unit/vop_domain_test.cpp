// The script-visible vop domain: compiling array elements, package commands and the header fields.
#include <gtest/gtest.h>

#include "package/package.h"
#include "package_test_support.h"
#include "script_fixture.h"

namespace rova {
namespace {

using rova::testing::read_file;
using rova::testing::ScratchFolder;
using rova::testing::write_file;

// Splits on ^^ and always returns at least one field: "" gives one empty field, and "a^^" gives
// "a" and "".
std::vector<std::string> fields_of(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (;;) {
        std::size_t at = text.find("^^", from);
        fields.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return fields;
        from = at + 2;
    }
}

// Compile returns 1 when the element compiled or held nothing to compile. It returns 100 for a bad
// line, the compiler's code, and leaves that element as it was. It returns 2 for a missing array
// or an index outside it, negatives included.
TEST(VopDomain, CodeCompileReplacesTheElementOrReturnsItsCode) {
    test::ScriptFixture fixture;
    const char* sources[] = {"event.go", "&x = 5", "s(\"abc)", "// only a note", "event.end"};
    for (int i = 0; i < 5; ++i)
        fixture.set_element("prog", i, sources[i]);
    const struct {
        const char* name;
        const char* statement;
        const char* code;
    } cases[] = {
        {"vop-code-compile.1", "vop.code.compile(prog,0)", "1"},
        {"vop-code-compile.2", "vop.code.compile(prog,1)", "1"},
        {"vop-code-compile.3", "vop.code.compile(prog,2)", "100"},
        {"vop-code-compile.4", "vop.code.compile(prog,3)", "1"},
        {"vop-code-compile.5", "vop.code.compile(prog,4)", "1"},
        {"vop-code-compile.6", "vop.code.compile(nosuch,0)", "2"},
        {"vop-code-compile.7", "vop.code.compile(prog,9)", "2"},
        {"vop-code-compile.8", "vop.code.compile(prog,-1)", "2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixture.result_of(c.statement), c.code) << c.name;

    EXPECT_EQ(fixture.element("prog", 0), "event\x8Ego\x8F\x90");
    EXPECT_EQ(fixture.element("prog", 1), "&x=s\x8F"
                                          "5\x90");
    EXPECT_EQ(fixture.element("prog", 2), "s(\"abc)");       // left as it was
    EXPECT_EQ(fixture.element("prog", 3), "// only a note"); // nothing to compile: unchanged

    // The compiled elements are a script: load them as an image and run it.
    test::ScriptFixture runner;
    // The compiled elements are joined with CR LF as image text, with element 4, the compiled
    // event end, closing the event.
    runner.load_image_text(fixture.element("prog", 0) + "\r\n" + fixture.element("prog", 1) + "\r\n" +
                           fixture.element("prog", 4) + "\r\n");
    runner.raise();
    EXPECT_EQ(runner.variable("x"), "5");
}

// The element index comes from a variable, and the compiled code replaces the source element in
// place.
TEST(VopDomain, CodeCompileRunsFromAnAuthoringScript) {
    test::ScriptFixture fixture;
    fixture.set_element("src", 0, "&y = str.upper(\"ok\")");
    fixture.load("event.go\n"
                 "&i = 0\n"
                 "&code = vop.code.compile(src, &i)\n"
                 "event.end\n");
    fixture.raise();
    EXPECT_EQ(fixture.variable("code"), "1");
    EXPECT_EQ(fixture.element("src", 0), "&y=s\x8F\x0Estr\x8Eupper\x8Fok\x90\x0F\x90");
}

// Set returns no value. It keeps at most 16 characters of the first field and 10 of the fifth, so
// family12345 becomes family1234. The quotes go from the texts, empty arguments clear every field,
// and the long text stops at 200 characters.
TEST(VopDomain, CurrentHeaderSetCutsEachFieldAndGetJoinsThem) {
    test::ScriptFixture fixture;
    EXPECT_EQ(
        fixture.result_of("vop.currentheader.set(abcdefghijklmnopqrst,par,\"Short\",\"Long\",family12345)"),
        std::nullopt);
    EXPECT_EQ(fixture.result_of("vop.currentheader.get()"), "abcdefghijklmnop^^par^^Short^^Long^^family1234");
    EXPECT_EQ(fixture.result_of("vop.currentheader.set(,,,,)"), std::nullopt);
    EXPECT_EQ(fixture.result_of("vop.currentheader.get()"), "^^^^^^^^");

    const std::string long_text(250, 'x');
    fixture.set("long", long_text);
    fixture.result_of("vop.currentheader.set(,,,&long,)");
    EXPECT_EQ(fixture.engine.package.header.long_text, long_text.substr(0, 200));
}

// Create returns 0 on success and extract returns 1. Neither changes the running identity, and nor
// does a failed header read or extract.
TEST(VopDomain, CreateHeaderGetAndExtractKeepTheRunningIdentity) {
    ScratchFolder scratch;
    const auto src = scratch.folder("src");
    const auto out = scratch.folder("out");
    write_file(src / "a.txt", "hello");
    write_file(src / "main.z", "event.load");

    test::ScriptFixture fixture;
    // The identity string below shows this order: object, parent, short and long texts, then the
    // family.
    fixture.engine.package.header = {"me0000", "dad", "mine", "mylong"};
    fixture.engine.package.family_id = "home";
    fixture.set("src", src.string() + "/");
    fixture.set("out", out.string() + "/");
    fixture.set("pkg", (scratch / "made.vop").string());
    fixture.set("nopkg", (scratch / "absent.vop").string());
    const std::string identity = "me0000^^dad^^mine^^mylong^^home";

    EXPECT_EQ(fixture.result_of("vop.create(&src,&pkg,,,,\"Other\",,fam9)"), "0");
    EXPECT_EQ(fixture.result_of("vop.currentheader.get()"), identity);

    auto header = fixture.result_of("vop.header.get(&pkg)");
    ASSERT_TRUE(header);
    auto fields = fields_of(*header);
    ASSERT_GE(fields.size(), 5u);
    EXPECT_EQ(fields[0].size(), 16u); // a fresh random token
    EXPECT_NE(fields[0], "me0000");
    EXPECT_EQ(fields[1], "me0000"); // the running object is the parent
    EXPECT_EQ(fields[2], "Other");
    EXPECT_EQ(fields[3], "mylong"); // not given: the current long text
    EXPECT_EQ(fields[4], "fam9");

    EXPECT_EQ(fixture.result_of("vop.extract(&pkg,&out,)"), "1");
    EXPECT_EQ(read_file(out / "a.txt"), "hello");
    EXPECT_FALSE(std::filesystem::exists(out / "main.z")); // sources only when asked
    EXPECT_EQ(fixture.result_of("vop.extracted.familyid()"), "fam9");
    EXPECT_EQ(fixture.result_of("vop.currentheader.get()"), identity);

    EXPECT_EQ(fixture.result_of("vop.header.get(&nopkg)"), std::nullopt);
    EXPECT_EQ(fixture.result_of("vop.extract(&nopkg,&out,)"), "0");
    EXPECT_EQ(fixture.result_of("vop.currentheader.get()"), identity);
}

// Given object and parent identifiers are used as they stand. The final 1 puts the source file
// into the package table.
TEST(VopDomain, CreateWithSourcesAndGivenIdentifiers) {
    ScratchFolder scratch;
    const auto src = scratch.folder("src");
    write_file(src / "main.z", "event.load");
    test::ScriptFixture fixture;
    fixture.set("src", src.string() + "/");
    fixture.set("pkg", (scratch / "made.vop").string());
    EXPECT_EQ(fixture.result_of("vop.create(&src,&pkg,,obj1,par1,,,,1)"), "0");
    auto fields = fields_of(package::read_package_header(scratch / "made.vop").value_or(""));
    ASSERT_GE(fields.size(), 2u);
    EXPECT_EQ(fields[0], "obj1");
    EXPECT_EQ(fields[1], "par1");
    auto table = package::read_package_table(scratch / "made.vop");
    ASSERT_FALSE(table.is_error());
    EXPECT_EQ(table.value().members.size(), 1u); // main.z went in
}

// Rebuild packs the working folder under the running object and family identifiers. It returns 0
// on success and 1 when the target folder does not exist.
TEST(VopDomain, RebuildPacksTheWorkingFolderIntoTheRunningPackage) {
    ScratchFolder scratch;
    const auto work = scratch.folder("work");
    write_file(work / "b.txt", "bytes");
    test::ScriptFixture fixture;
    fixture.engine.package.header.object_id = "self01";
    fixture.engine.package.family_id = "fam";
    fixture.engine.package.working_folder_bare = work.string();
    fixture.engine.package.package_path = scratch / "self.vop";
    EXPECT_EQ(fixture.result_of("vop.rebuild()"), "0");
    auto fields = fields_of(package::read_package_header(scratch / "self.vop").value_or(""));
    ASSERT_GE(fields.size(), 5u);
    EXPECT_EQ(fields[0], "self01");
    EXPECT_EQ(fields[4], "fam");

    fixture.engine.package.package_path = scratch / "no-such-folder" / "self.vop";
    EXPECT_EQ(fixture.result_of("vop.rebuild()"), "1"); // cannot create
}

TEST(VopDomain, OtherWordsCallTheScriptFunction) {
    test::ScriptFixture fixture;
    fixture.load("event.go\n&r = vop.header.put(1)\n&q = vop.shine()\nevent.end\n"
                 "function.vop:header:put(&n)\nreturn(put&n)\nfunction.end\n"
                 "function.vop:shine()\nreturn(bright)\nfunction.end\n");
    fixture.raise();
    EXPECT_EQ(fixture.variable("r"), "put1");
    EXPECT_EQ(fixture.variable("q"), "bright");
}

} // namespace
} // namespace rova
