// Tests of the package codec: fixed streams, agreement with a literal encoder, round trips over awkward
// sizes, the count-limit rebuild, damaged streams, streaming in pieces and the file forms.
#include "package/codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "codec_reference.h"
#include "package/codec_format.h"
#include "package/codec_stream.h"
#include "package/codec_tree.h"

namespace rova::codec {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// Values are taken modulo alphabet, so a small alphabet gives many repeats and matches.
Bytes random_bytes(std::size_t size, std::uint32_t seed, int alphabet = 256) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& byte : bytes)
        byte = static_cast<std::uint8_t>(random() % alphabet);
    return bytes;
}

// Text-like data: words from a small vocabulary, so that matches of every length and distance occur.
Bytes wordy_bytes(std::size_t size, std::uint32_t seed) {
    static constexpr std::string_view kWords[] = {"the ",  "window ", "event ",  "package ",
                                                  "a ",    "\n",      "script ", "of ",
                                                  "0x1F ", "count\t", "tree ",   "match "};
    std::mt19937 random(seed);
    Bytes bytes;
    while (bytes.size() < size) {
        const auto word = kWords[random() % std::size(kWords)];
        bytes.insert(bytes.end(), word.begin(), word.end());
    }
    // The last word is cut so the size is exact.
    bytes.resize(size);
    return bytes;
}

// Byte values with counts that grow like Fibonacci numbers, which gives the code tree long paths.
Bytes skewed_bytes(std::size_t size, std::uint32_t seed) {
    std::vector<std::uint8_t> pool;
    std::uint64_t a = 1, b = 1;
    // The 22 values 0, 11, ..., 231 appear 1, 1, 2, 3, 5, ... times, so the pool holds 46367
    // bytes.
    for (int value = 0; value < 22; ++value) {
        pool.insert(pool.end(), static_cast<std::size_t>(a), static_cast<std::uint8_t>(value * 11));
        const auto next = a + b;
        a = b;
        b = next;
    }
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& byte : bytes)
        byte = pool[random() % pool.size()];
    return bytes;
}

// ASSERT_FALSE here returns only from this helper, so a failed expansion skips the comparison
// while the calling test goes on with its other inputs.
void expect_round_trip(const Bytes& input) {
    const Bytes stream = compress(input);
    auto expanded = expand(stream);
    ASSERT_FALSE(expanded.is_error()) << expanded.error().message << " (size " << input.size() << ")";
    EXPECT_TRUE(expanded.value() == input) << "size " << input.size();
}

