// The compiler's word lists against the engine's own tables and sources: the warnings of `vop compile`
// must know exactly the words and events the engine knows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "compiler/known_words.h"
#include "domains/domain_handlers.h"
#include "engine/dispatch_table.h"

namespace {

using Words = std::vector<std::string_view>;

// Copies any array or container of words into a vector, so a failed comparison prints both lists
// in order.
template <typename List>
Words words_of(const List& list) {
    return Words(std::begin(list), std::end(list));
}

// An unknown domain adds a non-fatal failure and returns an empty list, so the caller's comparison
// fails too instead of the test stopping.
Words closed_words(std::string_view domain) {
    for (const auto& closed : rova::compiler::known::kClosedDomains) {
        if (closed.domain == domain) return Words(closed.words.begin(), closed.words.end());
    }
    ADD_FAILURE() << "no closed word list for " << domain;
    return {};
}

// Vector equality needs the compiler's list in the same order as the dispatch table, not just the
// same words.
TEST(KnownWords, DomainWordsAreTheDispatchTable) {
    Words table;
    for (const rova::DomainEntry& entry : rova::domain_table())
        table.push_back(entry.keyword);
    EXPECT_EQ(words_of(rova::compiler::known::kDomainWords), table);
}

TEST(KnownWords, ClosedDomainsListTheirTables) {
    struct Case {
        std::string_view domain;
        Words (*table)();
    };
    const Case cases[] = {
        {"app", rova::app_words},       {"num", rova::num_words}, {"str", rova::str_words},
        {"system", rova::system_words}, {"var", rova::var_words}, {"vop", rova::vop_words},
        {"rs232", rova::rs232_words},
    };
    // Matching sizes plus a lookup per case means a closed domain missing from either side fails
    // the test.
    ASSERT_EQ(std::size(rova::compiler::known::kClosedDomains), std::size(cases));
    for (const Case& c : cases)
        EXPECT_EQ(closed_words(c.domain), c.table()) << c.domain;
}

// Every string literal on a line that raises an event, in every source file of the engine.
std::set<std::string> raised_in_sources() {
    namespace fs = std::filesystem;
    // \b stops a match inside a longer identifier, since a word character before "raise" leaves no
    // word boundary.
    const std::regex raising(R"(\braise(_event|_global|_main_window|_button|_browser_event)?\()");
    // Only literals without quotes or backslashes inside are captured, and every literal on a
    // matching line is taken, not just the event name.
    const std::regex literal(R"re("([^"\\]*)")re");
    std::set<std::string> names;
    // Only .cpp files under src are read; headers are not scanned.
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(ROVA_TEST_SOURCE_DIR) / "src")) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (!std::regex_search(line, raising)) continue;
            for (std::sregex_iterator it(line.begin(), line.end(), literal), end; it != end; ++it)
                names.insert((*it)[1].str());
        }
    }
    return names;
}

TEST(KnownWords, EventNamesAreTheOnesTheEngineRaises) {
    const std::set<std::string> raised = raised_in_sources();
    // An empty scan means the path or patterns found nothing, so the test stops here instead of
    // comparing against nothing.
    ASSERT_FALSE(raised.empty());
    std::set<std::string> known;
    for (std::string_view name : rova::compiler::known::kEventNames)
        known.emplace(name);
    // The set drops repeats, so its size differs from the array's length exactly when a name
    // appears twice.
    EXPECT_EQ(known.size(), std::size(rova::compiler::known::kEventNames)) << "a name is listed twice";
    EXPECT_EQ(known, raised);
}

} // namespace
