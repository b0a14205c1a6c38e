// Package format: header bytes, member choice, round trips, the reader's limits and its safety rules.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "package/codec.h"
#include "package/package.h"
#include "package/package_header.h"
#include "package/package_names.h"
#include "package/package_vop.h"
#include "package_test_support.h"
#include "platform/runtime_folder.h"

namespace rova::package {
namespace {

using rova::testing::listing;
using rova::testing::read_file;
using rova::testing::ScratchFolder;
using rova::testing::write_file;

// In the expected layouts, text fields of the header are padded with NUL bytes, and the count and
// table fields with blanks. These two helpers make those paddings.
std::string zeros(std::size_t n) {
    return std::string(n, '\0');
}
std::string spaces(std::size_t n) {
    return std::string(n, ' ');
}

// A package written by hand: header fields, then each (size text, name, data).
struct RawMember {
    std::string size_text;
    std::string name;
    std::string data;
};
// Each text must fit its field, because the padding is the field width (12 for sizes and the
// count, 45 for names) minus the text's length. All table entries come first, then every member's
// data in the same order.
std::string raw_package(std::string_view count_field, const std::vector<RawMember>& members) {
    // 1 + 10 (family) + 16 (object "OBJ") + 16 (parent) + 50 (short) + 200 (long) = 293 bytes, the
    // offset where the count field starts.
    std::string bytes = "Q" + zeros(10) + "OBJ" + zeros(13) + zeros(16) + zeros(50) + zeros(200);
    bytes += std::string(count_field) + spaces(12 - count_field.size());
    for (const auto& member : members)
        bytes += member.size_text + spaces(12 - member.size_text.size()) + member.name +
                 spaces(45 - member.name.size());
    for (const auto& member : members)
        bytes += member.data;
    return bytes;
}
// Digits followed by one NUL, the way the builder writes the count, e.g. "1" + NUL as in the
// hand-built header test.
std::string count_field(std::size_t count) {
    return std::to_string(count) + '\0';
}

// The codec stream of "abc".
constexpr std::string_view kAbcStream{"\x1F\0\0\0\x03GHI", 8};

// The first half of the stream of 300 KB of text: it expands to well over 64 KiB before it runs out.
std::string half_of_a_long_stream() {
    // The i*7919%1000 numbers vary the words, so the text is not one repeated run. It grows to at
    // least 300000 bytes.
    std::vector<std::uint8_t> text;
    for (int i = 0; text.size() < 300000; ++i)
        for (char c : "word " + std::to_string(i * 7919 % 1000) + " ")
            text.push_back(static_cast<std::uint8_t>(c));
    const std::vector<std::uint8_t> stream = codec::compress(text);
    return std::string(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2));
}

// Each test gets its own scratch folder. The runtime folder is set to mode 0700, the private mode
// that RuntimeFolderIsCreatedPrivateAndRefusedWhenNotOurs shows an existing runtime folder must
// have.
class PackageTest : public ::testing::Test {
  protected:
    PackageTest() {
        state.runtime_folder = scratch.folder("runtime");
        chmod(state.runtime_folder.c_str(), 0700);
    }

    // Every build here uses the family id "FAM", which is why the expected headers end in FAM. An
    // empty filter takes every eligible file.
    BuildOutcome build(const std::filesystem::path& folder, std::string filter = {}, bool sources = false) {
        return build_package(state, {.folder = folder,
                                     .package = package,
                                     .filter = std::move(filter),
                                     .include_sources = sources,
                                     .family_id = "FAM"});
    }
    ExtractOutcome extract(const std::filesystem::path& target, std::string filter = {}) {
        return extract_package(state, {.package = package, .target = target, .filter = std::move(filter)});
    }