// Streams are pinned byte for byte: the marker 0x1F, the size in four big-endian bytes (0x14 is
// 20), then the coded bits.
TEST(CodecStream, KnownStreams) {
    struct Case {
        std::string_view input;
        Bytes stream;
    } cases[] = {
        {"abc", {0x1F, 0x00, 0x00, 0x00, 0x03, 0x47, 0x48, 0x49}},
        {"aaaaaaaaaaaaaaaaaaaa", {0x1F, 0x00, 0x00, 0x00, 0x14, 0x47, 0x47, 0x00, 0x73, 0x80, 0x00}},
        {"                    ", {0x1F, 0x00, 0x00, 0x00, 0x14, 0xF2, 0x07, 0x74, 0x02, 0x40}},
        {"", {0x1F, 0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(compress(bytes_of(c.input)), c.stream) << "input '" << c.input << "'";
        // The empty case is only compressed, because its bare header does not expand.
        if (!c.input.empty()) {
            auto expanded = expand(c.stream);
            ASSERT_FALSE(expanded.is_error());
            EXPECT_EQ(expanded.value(), bytes_of(c.input));
        }
    }
}

// The match trees decide which of several equal matches is sent; another finder would still round-trip
// but give other streams. The literal encoder pins every choice.
TEST(CodecStream, SameStreamsAsLiteralEncoder) {
    std::vector<Bytes> inputs;
    // Sizes lie around the 15-byte lookahead, the 4081 prefilled spaces and the 4096-byte window
    // of the literal encoder.
    for (std::size_t size :
         {1u, 2u, 3u, 14u, 15u, 16u, 17u, 30u, 4080u, 4081u, 4095u, 4096u, 4097u, 4111u, 9000u})
        inputs.push_back(wordy_bytes(size, static_cast<std::uint32_t>(size)));
    inputs.push_back(random_bytes(20000, 1));
    inputs.push_back(random_bytes(50000, 2, 4));  // runs of full-length matches and replacements
    inputs.push_back(random_bytes(50000, 3, 40)); // many short matches and ties
    inputs.push_back(wordy_bytes(120000, 4));     // several rebuilds
    inputs.push_back(skewed_bytes(80000, 5));     // long codes
    // A run of spaces matches the prefilled history from its first byte, while the run of zeros
    // has to build its own matches.
    inputs.push_back(Bytes(70000, 0x20));
    inputs.push_back(Bytes(5000, 0x00));
    Bytes mixed = wordy_bytes(30000, 6);
    const Bytes noise = random_bytes(30000, 7);
    mixed.insert(mixed.end(), noise.begin(), noise.end());
    inputs.push_back(mixed);

    for (const auto& input : inputs) {
        reference::Encoder literal;
        const Bytes expected = literal.run(input);
        // A failure prints only the size, not both streams.
        EXPECT_TRUE(compress(input) == expected) << "size " << input.size();
    }
}

// Each size is tried with random bytes, text and two constant runs; 8191..8193 straddle two
// windows and 65535..65537 the 16-bit boundary.
TEST(CodecRoundTrip, AwkwardSizes) {
    for (std::size_t size : {1u,    2u,    3u,    14u,   15u,   16u,   4080u, 4081u,  4082u,  4095u,
                             4096u, 4097u, 4110u, 4111u, 8191u, 8192u, 8193u, 65535u, 65536u, 65537u}) {
        expect_round_trip(random_bytes(size, static_cast<std::uint32_t>(size)));
        expect_round_trip(wordy_bytes(size, static_cast<std::uint32_t>(size)));
        expect_round_trip(Bytes(size, 0xFF));
        expect_round_trip(Bytes(size, 0x00));
    }
}

// Compressing nothing gives a header stating size 0, yet expand refuses that header, so the two
// are not inverses for empty input.
TEST(CodecRoundTrip, EmptyInputGivesBareHeaderThatDoesNotExpand) {
    EXPECT_EQ(compress({}), (Bytes{0x1F, 0, 0, 0, 0}));
    EXPECT_TRUE(expand(Bytes{0x1F, 0, 0, 0, 0}).is_error());
}

// The root starts at kSymbols because every leaf starts at 1, and each update adds one, so the
// loop leaves the root exactly at kCountLimit and the next update must rebuild first.
TEST(CodecTree, RootReachingTheLimitRebuildsWithHalvedCounts) {
    CodeTree tree;
    tree.start();
    EXPECT_EQ(tree.count(kRoot), kSymbols);
    for (int i = kSymbols; i < kCountLimit; ++i)
        tree.update(i % 7);
    ASSERT_EQ(tree.count(kRoot), kCountLimit);
    tree.update(100);
    // Symbols 0..6 had about 4700 each and the others 1: halving rounds up.
    EXPECT_LT(tree.count(kRoot), kCountLimit / 2 + kSymbols);
    EXPECT_GT(tree.count(kRoot), kCountLimit / 2 - kSymbols);
    // The order invariant holds after the rebuild.
    for (int node = 0; node + 1 < kNodes; ++node)
        EXPECT_LE(tree.count(node), tree.count(node + 1)) << "node " << node;
}

TEST(CodecRoundTrip, InputsPastTheCountLimit) {
    // Over 32500 literals (random bytes seldom match), then text, then a long run: several rebuilds.
    Bytes input = random_bytes(40000, 11);
    const Bytes text = wordy_bytes(200000, 12);
    input.insert(input.end(), text.begin(), text.end());
    input.insert(input.end(), 100000, 'x');
    expect_round_trip(input);
    // Fibonacci-skewed bytes keep some codes long while the counts pass the limit again and again.
    expect_round_trip(skewed_bytes(300000, 13));
}

TEST(CodecDamage, EveryTruncationIsAnError) {
    for (const Bytes& input : {random_bytes(1500, 21), wordy_bytes(3000, 22)}) {
        const Bytes stream = compress(input);
        // Every proper prefix must fail, from no bytes at all to a stream missing only its last
        // byte.
        for (std::size_t cut = 0; cut < stream.size(); ++cut) {
            const std::span<const std::uint8_t> part(stream.data(), cut);
            EXPECT_TRUE(expand(part).is_error()) << "cut at " << cut << " of " << stream.size();
        }
    }
}

// The last case states 0xFFFFFFFF bytes but carries only three, and must still fail.
TEST(CodecDamage, HeaderFaults) {
    struct Case {
        const char* name;
        Bytes stream;
    } cases[] = {
        {"wrong marker", {0x1E, 0x00, 0x00, 0x00, 0x03, 0x47, 0x48, 0x49}},
        {"zero length", {0x1F, 0x00, 0x00, 0x00, 0x00, 0x47, 0x48, 0x49}},
        {"short header", {0x1F, 0x00, 0x00}},
        {"nothing", {}},
        {"huge length, few bits", {0x1F, 0xFF, 0xFF, 0xFF, 0xFF, 0x47, 0x48, 0x49}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(expand(c.stream).is_error()) << c.name;
}

TEST(CodecDamage, MatchPastStatedLengthStopsAtIt) {
    // The 20-letter stream ends with a match of 4; stating 17 leaves part of that match unused.
    Bytes stream = {0x1F, 0x00, 0x00, 0x00, 0x11, 0x47, 0x47, 0x00, 0x73, 0x80, 0x00};
    auto expanded = expand(stream);
    ASSERT_FALSE(expanded.is_error());
    // The stated length wins: expansion stops at 17 bytes and drops the rest of the match without
    // an error.
    EXPECT_EQ(expanded.value(), Bytes(17, 'a'));
}

TEST(CodecDamage, FlippedBitsNeverOverrunTheStatedLength) {
    const Bytes input = wordy_bytes(5000, 31);
    const Bytes stream = compress(input);
    std::mt19937 random(32);
    for (int trial = 0; trial < 300; ++trial) {
        Bytes damaged = stream;
        // Only bytes after the five-byte header are touched, one bit per trial, so the stated
        // length stays 5000.
        damaged[5 + random() % (damaged.size() - 5)] ^= static_cast<std::uint8_t>(1u << (random() % 8));
        auto expanded = expand(damaged);
        // A flip may go unnoticed; the output must then still have exactly the stated length.
        if (!expanded.is_error()) {
            EXPECT_EQ(expanded.value().size(), input.size());
        }
    }
}

// ---- Streams in pieces ----

// Hands out bytes in pieces of a fixed size and counts what it handed out.
class PieceSource final : public ByteSource {
  public:
    // The source refers to the caller's bytes, so they must outlive it; once all are handed out it
    // returns empty pieces.
    PieceSource(const Bytes& bytes, std::size_t piece) : m_bytes(bytes), m_piece(piece) {}
    std::span<const std::uint8_t> next_piece() override {
        const std::size_t size = std::min(m_piece, m_bytes.size() - m_given);
        const std::span<const std::uint8_t> piece(m_bytes.data() + m_given, size);
        m_given += size;
        return piece;
    }
    std::size_t given() const { return m_given; }

  private:
    const Bytes& m_bytes;
    std::size_t m_piece;
    std::size_t m_given = 0;
};

// Collects what it is given; refuses every write from the given one on (0: never).
class CollectingSink final : public ByteSink {
  public:
    explicit CollectingSink(int refuse_from = 0) : m_refuse_from(refuse_from) {}
    bool write(std::span<const std::uint8_t> bytes) override {
        // Writes are counted only when refusing is on; refuse_from 1 fails the very first write,
        // and refused bytes are not kept.
        if (m_refuse_from != 0 && ++m_writes >= m_refuse_from) return false;
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return true;
    }
    const Bytes& bytes() const { return m_bytes; }

  private:
    int m_refuse_from;
    int m_writes = 0;
    Bytes m_bytes;
};

// Bits and bytes cross piece boundaries at every offset; the stream must not change with the pieces.
TEST(CodecPieces, SameStreamsAndBytesWhateverThePieceSize) {
    Bytes input = wordy_bytes(70000, 71);
    const Bytes noise = random_bytes(9000, 72);
    input.insert(input.end(), noise.begin(), noise.end());
    const Bytes stream = compress(input);
    // Piece sizes straddle one byte, eight bits and 15; the last is larger than the 79000-byte
    // input, which then comes in one piece.
    for (std::size_t piece : {1u, 2u, 7u, 8u, 9u, 15u, 4096u, 65536u, 1u << 20}) {
        PieceSource source(input, piece);
        CollectingSink compressed;
        ASSERT_FALSE(
            compress_stream(source, static_cast<std::uint32_t>(input.size()), compressed).is_error());
        EXPECT_TRUE(compressed.bytes() == stream) << "pieces of " << piece;

        PieceSource coded(stream, piece);
        CollectingSink expanded;
        ASSERT_FALSE(expand_stream(coded, expanded).is_error()) << "pieces of " << piece;
        EXPECT_TRUE(expanded.bytes() == input) << "pieces of " << piece;
    }
}

// What follows a stream stays unread, but for the piece the last bits came in.
TEST(CodecPieces, ExpansionReadsNoFurtherThanItsStream) {
    const Bytes input = wordy_bytes(20000, 73);
    Bytes stream = compress(input);
    const std::size_t stream_size = stream.size();
    // 1 MiB of zeros follows the stream to show how far expansion reads.
    stream.resize(stream_size + (1 << 20), 0);
    for (std::size_t piece : {1u, 100u, 4096u}) {
        PieceSource source(stream, piece);
        CollectingSink sink;
        ASSERT_FALSE(expand_stream(source, sink).is_error());
        EXPECT_TRUE(sink.bytes() == input);
        // The bound lets the source hand out the whole piece holding the last stream byte, and
        // nothing beyond it.
        EXPECT_LE(source.given(), stream_size + piece) << "pieces of " << piece;
    }
}

TEST(CodecPieces, ProblemsAreToldApart) {
    // Large enough that the output buffer fills several times.
    const Bytes input = wordy_bytes(1500000, 74);
    const Bytes stream = compress(input);

    // A source shorter than announced: the stream is not complete.
    const Bytes shorter(input.begin(), input.end() - 1);
    PieceSource short_source(shorter, 4096);
    CollectingSink ignored;
    const Status cut = compress_stream(short_source, static_cast<std::uint32_t>(input.size()), ignored);
    ASSERT_TRUE(cut.is_error());
    EXPECT_EQ(cut.error().code, kStreamUnreadable);

    // A sink that fails: both directions stop reading soon after, not at the end of the input.
    for (bool compressing : {true, false}) {
        const Bytes& from = compressing ? input : stream;
        PieceSource source(from, 4096);
        CollectingSink failing(1);
        const Status status = compressing
                                  ? compress_stream(source, static_cast<std::uint32_t>(input.size()), failing)
                                  : expand_stream(source, failing);
        ASSERT_TRUE(status.is_error()) << compressing;
        EXPECT_EQ(status.error().code, kStreamUnwritable) << compressing;
        // Having handed out less than everything shows the sink failure stopped the work early.
        EXPECT_LT(source.given(), from.size()) << compressing;
    }

    // Half a stream runs out of bits, which must be reported as damage rather than as a read or
    // write failure.
    Bytes truncated(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2));
    PieceSource damaged(truncated, 4096);
    const Status ended = expand_stream(damaged, ignored);
    ASSERT_TRUE(ended.is_error());
    EXPECT_EQ(ended.error().code, kStreamDamaged);
}

class CodecFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets its own folder, named by the seed and test name, cleared before the test
        // and removed after it.
        m_folder = std::filesystem::temp_directory_path() /
                   ("codec_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::filesystem::path path(const char* name) const { return m_folder / name; }

    static void write(const std::filesystem::path& file, const Bytes& bytes) {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static Bytes read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        // A file that cannot be opened reads as empty.
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path m_folder;
};

TEST_F(CodecFiles, RoundTripThroughFilesMatchesMemoryStream) {
    // Larger than the 64 KiB pieces files are read in, so bits cross piece boundaries.
    Bytes input = wordy_bytes(150000, 41);
    const Bytes noise = random_bytes(100000, 42);
    input.insert(input.end(), noise.begin(), noise.end());
    write(path("in"), input);
    // The file functions return 1 on success and 0 on failure.
    ASSERT_EQ(compress_file(path("in"), path("in.z")), 1);
    // The file stream must equal the in-memory stream byte for byte.
    EXPECT_TRUE(read(path("in.z")) == compress(input));
    ASSERT_EQ(expand_file(path("in.z"), path("out")), 1);
    EXPECT_TRUE(read(path("out")) == input);
}

TEST_F(CodecFiles, MissingSourceCreatesNothing) {
    EXPECT_EQ(compress_file(path("missing"), path("a.z")), 0);
    // A missing source must leave no destination behind, in either direction.
    EXPECT_FALSE(std::filesystem::exists(path("a.z")));
    EXPECT_EQ(expand_file(path("missing"), path("a")), 0);
    EXPECT_FALSE(std::filesystem::exists(path("a")));
}

TEST_F(CodecFiles, UnwritableDestinationFails) {
    write(path("in"), bytes_of("abc"));
    // The destination folder does not exist, so nothing can be written there.
    EXPECT_EQ(compress_file(path("in"), path("no_folder/in.z")), 0);
    write(path("in.z"), compress(bytes_of("abc")));
    EXPECT_EQ(expand_file(path("in.z"), path("no_folder/in")), 0);
}

TEST_F(CodecFiles, EmptySourceFailsWithBareHeader) {
    write(path("empty"), {});
    // The empty source still fails, but the bare header has already been written.
    EXPECT_EQ(compress_file(path("empty"), path("empty.z")), 0);
    EXPECT_EQ(read(path("empty.z")), (Bytes{0x1F, 0, 0, 0, 0}));
}

TEST_F(CodecFiles, WrongMarkerLeavesEmptyDestination) {
    write(path("plain"), bytes_of("plain text"));
    EXPECT_EQ(expand_file(path("plain"), path("out")), 0);
    // The destination is created but must stay empty.
    ASSERT_TRUE(std::filesystem::exists(path("out")));
    EXPECT_EQ(std::filesystem::file_size(path("out")), 0u);
}

TEST_F(CodecFiles, TruncatedStreamFailsAndKeepsOnlyWhatItHeld) {
    const Bytes input = wordy_bytes(100000, 51);
    Bytes stream = compress(input);
    stream.resize(stream.size() / 2);
    write(path("half.z"), stream);
    EXPECT_EQ(expand_file(path("half.z"), path("out")), 0);
    const Bytes out = read(path("out"));
    // What was written must be a true prefix of the input.
    EXPECT_LT(out.size(), input.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), input.begin()));
}

// The author's tool: exit 0 on success, a one-line message and a non-zero exit on failure.
TEST_F(CodecFiles, VopCompressAndExpand) {
    // Without the tool in ROVA_BIN_DIR the test is skipped, not failed.
    const char* bin = std::getenv("ROVA_BIN_DIR");
    if (bin == nullptr || !std::filesystem::exists(std::filesystem::path(bin) / "vop"))
        GTEST_SKIP() << "ROVA_BIN_DIR does not hold vop";
    const std::string vop = (std::filesystem::path(bin) / "vop").string();
    write(path("in"), wordy_bytes(10000, 61));
    write(path("plain"), bytes_of("plain"));
    struct Case {
        std::string arguments;
        bool succeeds;
    } cases[] = {
        {"compress in in.z", true}, {"expand in.z out", true}, {"compress missing x.z", false},
        {"expand plain x", false},  {"compress in", false},    {"expand in.z no_folder/out", false},
    };
    for (const auto& c : cases) {
        // Running inside the test folder lets the cases use bare file names; standard error goes
        // to err, which each case overwrites.
        const std::string command =
            "cd '" + m_folder.string() + "' && '" + vop + "' " + c.arguments + " 2>err";
        const int status = std::system(command.c_str());
        EXPECT_EQ(status == 0, c.succeeds) << c.arguments;
        const Bytes message = read(path("err"));
        // A failure must print exactly one line, a success nothing.
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), c.succeeds ? 0 : 1) << c.arguments;
    }
    // The output of the second case must equal the original input.
    EXPECT_TRUE(read(path("out")) == read(path("in")));
}

} // namespace
} // namespace rova::codec
