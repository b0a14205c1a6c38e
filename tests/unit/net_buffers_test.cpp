// The received-data buffer's limit and the URL pieces made from script texts.
#include <gtest/gtest.h>

#include <deque>

#include "domains/net/net_loop.h"
#include "platform/byte_ring.h"
#include "state/net_state.h"

namespace {

TEST(DataBuffer, AddsUpToItsLimitAndRefusesPastItKeepingWhatItHas) {
    rova::DataBuffer buffer(10);
    ASSERT_TRUE(buffer.reserve_more(9));
    buffer.append(std::string(9, 'a'));
    EXPECT_TRUE(buffer.reserve_more(1));  // exactly at the limit
    EXPECT_FALSE(buffer.reserve_more(2)); // one past it
    EXPECT_EQ(buffer.view(), std::string(9, 'a'));
    EXPECT_FALSE(buffer.reserve_more(static_cast<std::size_t>(-1))); // no overflow in the sum
}

TEST(DataBuffer, GrowsGeometricallyKeepingEveryByte) {
    rova::DataBuffer buffer;
    std::size_t growths = 0, capacity = 0;
    std::string chunk(65000, '\0');
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(buffer.reserve_more(chunk.size()));
        chunk.assign(chunk.size(), static_cast<char>('a' + i % 26));
        chunk[i % chunk.size()] = '\0'; // zero bytes are data like any other
        chunk.copy(buffer.end(), chunk.size());
        buffer.commit(chunk.size());
        if (buffer.capacity() != capacity) ++growths;
        capacity = buffer.capacity();
    }
    EXPECT_LT(growths, 30u); // not one move per read
    ASSERT_EQ(buffer.size(), 65000u * 1000);
    for (int i : {0, 1, 31, 500, 999}) { // bytes written before a growth are still there after it
        const std::string_view piece = buffer.view().substr(static_cast<std::size_t>(i) * 65000, 65000);
        EXPECT_EQ(piece[static_cast<std::size_t>(i)], '\0') << i;
        EXPECT_EQ(piece[(static_cast<std::size_t>(i) + 1) % 65000], static_cast<char>('a' + i % 26)) << i;
    }
    buffer.clear();
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_TRUE(buffer.reserve_more(10)); // usable again after giving its pages back
    buffer.append("again");
    EXPECT_EQ(buffer.view(), "again");
}

// The staging ring against a plain queue: bytes come out in the order they went in across wraps and
// across growths that happen while the held bytes wrap round the end.
TEST(ByteRing, GivesBackEveryByteInOrderAcrossWrapsAndGrowths) {
    rova::platform::ByteRing ring;
    std::deque<char> model;
    std::string in, out;
    unsigned next = 0;
    // Puts and takes of sizes that do not divide the room, so the front and the back wrap at odd
    // places; the puts grow faster than the takes until the ring has grown past its first room twice.
    const std::size_t steps[][2] = {{40000, 30000},  {50000, 10000}, {70000, 65000},   {65000, 65000},
                                    {300000, 1000},  {1, 200000},    {2500000, 65000}, {0, 5000000},
                                    {123457, 65000}, {65000, 65000}};
    for (int round = 0; round < 3; ++round) {
        for (const auto& [put, take] : steps) {
            in.resize(put);
            for (char& c : in)
                c = static_cast<char>(next++ * 7 % 251); // zero bytes too
            ASSERT_TRUE(ring.put(in.data(), in.size()));
            model.insert(model.end(), in.begin(), in.end());
            out.assign(take, '\x7f');
            const std::size_t taken = ring.take(out.data(), take);
            ASSERT_EQ(taken, std::min<std::size_t>(take, model.size()));
            ASSERT_TRUE(
                std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(taken), model.begin()));
            model.erase(model.begin(), model.begin() + static_cast<std::ptrdiff_t>(taken));
            ASSERT_EQ(ring.size(), model.size());
        }
    }
    EXPECT_GE(ring.capacity(), std::size_t{2} << 20);
    out.resize(model.size());
    EXPECT_EQ(ring.take(out.data(), out.size() + 10), model.size()); // no more than it holds
    EXPECT_TRUE(std::equal(model.begin(), model.end(), out.begin()));
    EXPECT_EQ(ring.take(out.data(), 10), 0u); // empty: nothing to give
}

TEST(UrlPieces, ScriptTextsNeverAddToTheUrlsShape) {
    struct Case {
        std::string_view text;
        bool keep_query;
        std::string_view path;
    };
    const Case cases[] = {
        {"/a b", true, "/a%20b"},       {"/x?y=1#frag", true, "/x?y=1%23frag"},
        {"/x?y", false, "/x%3Fy"},      {"/line\r\nHost: evil", true, "/line%0D%0AHost:%20evil"},
        {"/\xc3\xa9", true, "/%C3%A9"}, {"/50%", false, "/50%25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rova::net::url_path(c.text, c.keep_query), c.path) << c.text;

    EXPECT_EQ(rova::net::url_host("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(rova::net::url_host("::1"), "[::1]");
    for (std::string_view bad : {"", "a/b", "user@host", "a b", "host\r\n", "a?b", "a#b"})
        EXPECT_EQ(rova::net::url_host(bad), "") << bad;
    EXPECT_FALSE(rova::net::fits_one_line("a\r\nb"));
    EXPECT_FALSE(rova::net::fits_one_line(std::string_view("a\0b", 3)));
    EXPECT_TRUE(rova::net::fits_one_line("agent 1.0"));
}

} // namespace