    ScratchFolder scratch;
    PackageState state;
    // It is declared after scratch, because members are initialised in declaration order and this
    // path is built from scratch. Tests reassign it to put the package elsewhere.
    std::filesystem::path package = scratch / "out.vop";
};

// ---- Header layout ----

TEST_F(PackageTest, HeaderAndTableMatchHandBuiltBytes) {
    const auto folder = scratch.folder("src");
    write_file(folder / "a.jpg", "xyz");
    state.header = {"ABCDEFGHIJKLMNOP", "PAR", "short", "long text"}; // the object id fills its field
    ASSERT_EQ(build(folder).code, kBuildDone);

    // Expected bytes: "Q" + 10 family + 16 object + 16 parent + 50 short + 200 long = 293. Then
    // the 12-byte count "1", NUL and 10 blanks. Then one 57-byte entry: size "3" padded to 12,
    // plus "a.jpg" padded to 45. The data comes last: 365 bytes in all.
    std::string expected = "Q";
    expected += "FAM" + zeros(7);
    expected += "ABCDEFGHIJKLMNOP";
    expected += "PAR" + zeros(13);
    expected += "short" + zeros(45);
    expected += "long text" + zeros(191);
    expected += "1" + zeros(1) + spaces(10);
    expected += "3" + spaces(11) + "a.jpg" + spaces(40);
    expected += "xyz";
    EXPECT_EQ(read_file(package), expected);
}

TEST_F(PackageTest, EmptyFolderGivesBareHeaderWithCountZero) {
    ASSERT_EQ(build(scratch.folder("empty")).code, kBuildDone);
    const std::string bytes = read_file(package);
    // 305 = 293 header bytes + 12 count bytes, with no table entries after them. The header text
    // joins empty object, parent, short and long fields, then family and count, with "^^".
    ASSERT_EQ(bytes.size(), 305u);
    EXPECT_EQ(bytes.substr(293), "0" + zeros(1) + spaces(10));
    EXPECT_EQ(read_package_header(package), "^^^^^^^^FAM^^0");
}

TEST_F(PackageTest, CountFieldOfThreeMembersAndHeaderText) {
    const auto folder = scratch.folder("src");
    for (const char* name : {"a.jpg", "b.gif", "c.pdf"})
        write_file(folder / name, name);
    state.header = {"OBJ", "PARENT", "short", "long"};
    ASSERT_EQ(build(folder).code, kBuildDone);
    // The count field sits at offset 293 for any number of members.
    EXPECT_EQ(read_file(package).substr(293, 12), "3" + zeros(1) + spaces(10));
    EXPECT_EQ(read_package_header(package), "OBJ^^PARENT^^short^^long^^FAM^^3");
    EXPECT_EQ(read_package_header(scratch / "missing.vop"), std::nullopt);
}

// A 12-character family id keeps 10 characters and a 20-character object id keeps 16: each text is
// cut to its field's width.
TEST(PackageHeaderCodec, LongTextsAreCutToTheirFields) {
    const std::string bytes = encode_header(std::string(12, 'f'), {std::string(20, 'o'), "", "", ""}, {});
    const DecodedHeader decoded = decode_header(bytes);
    EXPECT_EQ(decoded.family_id, std::string(10, 'f'));
    EXPECT_EQ(decoded.fields.object_id, std::string(16, 'o'));
}

// ---- Which files become members ----

TEST(PackageNames, UncompressedTypesAreASubstringTest) {
    struct Case {
        const char* name;
        bool stored;
    };
    // Partial extensions such as .m and .a, and a name with no extension at all, count as stored.
    // .mpeg is stored while .jpeg is compressed, and case is ignored, as clip.MPG shows.
    const Case cases[] = {{"a.jpg", true},   {"clip.MPG", true},       {"readme", true}, {"x.m", true},
                          {"x.a", true},     {"track.mp3", false},     {"b.wav", false}, {"p.png", false},
                          {"p.jpeg", false}, {"identity.zexe", false}, {"v.mpeg", true}, {"a.b.pdf", true}};
    for (const Case& c : cases)
        EXPECT_EQ(is_stored_uncompressed(c.name), c.stored) << c.name;
}

// c.def, d.z, e_, f_x and the folder sub.jpg are left out. Of the rest, b.wav and track.mp3 are
// compressed and extract back to their plain names with unchanged bytes.
TEST_F(PackageTest, ExcludedFilesAndCompressionChoiceInNameOrder) {
    const auto folder = scratch.folder("src");
    for (const char* name : {"a.jpg", "b.wav", "c.def", "d.z", "e_", "f_x", "track.mp3", "clip.mpg", "noext"})
        write_file(folder / name, std::string("data of ") + name);
    std::filesystem::create_directory(folder / "sub.jpg");
    ASSERT_EQ(build(folder).code, kBuildDone);

    ASSERT_TRUE(extract(scratch.folder("out")).done);
    EXPECT_EQ(listing(scratch / "out"), "a.jpg b.wav clip.mpg noext track.mp3");
    EXPECT_EQ(read_file(scratch / "out" / "b.wav"), "data of b.wav");
    // Nothing is left behind in the source folder.
    EXPECT_EQ(listing(folder), "a.jpg b.wav c.def clip.mpg d.z e_ f_x noext sub.jpg track.mp3");

    // The stored names in table order: compressed members carry the suffix.
    const std::string bytes = read_file(package);
    std::vector<std::string> names;
    // Entry i starts at 305 + 57*i, and its name follows the 12-byte size field. For example, i =
    // 1 reads 45 bytes from offset 374.
    for (std::size_t i = 0; i < 5; ++i)
        names.emplace_back(trim_blanks(std::string_view(bytes).substr(305 + 57 * i + 12, 45)));
    EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.wav__", "clip.mpg", "noext", "track.mp3__"}));
}

// main.z is left out of a default build (d.z is excluded like it), but with include_sources it is
// packed and comes back intact.
TEST_F(PackageTest, SourcesArePackedOnlyWhenAsked) {
    const auto folder = scratch.folder("src");
    write_file(folder / "main.z", "event.load");
    ASSERT_EQ(build(folder, {}, true).code, kBuildDone);
    ASSERT_TRUE(extract(scratch.folder("out")).done);
    EXPECT_EQ(read_file(scratch / "out" / "main.z"), "event.load");
}

TEST_F(PackageTest, BuildFilterIsASubstringTestWithoutRegardToCase) {
    const auto folder = scratch.folder("src");
    for (const char* name : {"A.jpg", "b.wav", "c.txt"})
        write_file(folder / name, name);
    // "^^" separates filter entries, and case is ignored on both sides, so "a.JPG" picks A.jpg and
    // c.txt stays out.
    ASSERT_EQ(build(folder, "a.JPG^^B.wav").code, kBuildDone);
    ASSERT_TRUE(extract(scratch.folder("out")).done);
    EXPECT_EQ(listing(scratch / "out"), "A.jpg b.wav");
}

// The second build runs with self.vop already in the folder, yet extraction yields only a.jpg, so
// the package is not packed into itself.
TEST_F(PackageTest, PackageInsideItsOwnFolderIsNotPackedAgain) {
    const auto folder = scratch.folder("src");
    write_file(folder / "a.jpg", "a");
    package = folder / "self.vop";
    ASSERT_EQ(build(folder).code, kBuildDone);
    ASSERT_EQ(build(folder).code, kBuildDone);
    ASSERT_TRUE(extract(scratch.folder("out")).done);
    EXPECT_EQ(listing(scratch / "out"), "a.jpg");
}

// ---- Name limits ----

TEST_F(PackageTest, NameLengthLimits) {
    struct Case {
        std::string name;
        int code;
    };
    const Case cases[] = {
        {std::string(40, 'n') + ".jpg", kBuildDone},    // 44 characters, stored as is
        {std::string(41, 'n') + ".jpg", kBuildBadName}, // 45 characters
        {std::string(39, 'n') + ".txt", kBuildDone},    // 43 + "__" fills the 45-byte field
        {std::string(40, 'n') + ".txt", kBuildBadName}, // 44 + "__" would not fit
        {" lead.jpg", kBuildBadName},                   // blanks around a name do not survive the table
        {"back\\slash.jpg", kBuildBadName},
    };
    // Each name gets its own ScratchFolder with the package inside it. A refused name must leave
    // no package file behind.
    for (const Case& c : cases) {
        ScratchFolder local;
        write_file(local / c.name, "x");
        package = local / "p.vop";
        EXPECT_EQ(build(local.path()).code, c.code) << c.name;
        if (c.code == kBuildDone) {
            ASSERT_TRUE(extract(local.folder("out")).done) << c.name;
            EXPECT_EQ(read_file(local / "out" / c.name), "x");
        } else {
            EXPECT_FALSE(std::filesystem::exists(package)) << c.name;
        }
    }
}

TEST_F(PackageTest, MemberCountLimitOfTheBuilder) {
    const auto folder = scratch.folder("many");
    for (int i = 0; i < 4999; ++i)
        write_file(folder / (std::to_string(i) + ".jpg"), "");
    ASSERT_EQ(build(folder).code, kBuildDone);
    // The 4999 files were written with empty content. The 4999-member package still builds, with
    // count "4999" + NUL; a 5000th file makes the builder refuse with kBuildTooManyMembers.
    EXPECT_EQ(read_file(package).substr(293, 5), "4999" + zeros(1));
    write_file(folder / "last.jpg", "");
    EXPECT_EQ(build(folder).code, kBuildTooManyMembers);
}

// The reader accepts 5000 empty members, one more than the builder will write. 5001 is refused
// before anything lands in the target.
TEST_F(PackageTest, ReaderAcceptsUpTo5000Members) {
    std::vector<RawMember> members;
    for (int i = 0; i < 5000; ++i)
        members.push_back({"0", "e" + std::to_string(i) + ".jpg", ""});
    write_file(package, raw_package(count_field(5000), members));
    EXPECT_TRUE(extract(scratch.folder("a")).done);
    members.push_back({"0", "e.jpg", ""});
    write_file(package, raw_package(count_field(5001), members));
    EXPECT_FALSE(extract(scratch.folder("b")).done);
    EXPECT_EQ(listing(scratch / "b"), "");
}

// ---- Build result codes ----

TEST_F(PackageTest, PackageThatCannotBeCreatedGivesOne) {
    const auto folder = scratch.folder("src");
    package = scratch / "no-such-folder" / "p.vop";
    // The package's parent folder does not exist, so the package file cannot be created.
    EXPECT_EQ(build(folder).code, kBuildCannotCreate);
}

TEST_F(PackageTest, UnreadableMemberGivesThreeAndKeepsTheOldPackage) {
    // Mode 0 does not stop root from reading, so the test cannot make the member unreadable for
    // root.
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const auto folder = scratch.folder("src");
    write_file(folder / "a.txt", "first");
    ASSERT_EQ(build(folder).code, kBuildDone);
    const std::string before = read_file(package);
    write_file(folder / "b.jpg", "locked");
    chmod((folder / "b.jpg").c_str(), 0);
    // The failed build leaves the earlier package byte for byte, and no temporary file is left in
    // the scratch folder or in the source folder.
    EXPECT_EQ(build(folder).code, kBuildCannotOpenMember);
    EXPECT_EQ(read_file(package), before);
    EXPECT_EQ(listing(scratch.path()), "out.vop runtime src"); // no temporary package left
    EXPECT_EQ(listing(folder), "a.txt b.jpg");
}

TEST_F(PackageTest, MemberThatCannotBeReadGivesThreeEvenForRoot) {
    // The process's own memory file is a regular file whose first byte cannot be read.
    const auto folder = scratch.folder("src");
    std::filesystem::create_symlink("/proc/self/mem", folder / "mem.jpg");
    // The outcome's detail names the member that failed. No package and no leftover file appear.
    const BuildOutcome outcome = build(folder);
    EXPECT_EQ(outcome.code, kBuildCannotOpenMember);
    EXPECT_NE(outcome.detail.find("mem.jpg"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(package));
    EXPECT_EQ(listing(scratch.path()), "runtime src");
}

// ---- Round trips ----

TEST_F(PackageTest, RoundTripOfStoredAndCompressedMembers) {
    // Compressed members (.txt, .bin, .wav) need the codec.
    const auto folder = scratch.folder("src");
    // 70000 bytes of varying content, more than 65536. With photo.jpg at 4097 and b.wav at 4096,
    // the members cover lengths 0, 1, 4096, 4097 and 70000, stored and compressed.
    std::string binary;
    for (int i = 0; i < 70000; ++i)
        binary += static_cast<char>((i * 7919) >> 3);
    const std::pair<const char*, std::string> files[] = {{"empty.txt", ""},
                                                         {"empty.jpg", ""},
                                                         {"one.txt", "1"},
                                                         {"data.bin", binary},
                                                         {"photo.jpg", binary.substr(0, 4097)},
                                                         {"b.wav", std::string(4096, '\xFF')}};
    for (const auto& [name, bytes] : files)
        write_file(folder / name, bytes);
    ASSERT_EQ(build(folder).code, kBuildDone);
    const auto out = scratch.folder("out");
    ASSERT_TRUE(extract(out).done);
    for (const auto& [name, bytes] : files)
        EXPECT_EQ(read_file(out / name), bytes) << name;
    EXPECT_EQ(listing(out), "b.wav data.bin empty.jpg empty.txt one.txt photo.jpg");
}

TEST_F(PackageTest, CompressedMemberHoldsACodecStream) {
    // The builder compresses files in pieces; its stream is the one the codec makes of the whole.
    std::string long_text;
    for (int i = 0; long_text.size() < 200000; ++i)
        long_text += std::to_string(i * 31 % 977) + (i % 9 == 0 ? "\n" : " ");
    // Contents of 3 bytes, at least 200000 bytes, and nothing. The lone member's data begins at
    // 305 + 57.
    for (const std::string& content : {std::string("abc"), long_text, std::string()}) {
        ScratchFolder local;
        write_file(local / "member.txt", content);
        ASSERT_EQ(build(local.path()).code, kBuildDone);
        const std::vector<std::uint8_t> stream =
            codec::compress(std::vector<std::uint8_t>(content.begin(), content.end()));
        const std::string bytes = read_file(package);
        EXPECT_TRUE(bytes.substr(305 + 57) == std::string(stream.begin(), stream.end())) << content.size();
        // The entry's size field, with its padding blanks trimmed, states the stream's length and
        // not the file's.
        EXPECT_EQ(trim_blanks(std::string_view(bytes).substr(305, 12)), std::to_string(stream.size()));
    }
}

// A file whose size a stream header cannot state was packed as an empty, broken member before (after
// reading it whole into memory); it is refused without being read.
TEST_F(PackageTest, FileTooLargeToCompressIsRefused) {
    const auto folder = scratch.folder("src");
    write_file(folder / "small.txt", "small");
    write_file(folder / "huge.txt", "");
    std::error_code error;
    // 1 << 32 is 4294967296 bytes. A sparse file needs no disk space, and a filesystem that cannot
    // make one skips the test.
    std::filesystem::resize_file(folder / "huge.txt", std::uint64_t{1} << 32, error);
    if (error) GTEST_SKIP() << "no sparse file of 4 GiB here: " << error.message();
    const BuildOutcome outcome = build(folder);
    EXPECT_EQ(outcome.code, kBuildCannotOpenMember);
    EXPECT_NE(outcome.detail.find("huge.txt"), std::string::npos) << outcome.detail;
    // Only the runtime and src folders remain: the refusal writes no package at all.
    EXPECT_EQ(listing(scratch.path()), "runtime src");
}

// Files of the /proc kind say they are empty but are not: they are packed with what they hold.
TEST_F(PackageTest, FileThatUnderstatesItsSizeIsPackedWhole) {
    const auto folder = scratch.folder("src");
    std::filesystem::create_symlink("/proc/self/status", folder / "status.txt");
    // The symlink reports a size of 0, yet extraction yields the kernel's status text, which
    // starts with "Name:".
    ASSERT_EQ(std::filesystem::file_size(folder / "status.txt"), 0u);
    ASSERT_EQ(build(folder).code, kBuildDone);
    const auto out = scratch.folder("out");
    ASSERT_TRUE(extract(out).done);
    EXPECT_EQ(read_file(out / "status.txt").substr(0, 5), "Name:");
}

// ---- Extraction filter ----

TEST(PackageNames, FilterRewriteAddsTheSuffixToEveryName) {
    // Each "^^" entry is lower-cased and gets "__", and an empty filter stays empty.
    EXPECT_EQ(rewrite_extract_filter("B.wav^^c.TXT"), "b.wav__^^c.txt__");
    EXPECT_EQ(rewrite_extract_filter("one"), "one__");
    EXPECT_EQ(rewrite_extract_filter(""), "");
}

TEST_F(PackageTest, ExtractFilterSelectsByRewrittenSubstring) {
    const auto folder = scratch.folder("src");
    for (const char* name : {"a.wav", "b.wav", "c.jpg"})
        write_file(folder / name, name);
    ASSERT_EQ(build(folder).code, kBuildDone);
    struct Case {
        const char* filter;
        const char* files;
    };
    // The member's stored name is looked for inside the rewritten filter. "ba.wav" becomes
    // "ba.wav__", which contains "a.wav__" but not "b.wav__". "C.JPG" becomes "c.jpg__", which
    // contains the stored c.jpg.
    const Case cases[] = {
        {"b.wav", "b.wav"}, {"ba.wav", "a.wav"}, {"C.JPG", "c.jpg"}, {"c.jpg^^b.wav", "b.wav c.jpg"}};
    for (const Case& c : cases) {
        ScratchFolder out;
        ASSERT_TRUE(extract(out.path(), c.filter).done) << c.filter;
        EXPECT_EQ(listing(out.path()), c.files) << c.filter;
    }
}

// ---- Damaged packages ----

TEST_F(PackageTest, DamagedPackagesFailWithoutWritingAnything) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // "table cut short" declares two entries but ends after one. "size past the end" declares 10
    // bytes where only 5 remain. The last two cases both resolve to one file: a.jpg twice, and
    // a.txt beside a.txt__.
    const Case cases[] = {
        {"missing", ""},
        {"shorter than a header", std::string(200, 'Q')},
        {"count without digits", raw_package("abc", {})},
        {"negative count", raw_package("-1" + zeros(1), {})},
        {"count above 5000", raw_package("99999" + zeros(1), {})},
        {"table cut short", raw_package(count_field(2), {{"1", "a.jpg", "x"}}).substr(0, 305 + 57)},
        {"size not a number", raw_package(count_field(1), {{"12x", "a.jpg", "x"}})},
        {"empty size", raw_package(count_field(1), {{"", "a.jpg", "x"}})},
        {"size past the end", raw_package(count_field(2), {{"1", "a.jpg", "x"}, {"10", "b.jpg", "short"}})},
        {"huge size", raw_package(count_field(1), {{"999999999999", "a.jpg", "x"}})},
        {"two members on one file", raw_package(count_field(2), {{"1", "a.jpg", "x"}, {"1", "a.jpg", "y"}})},
        {"a stored and a compressed member on one file",
         raw_package(count_field(2), {{"1", "a.txt", "x"}, {"8", "a.txt__", std::string(kAbcStream)}})},
    };
    for (const Case& c : cases) {
        ScratchFolder out;
        // The "missing" case removes the package rather than writing empty bytes, so a missing
        // file is told apart from an empty one.
        if (std::string_view(c.what) != "missing")
            write_file(package, c.bytes);
        else
            std::filesystem::remove(package);
        const ExtractOutcome outcome = extract(out.path());
        EXPECT_FALSE(outcome.done) << c.what;
        // A failed extraction reports 0 through result() and a non-empty problem text, and the
        // target folder stays empty.
        EXPECT_EQ(outcome.result(), 0) << c.what;
        EXPECT_FALSE(outcome.problem.empty()) << c.what;
        EXPECT_EQ(listing(out.path()), "") << c.what;
    }
}

TEST_F(PackageTest, CountWithSurroundingBlanksIsANumber) {
    // The reader trims blanks around the count, the size and the name. The builder, by contrast,
    // refuses a name with a leading blank.
    write_file(package, raw_package(" 1" + zeros(1), {{" 2 ", " a.jpg ", "hi"}}));
    const auto out = scratch.folder("out");
    ASSERT_TRUE(extract(out).done);
    EXPECT_EQ(read_file(out / "a.jpg"), "hi");
}

TEST_F(PackageTest, MemberNamesThatLeaveTheTargetAreSkipped) {
    // "..__" and "__" become ".." and an empty name once the suffix is removed.
    const char* bad_names[] = {"/tmp/abs.jpg", "../up.jpg", "..", ".", "a/b.jpg", "a\\b.jpg", "..__", "__"};
    for (const char* bad : bad_names) {
        ScratchFolder local;
        // The target is nested in "deep" so that a name climbing one level would show up beside
        // "out".
        const auto out = local.folder("deep/out");
        package = local / "p.vop";
        write_file(package, raw_package(count_field(2), {{"3", bad, "bad"}, {"2", "ok.jpg", "ok"}}));
        const ExtractOutcome outcome = extract(out);
        // One bad name makes the outcome not done, yet ok.jpg is still written.
        EXPECT_FALSE(outcome.done) << bad;
        EXPECT_EQ(listing(out), "ok.jpg") << bad; // the sound member is still written
        EXPECT_EQ(listing(local / "deep"), "out") << bad;
        EXPECT_EQ(listing(local.path()), "deep p.vop") << bad;
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/abs.jpg"));
}

TEST_F(PackageTest, DamagedCompressedMemberLeavesNoFileUnderItsName) {
    struct Case {
        const char* what;
        std::string stream;
    };
    // The stream's declared size becomes the entry's size text, so each table is consistent and
    // only the stream itself is damaged.
    const Case cases[] = {
        {"wrong marker", std::string("\x00\x00\x00\x00\x03xyz", 8)},
        {"shorter than a stream header", "\x1F"},
        {"length beyond any expansion", std::string("\x1F\x7F\xFF\xFF\xFF\x00", 6)},
        {"stream cut after much was written", half_of_a_long_stream()},
    };
    for (const Case& c : cases) {
        ScratchFolder out;
        write_file(package,
                   raw_package(count_field(1), {{std::to_string(c.stream.size()), "b.wav__", c.stream}}));
        EXPECT_FALSE(extract(out.path()).done) << c.what;
        EXPECT_EQ(listing(out.path()), "") << c.what; // neither b.wav nor a temporary file
    }
}

// Which of two members on one file would land depended on thread timing: the table is refused before
// anything is written, also when a filter selects only one of them and with two threads at work.
TEST_F(PackageTest, MembersLandingOnOneFileRefuseTheWholeTable) {
    // b.txt and b.txt__ both resolve to b.txt. The problem text names it, even when the filter
    // selects only ok.jpg.
    write_file(package, raw_package(count_field(3), {{"2", "ok.jpg", "ok"},
                                                     {"1", "b.txt", "x"},
                                                     {"8", "b.txt__", std::string(kAbcStream)}}));
    for (const char* filter : {"", "b.txt", "ok.jpg"}) {
        ScratchFolder out;
        const ExtractOutcome outcome = extract_package(state, {.package = package,
                                                               .target = out.path(),
                                                               .filter = filter,
                                                               .tuning = {.parallel_threshold = 0}});
        EXPECT_FALSE(outcome.done) << filter;
        EXPECT_NE(outcome.problem.find("'b.txt'"), std::string::npos) << outcome.problem;
        EXPECT_EQ(listing(out.path()), "") << filter;
    }
    // Reading the table on its own fails too, so the refusal belongs to the table and not to the
    // extraction's settings.
    EXPECT_TRUE(read_package_table(package).is_error());
}

// Small pieces put every piece boundary inside the members' bytes; a zero threshold brings in the second
// thread. Neither may change a byte.
TEST_F(PackageTest, PiecesAndThreadsDoNotChangeTheFiles) {
    const auto folder = scratch.folder("src");
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 6; ++i) {
        std::string text;
        // File i holds at least 20000 + 4000*i bytes, from 20000 up to 40000. f2 and f5 are .jpg
        // and stored, the others compressed.
        for (int k = 0; text.size() < 20000u + 4000u * i; ++k)
            text += "line " + std::to_string(k * (i + 3)) + " of file " + std::to_string(i) + "\n";
        files.push_back({"f" + std::to_string(i) + (i % 3 == 2 ? ".jpg" : ".txt"), text});
    }
    files.push_back({"empty.txt", ""});
    for (const auto& [name, bytes] : files)
        write_file(folder / name, bytes);
    ASSERT_EQ(build(folder).code, kBuildDone);
    // Default settings, two threads, two threads with pieces of 1 and of 7 bytes, and one thread
    // with 4096-byte pieces.
    const ExtractTuning tunings[] = {{},
                                     {.parallel_threshold = 0},
                                     {.parallel_threshold = 0, .piece_size = 1},
                                     {.parallel_threshold = 0, .piece_size = 7},
                                     {.piece_size = 4096}};
    for (const ExtractTuning& tuning : tunings) {
        ScratchFolder out;
        ASSERT_TRUE(extract_package(state, {.package = package, .target = out.path(), .tuning = tuning}).done)
            << tuning.piece_size;
        for (const auto& [name, bytes] : files)
            EXPECT_EQ(read_file(out / name), bytes) << name << " in pieces of " << tuning.piece_size;
        EXPECT_EQ(listing(out.path()), "empty.txt f0.txt f1.txt f2.jpg f3.txt f4.txt f5.jpg");
    }
}

// A member may declare far more bytes than memory holds, in a sparse file that costs nothing on disk.
// Only the bytes its stream needs are read: the three bytes land, and memory stays small.
TEST_F(PackageTest, HugeDeclaredMemberIsStreamedNotLoaded) {
    constexpr std::uint64_t kDeclared = 900'000'000'000;
    write_file(package,
               raw_package(count_field(2), {{std::to_string(kDeclared), "big.txt__", std::string(kAbcStream)},
                                            {std::to_string(kDeclared), "big.jpg", "stored"}}));
    std::error_code error;
    // The file is extended to 305 + 2*57 header and table bytes plus both declared sizes, 1.8e12
    // bytes. The stream's 8 bytes are followed by zeros.
    std::filesystem::resize_file(package, 305 + 2 * 57 + 2 * kDeclared, error);
    if (error) GTEST_SKIP() << "no sparse file of that size here: " << error.message();
    const auto out = scratch.folder("out");
    // "big.txt" is rewritten to "big.txt__", which holds big.txt__ but not big.jpg, so only the
    // compressed member is taken.
    ASSERT_TRUE(extract_package(state, {.package = package, .target = out, .filter = "big.txt"}).done);
    ASSERT_EQ(std::filesystem::file_size(out / "big.txt"), 3u);
    EXPECT_EQ(read_file(out / "big.txt"), "abc");
    EXPECT_EQ(listing(out), "big.txt");
}

TEST_F(PackageTest, ExtractionReplacesALinkInsteadOfWritingThroughIt) {
    const auto out = scratch.folder("out");
    write_file(scratch / "victim", "keep");
    std::filesystem::create_symlink(scratch / "victim", out / "a.jpg");
    write_file(package, raw_package(count_field(1), {{"3", "a.jpg", "new"}}));
    ASSERT_TRUE(extract(out).done);
    // The victim keeps "keep", and a.jpg becomes a regular file with "new".
    EXPECT_EQ(read_file(scratch / "victim"), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(out / "a.jpg"));
    EXPECT_EQ(read_file(out / "a.jpg"), "new");
}

TEST_F(PackageTest, StartUpExtractionNeedsTheRuntimeFolder) {
    ASSERT_EQ(build(scratch.folder("src")).code, kBuildDone);
    // A default PackageState has no runtime folder, so a start-up extraction fails without setting
    // a working folder or registering an instance.
    PackageState engine; // no runtime folder
    const ExtractOutcome outcome = extract_package(
        engine, {.package = package, .make_working_folder = true, .register_instances = true});
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(engine.working_folder, "");
    EXPECT_FALSE(engine.object_instance.is_registered());
}

TEST_F(PackageTest, MissingTargetFolderIsAFailure) {
    write_file(package, raw_package(count_field(1), {{"1", "a.jpg", "x"}}));
    // The target folder does not exist, and extraction does not create it.
    EXPECT_FALSE(extract(scratch / "nowhere").done);
}

// ---- Header fields, working folder and instances ----

TEST_F(PackageTest, ExtractionSetsTheHeaderFields) {
    state.header = {"OBJ", "PAR", "s", "l"};
    ASSERT_EQ(build(scratch.folder("src")).code, kBuildDone);
    PackageState reader;
    reader.runtime_folder = state.runtime_folder;
    ASSERT_TRUE(extract_package(reader, {.package = package}).done); // into the runtime folder
    EXPECT_EQ(reader.header.object_id, "OBJ");
    EXPECT_EQ(reader.header.long_text, "l");
    // last_read_family_id records the package's family, while family_id stays empty.
    EXPECT_EQ(reader.last_read_family_id, "FAM");
    EXPECT_EQ(reader.family_id, ""); // only a registering read changes it
}

TEST_F(PackageTest, StartUpExtractionMakesAPrivateWorkingFolderAndRegisters) {
    const auto folder = scratch.folder("src");
    write_file(folder / "identity.zexe", "image");
    state.header.object_id = "../../esc/ape";
    ASSERT_EQ(build(folder).code, kBuildDone);

    const ExtractRequest start{.package = package, .make_working_folder = true, .register_instances = true};
    PackageState first;
    PackageState second;
    first.runtime_folder = second.runtime_folder = state.runtime_folder;
    ASSERT_TRUE(extract_package(first, start).done);
    ASSERT_TRUE(extract_package(second, start).done);

    EXPECT_NE(first.working_folder, second.working_folder);
    for (const PackageState* engine : {&first, &second}) {
        const std::filesystem::path made = engine->working_folder_bare;
        EXPECT_EQ(made.parent_path(), state.runtime_folder);
        EXPECT_EQ(engine->working_folder, engine->working_folder_bare + "/");
        // Each "/" of the object id becomes "_", and "-" follows: ".._.._esc_ape-" is 14
        // characters. A 16-character token comes after it, so the name cannot leave the runtime
        // folder.
        EXPECT_EQ(made.filename().string().substr(0, 14), ".._.._esc_ape-");
        EXPECT_EQ(made.filename().string().size(), 14u + 16u);
        EXPECT_EQ(read_file(made / "identity.zexe"), "image");
        struct stat info {};
        ASSERT_EQ(stat(made.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_EQ(engine->family_id, "FAM");
    }
    const std::string object_name = std::string(kInstanceBaseName) + "../../esc/ape";
    // Two start-ups register two instances under the object's name and two under the family's
    // name.
    EXPECT_EQ(count_instances(state.runtime_folder, object_name), 2);
    EXPECT_EQ(count_instances(state.runtime_folder, std::string(kInstanceBaseName) + "FAM"), 2);
    // Replacing the state with a fresh one drops its registration, so the count falls to 1.
    second = PackageState{};
    EXPECT_EQ(count_instances(state.runtime_folder, object_name), 1);
}

TEST_F(PackageTest, WorkingFolderIsRefusedWhenTheRuntimeFolderIsNotOurs) {
    ASSERT_EQ(build(scratch.folder("src")).code, kBuildDone);
    PackageState engine;
    engine.runtime_folder = scratch.folder("open");
    chmod(engine.runtime_folder.c_str(), 0755);
    // Make the working folder's name predictable by planting a link where any folder would go: the
    // only way to be refused is a pre-existing entry, so plant one for the token the generator draws.
    engine.random.seed_with(7);
    RandomGenerator same(7);
    const std::string token = random_token(same);
    // The header was never set, so the object id is empty and the working folder's name is "-"
    // plus the token.
    std::filesystem::create_directory_symlink(scratch.folder("elsewhere"),
                                              engine.runtime_folder / ("-" + token));
    EXPECT_FALSE(extract_package(engine, {.package = package, .make_working_folder = true}).done);
    EXPECT_EQ(listing(scratch / "elsewhere"), "");
    EXPECT_EQ(engine.working_folder, "");
}

// ---- Helpers ----

TEST(PackageHelpers, RandomTokenPattern) {
    RandomGenerator random;
    for (int i = 0; i < 200; ++i) {
        const std::string token = random_token(random);
        ASSERT_EQ(token.size(), 16u);
        for (std::size_t k = 0; k < 16; ++k) {
            // Token pattern: two digits, four capital letters, four digits, four letters, two
            // digits, in that order.
            const bool digit = k < 2 || (k >= 6 && k < 10) || k >= 14;
            if (digit)
                EXPECT_TRUE(token[k] >= '0' && token[k] <= '9') << token;
            else
                EXPECT_TRUE(token[k] >= 'A' && token[k] <= 'Z') << token;
        }
    }
}

TEST(PackageHelpers, GeneratorsMadeTogetherDiffer) {
    RandomGenerator a;
    RandomGenerator b;
    // Two generators made one after another give different first tokens.
    EXPECT_NE(random_token(a), random_token(b));
}

TEST(PackageHelpers, FileSizeForms) {
    ScratchFolder scratch;
    write_file(scratch / "f", "12345");
    EXPECT_EQ(size_of_file(scratch / "f"), 5u);
    EXPECT_EQ(size_of_file(scratch / "none"), 0u);
    // The plain form reports 0 for a missing file, the same as an empty one. The other form
    // reports -1, which tells the two apart.
    EXPECT_EQ(size_of_file_or_minus_one(scratch / "none"), -1);
}

TEST(PackageHelpers, RemoveWorkingFolderTakesEverythingButFollowsNoLink) {
    ScratchFolder scratch;
    const auto work = scratch.folder("work");
    write_file(work / "a.txt", "a");
    write_file(scratch.folder("work/sub") / "b.txt", "b");
    write_file(scratch.folder("outside") / "keep.txt", "k");
    std::filesystem::create_directory_symlink(scratch / "outside", work / "link");
    // Removal takes the folder with its subfolder, but the link is removed without following it,
    // so outside/keep.txt survives.
    remove_working_folder(work.string() + "/");
    EXPECT_FALSE(std::filesystem::exists(work));
    EXPECT_EQ(read_file(scratch / "outside" / "keep.txt"), "k");
    remove_working_folder(work.string() + "/"); // already gone: nothing happens
}

TEST(PackageHelpers, RuntimeFolderLocations) {
    // An absolute runtime directory gets "/vezezizid". A relative one is ignored in favour of the
    // temporary directory plus "-" and the user number. With both empty, "/tmp" is used.
    EXPECT_EQ(runtime_folder_path({"/run/user/5", "/x", 5}), "/run/user/5/vezezizid");
    EXPECT_EQ(runtime_folder_path({"relative", "/var/t", 5}), "/var/t/vezezizid-5");
    EXPECT_EQ(runtime_folder_path({"", "", 7}), "/tmp/vezezizid-7");
}

TEST(PackageHelpers, RuntimeFolderIsCreatedPrivateAndRefusedWhenNotOurs) {
    ScratchFolder scratch;
    // The environment gives no runtime directory, the scratch folder as the temporary directory,
    // and user number 42.
    const RuntimeEnvironment environment{"", scratch.path().string(), 42};
    Result<std::filesystem::path> made = ensure_runtime_folder(environment);
    ASSERT_FALSE(made.is_error()) << made.error().message;
    struct stat info {};
    // lstat is used so that a link is examined itself, not its target.
    ASSERT_EQ(lstat(made.value().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_FALSE(ensure_runtime_folder(environment).is_error()); // ours already: accepted

    chmod(made.value().c_str(), 0755);
    // The folder is refused once its mode is opened to 0755, when it is a symlink, and when it is
    // a regular file.
    EXPECT_TRUE(ensure_runtime_folder(environment).is_error());
    std::filesystem::remove(made.value());
    std::filesystem::create_directory_symlink(scratch.folder("target"), made.value());
    EXPECT_TRUE(ensure_runtime_folder(environment).is_error());
    std::filesystem::remove(made.value());
    write_file(made.value(), "");
    EXPECT_TRUE(ensure_runtime_folder(environment).is_error());
}

// ---- The vop domain's operations ----

TEST_F(PackageTest, CreateKeepsTheRunningIdentity) {
    state.header = {"RUNNING", "ITSPARENT", "s", "l"};
    state.family_id = "HOME";
    const auto folder = scratch.folder("src");
    ASSERT_EQ(create_package(state, {.folder = folder, .package = package, .short_text = "new"}).code,
              kBuildDone);
    EXPECT_EQ(state.header.object_id, "RUNNING");
    EXPECT_EQ(state.header.short_text, "s");

    // The new header gets a fresh 16-character object id. Its parent is the running object, its
    // short text comes from the request, and its long text and family come from the state, which
    // itself stays unchanged.
    const std::string header = *read_package_header(package);
    const std::string object = header.substr(0, header.find("^^"));
    EXPECT_EQ(object.size(), 16u); // a fresh token
    EXPECT_NE(object, "RUNNING");
    EXPECT_EQ(header.substr(object.size()), "^^RUNNING^^new^^l^^HOME^^0");
}

TEST_F(PackageTest, ExtractOtherKeepsTheRunningIdentityButNotesTheFamily) {
    state.header = {"OTHER", "", "", ""};
    ASSERT_EQ(build(scratch.folder("src")).code, kBuildDone);
    state.header = {"RUNNING", "P", "s", "l"};
    state.family_id = "HOME";
    // A successful extraction of another package reports 1. The running identity and family stay,
    // and only last_read_family_id changes.
    EXPECT_EQ(extract_other_package(state, package, scratch.folder("out"), "").result(), 1);
    EXPECT_EQ(state.header.object_id, "RUNNING");
    EXPECT_EQ(state.family_id, "HOME");
    EXPECT_EQ(state.last_read_family_id, "FAM");
}

TEST_F(PackageTest, CurrentHeaderSetCutsAndGetJoins) {
    // The object id is cut to 16, the long text to 200 and the family to 10 characters
    // ("FAMILYIDENT" becomes "FAMILYIDEN"). The joined text has no count field, so five empty
    // fields give four "^^".
    set_current_header(state, std::string(20, 'o'), "p", "s", std::string(300, 'l'), "FAMILYIDENT");
    EXPECT_EQ(current_header_text(state),
              std::string(16, 'o') + "^^p^^s^^" + std::string(200, 'l') + "^^FAMILYIDEN");
    set_current_header(state, "", "", "", "", "");
    EXPECT_EQ(current_header_text(state), "^^^^^^^^");
}

TEST_F(PackageTest, RebuildPacksTheWorkingFolderWithTheCurrentIdentity) {
    const auto work = scratch.folder("work");
    write_file(work / "a.jpg", "a");
    state.working_folder_bare = work.string();
    state.working_folder = work.string() + "/";
    state.header = {"ME", "", "", ""};
    state.family_id = "FAMX";
    write_file(package, "old");
    // The old package is read-only, yet the rebuild replaces it, and the header carries the
    // state's object id ME and family FAMX.
    chmod(package.c_str(), 0444);
    ASSERT_EQ(rebuild_package(state, package).code, kBuildDone);
    EXPECT_EQ(read_package_header(package), "ME^^^^^^^^FAMX^^1");
}

} // namespace
} // namespace rova::package
