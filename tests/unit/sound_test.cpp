// The sound commands' scales and the wave header check, without a player.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "domains/media/sound_scales.h"
#include "platform/wave_check.h"

namespace {

using rova::platform::WaveCheck;

// Script volumes 0..1000 map to player values -10000..0 as (script - 1000) * 10, e.g. 500 gives
// -5000 and 1 gives -9990; values outside 0..1000, up to INT_MIN and INT_MAX, are clamped first,
// so each reads back inside the range.
TEST(SoundScales, ChannelVolumeIsClampedAndReadsBack) {
    struct Case {
        std::int32_t script;
        std::int32_t player;
        std::int32_t read_back;
    };
    const Case cases[] = {
        {500, -5000, 500}, {0, -10000, 0},     {2000, 0, 1000},      {1000, 0, 1000},
        {-7, -10000, 0},   {INT_MAX, 0, 1000}, {INT_MIN, -10000, 0}, {1, -9990, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rova::channel_volume_from_script(c.script), c.player) << c.script;
        EXPECT_EQ(rova::script_channel_volume(rova::channel_volume_from_script(c.script)), c.read_back)
            << c.script;
    }
    // The floor maps to exactly zero, compared without tolerance; the other two values, 0 to 1.0
    // and -2000 to 0.1, show a factor of ten per 2000 units.
    EXPECT_EQ(rova::linear_volume(-10000), 0.0);
    EXPECT_DOUBLE_EQ(rova::linear_volume(0), 1.0);
    EXPECT_DOUBLE_EQ(rova::linear_volume(-2000), 0.1);
}

TEST(SoundScales, BalanceRateAndPosition) {
    // Balance is the script value times ten, clamped to -10000..10000, e.g. 333 gives 3330.
    EXPECT_EQ(rova::balance_from_script(-2000), -10000);
    EXPECT_EQ(rova::balance_from_script(333), 3330);
    EXPECT_EQ(rova::balance_from_script(INT_MAX), 10000);
    // Rates below 1 become 1; playback_rate divides by 250, so 500 plays at 2.0 and 1 at 0.004.
    EXPECT_EQ(rova::rate_from_script(0), 1);
    EXPECT_EQ(rova::rate_from_script(-5), 1);
    EXPECT_EQ(rova::rate_from_script(500), 500);
    EXPECT_DOUBLE_EQ(rova::playback_rate(500), 2.0);
    EXPECT_DOUBLE_EQ(rova::playback_rate(1), 0.004);
    // Negative positions become 0.
    EXPECT_EQ(rova::position_ms(-100), 0);
    EXPECT_EQ(rova::position_ms(1500), 1500);
}

// Times are cut down to whole seconds, -1 means unset, and a missing or earlier end is set to ten
// seconds after the start.
TEST(SoundScales, SelectionInWholeSeconds) {
    struct Case {
        std::int32_t start, end;
        std::int64_t start_ms, end_ms;
    };
    const Case cases[] = {
        {5000, 2000, 5000, 15000}, // an end before the start: ten seconds after it
        {1500, 4999, 1000, 4000},  // cut to whole seconds
        {-1, -1, -1, -1},          // no selection
        {-1, 3000, -1, 3000},      {2000, -1, 2000, 12000},
    };
    for (const Case& c : cases) {
        // selection_ms returns both ends together as a pair.
        const auto [start, end] = rova::selection_ms(c.start, c.end);
        EXPECT_EQ(start, c.start_ms) << c.start << "," << c.end;
        EXPECT_EQ(end, c.end_ms) << c.start << "," << c.end;
    }
}

// Each script step is 650 units, so 100 gives 65000; 101 is clamped rather than giving 65650, and
// a negative value gives 0.
TEST(SoundScales, WaveLevelStaysInItsSide) {
    EXPECT_EQ(rova::wave_side_from_script(100), 65000u);
    EXPECT_EQ(rova::wave_side_from_script(101), 65000u); // 65650 would spill into the other side
    EXPECT_EQ(rova::wave_side_from_script(-1), 0u);      // not almost full volume
    EXPECT_EQ(rova::wave_side_from_script(INT_MAX), 65000u);
    // wave_level packs a left and a right side into one 32-bit value, which wave_left and
    // wave_right take apart again.
    const std::uint32_t level =
        rova::wave_level(rova::wave_side_from_script(50), rova::wave_side_from_script(101));
    EXPECT_EQ(rova::wave_left(level), 32500u);
    EXPECT_EQ(rova::wave_right(level), 65000u);
    // 32500 reads back as 50, and 0xFFFF, above 65000, still reads as 100.
    EXPECT_EQ(rova::script_wave_side(rova::wave_left(level)), 50);
    EXPECT_EQ(rova::script_wave_side(0xFFFF), 100);
}

TEST(SoundScales, ErrorCodesInSixtyFourBits) {
    // The magnitude of INT_MIN does not fit in 32 bits, hence the 64-bit result.
    EXPECT_EQ(rova::error_magnitude(INT_MIN), 2147483648LL);
    EXPECT_EQ(rova::error_magnitude(-5), 5);
    EXPECT_EQ(rova::error_magnitude(6), 6);
    // The two notice codes of the player, as negative 32-bit numbers, raise no event.
    EXPECT_FALSE(rova::error_raises_event(rova::error_magnitude(static_cast<std::int32_t>(0x800A0005u))));
    // Both notice codes pass through error_magnitude as negative 32-bit values before the check.
    EXPECT_FALSE(rova::error_raises_event(rova::error_magnitude(static_cast<std::int32_t>(0x80004005u))));
    EXPECT_TRUE(rova::error_raises_event(rova::error_magnitude(INT_MIN)));
    EXPECT_TRUE(rova::error_raises_event(1));
}

// A wave file of `data_bytes` of silence, with a format chunk and an extra chunk before the data.
std::string wave_file(std::uint32_t data_bytes, std::uint32_t declared_data) {
    // Builds the four bytes of v, lowest first, as the RIFF format stores them.
    auto le32 = [](std::uint32_t v) {
        return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    };
    auto le16 = [](std::uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    // Format fields in order: format tag 1, one channel, 8000 samples per second, 16000 bytes per
    // second, block size 2, 16 bits per sample.
    std::string format = le16(1) + le16(1) + le32(8000) + le32(16000) + le16(2) + le16(16);
    // The LIST chunk holds three bytes plus one padding byte, since RIFF chunks are padded to even
    // sizes. Offsets that follow: fmt size at 16, format at 20..35, LIST size at 40, data at 48,
    // data size at 52.
    std::string body = "WAVE" + std::string("fmt ") + le32(16) + format + "LIST" + le32(3) + "abc" +
                       std::string(1, '\0') + "data" + le32(declared_data) + std::string(data_bytes, '\0');
    // The RIFF size counts everything after the size field, which is the body.
    return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

TEST(WaveCheck, HeadersAndLengths) {
    const std::string good = wave_file(100, 100);
    EXPECT_EQ(rova::platform::check_wave(good, good.size()), WaveCheck::Good);
    // A declared data size of 0xFFFFFFFF is accepted even though only 100 bytes follow.
    const std::string streamed = wave_file(100, 0xFFFFFFFFu);
    EXPECT_EQ(rova::platform::check_wave(streamed, streamed.size()), WaveCheck::Good);

    // Dropping 40 of the 100 data bytes leaves less data than declared.
    const std::string cut = good.substr(0, good.size() - 40);
    EXPECT_EQ(rova::platform::check_wave(cut, cut.size()), WaveCheck::Truncated);
    // 48 bytes end just before the data chunk's tag.
    const std::string no_data = good.substr(0, 48);
    EXPECT_EQ(rova::platform::check_wave(no_data, no_data.size()), WaveCheck::Truncated);

    std::string zero_format = good;
    // Zeroes the whole 16-byte format block starting at offset 20.
    zero_format.replace(20, 16, std::string(16, '\0'));
    EXPECT_EQ(rova::platform::check_wave(zero_format, zero_format.size()), WaveCheck::BrokenHeader);
    std::string short_format = good;
    short_format[16] = 4; // a format chunk of four bytes
    EXPECT_EQ(rova::platform::check_wave(short_format, short_format.size()), WaveCheck::BrokenHeader);

    EXPECT_EQ(rova::platform::check_wave("RIFF", 4), WaveCheck::NotWave);
    EXPECT_EQ(rova::platform::check_wave("ID3\x03 an mp3 file", 16), WaveCheck::NotWave);
    std::string huge_chunk = good;
    // Offset 40 is the LIST chunk's size; a size running past the end reads as truncated rather
    // than not a wave.
    huge_chunk.replace(40, 4, std::string("\xFF\xFF\xFF\xFF", 4)); // the LIST chunk's size
    EXPECT_EQ(rova::platform::check_wave(huge_chunk, huge_chunk.size()), WaveCheck::Truncated);
}

} // namespace
