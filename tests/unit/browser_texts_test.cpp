// The texts of the browser domain: which pages may call functions, `vop:` commands, the JSON that
// carries arguments to the page and answers back, the selection's lines and the web engine's flags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "domains/web/json_texts.h"
#include "domains/web/page_trust.h"
#include "platform/browser_module.h"

namespace {

using rova::is_own_page;

// Builds a real tree for each test: object/pages with a file whose name holds a space, a sibling
// objectx whose name begins like object, and a link object/out to /etc; the working folder is
// object with a trailing slash.
class OwnPages : public ::testing::Test {
  protected:
    void SetUp() override {
        // The random seed and the test name in the folder name keep separate runs and separate
        // tests from sharing a tree.
        m_root = std::filesystem::temp_directory_path() /
                 ("rova-own-pages-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                  "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removing first clears a tree left by an earlier run; create_symlink fails if the link
        // already exists.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "object" / "pages");
        std::filesystem::create_directories(m_root / "objectx");
        std::ofstream(m_root / "object" / "pages" / "a b.html") << "x";
        std::filesystem::create_symlink("/etc", m_root / "object" / "out");
        m_folder = (m_root / "object").string() + "/";
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    // Turns an absolute path under the root, which must begin with a slash, into a file URL.
    std::string url(const std::string& path) const { return "file://" + m_root.string() + path; }

    std::filesystem::path m_root;
    std::string m_folder;
};

TEST_F(OwnPages, FilesInsideTheWorkingFolderOnly) {
    struct Case {
        std::string url;
        bool own;
    };
    const std::vector<Case> cases = {
        {url("/object/pages/a%20b.html"), true},
        {url("/object/pages/none.html"), true},          // not there yet, still inside
        {url("/object/pages/a%20b.html?x=1#top"), true}, // query and fragment are no part of the path
        {url("/object/../objectx/p.html"), false},       // ".." leads out
        {url("/object/%2E%2E/objectx/p.html"), false},   // so does an escaped ".."
        {url("/objectx/p.html"), false},                 // a folder whose name only begins alike
        {url("/object/out/passwd"), false},              // a link inside that points outside
        {url("/object"), false},                         // the folder itself
        {"file://otherhost" + m_root.string() + "/object/pages/a%20b.html", false},
        {"FILE://" + m_root.string() + "/object/pages/a%20b.html", true},
        {"about:blank", true},
        {"", true},
        {"http://127.0.0.1/page.html", false},
        {"data:text/html,<a href=vop:x>", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_own_page(c.url, m_folder, {}), c.own) << c.url;
}

// A chosen URL matches only when it is the same text: an added query or another page on the same
// server is refused, and with an empty working folder a file page is not own.
TEST_F(OwnPages, UrlsTheScriptChoseExactly) {
    const std::vector<std::string> chosen = {"http://127.0.0.1:8000/page.html"};
    EXPECT_TRUE(is_own_page("http://127.0.0.1:8000/page.html", m_folder, chosen));
    EXPECT_FALSE(is_own_page("http://127.0.0.1:8000/page.html?x", m_folder, chosen));
    EXPECT_FALSE(is_own_page("http://127.0.0.1:8000/other.html", m_folder, chosen));
    EXPECT_FALSE(is_own_page(url("/object/pages/a%20b.html"), "", chosen)); // no working folder yet
}

TEST(VopCommands, TextAndCall) {
    struct Case {
        std::string_view url;
        std::string_view command;
        std::string_view function;
        std::string_view value;
    };
    // split_vop_command splits at the first '=', drops spaces from the function name and
    // lowercases it, and keeps the value as is; with no '=' the whole command is the function and
    // the value is empty; "=x" gives an empty function. The first case decodes %20, while the
    // third, whose URL already holds raw spaces, keeps %41 as written.
    const Case cases[] = {
        {"vop:Greet=Hello%20World", "Greet=Hello World", "greet", "Hello World"},
        {"VOP:say%22hi%22", "say\"hi\"", "say\"hi\"", ""},
        {"vop: Big Name =a=b %41", " Big Name =a=b %41", "bigname", "a=b %41"},
        {"vop:", "", "", ""},
        {"vop:=x", "=x", "", "x"},
    };
    for (const Case& c : cases) {
        const std::string command = rova::vop_command_text(c.url);
        EXPECT_EQ(command, c.command) << c.url;
        const rova::VopCall call = rova::split_vop_command(command);
        EXPECT_EQ(call.function, c.function) << c.url;
        EXPECT_EQ(call.value, c.value) << c.url;
    }
}

TEST(VopCommands, SchemesAPageMayOpen) {
    // Scheme matching ignores case; a scheme that only begins like an allowed one (httpx) and a
    // bare name with no colon are both refused.
    EXPECT_TRUE(rova::is_page_scheme("https://x/"));
    EXPECT_TRUE(rova::is_page_scheme("about:blank"));
    EXPECT_TRUE(rova::is_page_scheme("File:///tmp/a"));
    EXPECT_FALSE(rova::is_page_scheme("javascript:alert(1)"));
    EXPECT_FALSE(rova::is_page_scheme("vux:thing"));
    EXPECT_FALSE(rova::is_page_scheme("ms-settings:x"));
    EXPECT_FALSE(rova::is_page_scheme("httpx://x"));
    EXPECT_FALSE(rova::is_page_scheme("http"));
}

TEST(PageJson, ArgumentsRoundTripWhole) {
    // Quotes, backslashes, control bytes, multi-byte UTF-8 and text that could end a script must
    // each come back unchanged after json_array and parse_json_texts.
    const std::vector<std::string_view> texts = {
        "plain",
        "",
        "quote \" and \\ back",
        "line\nfeed\ttab\x01",
        "\xc3\xa9t\xc3\xa9 \xf0\x9f\x98\x80",
        "');alert(1);//",
        "</script>",
    };
    const std::string json = rova::json_array(texts);
    const auto back = rova::parse_json_texts(json);
    ASSERT_TRUE(back.has_value()) << json;
    ASSERT_EQ(back->size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ((*back)[i], texts[i]);
}

TEST(PageJson, BytesThatAreNotUtf8ArriveAsLatin1) {
    // The byte 0xE9 alone is not valid UTF-8, so it is written as the Latin-1 letter é, encoded as
    // C3 A9.
    const std::vector<std::string_view> texts = {"caf\xe9"};
    const std::string json = rova::json_array(texts);
    EXPECT_EQ(json, "[\"caf\xc3\xa9\"]");
}

TEST(PageJson, AnswersFromThePage) {
    const auto texts =
        rova::parse_json_texts(R"( [ "a" , "\u00e9\ud83d\ude00", "\/\"\\\b\f\n\r\t", "\ud800x" ] )");
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(*texts, (std::vector<std::string>{"a", "\xc3\xa9\xf0\x9f\x98\x80", "/\"\\\b\f\n\r\t",
                                                "\xef\xbf\xbdx"}));
    EXPECT_EQ(rova::parse_json_texts("[]")->size(), 0U);
    for (std::string_view bad :
         {"", "[", "[\"a\"", "[\"a\",]", "[1]", "{}", "[\"\\x\"]", "[\"a\"] x", "[\"\\u12\"]"})
        EXPECT_FALSE(rova::parse_json_texts(bad).has_value()) << bad;
}

TEST(Selection, LinesEndWithOneLineFeed) {
    struct Case {
        std::string_view page;
        std::string_view text;
    };
    // A run of empty lines collapses into one line feed, CR LF becomes LF, and a final line break
    // is kept.
    const Case cases[] = {
        {"one\n\ntwo", "one\ntwo"},
        {"one\r\n\r\n\r\n\r\ntwo\r\n", "one\ntwo\n"},
        {"a\nb", "a\nb"},
        {"a\r\nb", "a\nb"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rova::plain_selection_text(c.page), c.text) << c.page;
}

TEST(EngineFlags, NoSandboxOnlyForRootAndTheUsersFlagsKept) {
    using rova::platform::browser_engine_flags;
    // The first argument holds the user's flags and may be null; --no-sandbox is appended only
    // when the second argument is true, and only if no whole flag of that name is there already:
    // "--no-sandboxed" does not count.
    EXPECT_EQ(browser_engine_flags(nullptr, false), "");
    EXPECT_EQ(browser_engine_flags("--foo", false), "--foo");
    EXPECT_EQ(browser_engine_flags(nullptr, true), "--no-sandbox");
    EXPECT_EQ(browser_engine_flags("--foo --bar=1", true), "--foo --bar=1 --no-sandbox");
    EXPECT_EQ(browser_engine_flags("--no-sandbox --foo", true), "--no-sandbox --foo");
    EXPECT_EQ(browser_engine_flags("--no-sandboxed", true), "--no-sandboxed --no-sandbox");
}

} // namespace
