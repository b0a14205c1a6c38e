// The `sound` domain's state: the channel table, the media back end once it is loaded, and the engine's
// own wave-out level.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/sound_player.h"

namespace rova {

inline constexpr int kSoundChannels = 64;
// A repeat count that never runs out.
inline constexpr std::int32_t kEndlessRepeat = 2000000000;
// One side of the wave-out level at full volume.
inline constexpr std::uint32_t kFullWaveSide = 0xFFFF;

struct SoundChannel {
    bool open = false;
    // Receives the player's reports for this channel; made with the channel and kept with it.
    std::unique_ptr<platform::SoundPlayerEvents> events;
    // Made when the channel first gets a file: an empty channel costs no player and no thread. Goes
    // before the events object.
    std::unique_ptr<platform::SoundPlayer> player;
    std::int32_t repeat = 1;
    std::int32_t loops = 0;
    // The values as the script set them, read back exactly; the player gets them when it is made.
    std::int32_t volume = 0;  // hundredths of a decibel, -10000 .. 0
    std::int32_t balance = 0; // -10000 .. 10000
    std::int32_t rate = 250;  // 250 is normal speed
    bool muted = false;
    std::int64_t selection_start_ms = -1;
    std::int64_t selection_end_ms = -1;
};

struct SoundState {
    // The module's file is looked for once, and loaded once; after a failure every channel command
    // does nothing.
    bool module_looked_for = false;
    bool module_present = false;
    bool backend_tried = false;
    std::unique_ptr<platform::SoundBackend> backend; // declared before the channels: it goes last
    std::array<SoundChannel, kSoundChannels> channels;
    std::int64_t last_error = 0; // absolute value of the last code any channel reported
    std::uint32_t wave_level = (kFullWaveSide << 16) | kFullWaveSide; // low 16 bits left, high right
};

} // namespace rova
