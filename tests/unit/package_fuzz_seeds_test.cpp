// The package fuzz target's seeds and kept finds, replayed with the target's own checks: each must be
// read and extracted without a crash, a stray file, a leftover or a changed byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "package_fuzz_input.h"

namespace {

std::filesystem::path seed_folder() {
    return std::filesystem::path(ROVA_TEST_SOURCE_DIR) / "tests" / "fuzz" / "package_seeds";
}

TEST(PackageFuzzSeeds, EveryKeptInputPassesTheChecks) {
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seed_folder())) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(rova::fuzzing::check_package_input(bytes), "") << entry.path().filename();
        ++seen;
    }
    EXPECT_GE(seen, 3);
}

} // namespace
