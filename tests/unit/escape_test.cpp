#include <gtest/gtest.h>

#include <string>

#include "base/escape.h"

namespace rova {
namespace {

// Every length the word-at-a-time check handles, with each byte that must be escaped, and bytes close to
// them that must not, at every place: the answer is the byte-by-byte one.
TEST(HasEscapableByte, FindsTheByteAtEveryPlace) {
    const char kBytes[] = {'\x0E', '\x0F', '\x10', '\x1A', '\x8E', '\x8F', '\x90', '\x00',
                           '\x1F', ' ',    '\x7F', '\x80', '\xC3', '\xFF', 'a'};
    for (std::size_t length = 1; length <= 20; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (const char byte : kBytes) {
                std::string text(length, 'x');
                text[at] = byte;
                EXPECT_EQ(has_escapable_byte(text), needs_escape(byte))
                    << "length " << length << " at " << at << " byte "
                    << int{static_cast<unsigned char>(byte)};
            }
        }
    }
    EXPECT_FALSE(has_escapable_byte(""));
    EXPECT_TRUE(has_escapable_byte("caf\xC3\xA9 x\x8F"));
    EXPECT_FALSE(has_escapable_byte("caf\xC3\xA9 and more text"));
}

} // namespace
} // namespace rova
