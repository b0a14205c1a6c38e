// The `sound` domain: the simple player, the engine's wave-out level, and 64 media channels that load,
// play, loop and report through events.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/messages.h"
#include "domains/domain_handlers.h"
#include "domains/media/sound.h"
#include "domains/media/sound_scales.h"
#include "platform/sound_module.h"
#include "script/args.h"
#include "script/events.h"
#include "script/interpreter.h"

namespace rova {

namespace {

// Declared ahead so that the word tables can name handlers that are defined later.
TextResult sound_play(Engine&);
TextResult sound_stop(Engine&);
TextResult sound_volume(Engine&);
TextResult sound_channel(Engine&);

// `sound.<word>`; any other word is a channel number.
constexpr EngineWord kWords[] = {
    {"play", sound_play},
    {"stop", sound_stop},
    {"volume", sound_volume},
    {"channel", sound_channel},
};

TextResult channel_close(Engine&, int);
TextResult channel_play(Engine&, int);
TextResult channel_load(Engine&, int);
TextResult channel_stop(Engine&, int);
TextResult channel_pause(Engine&, int);
TextResult channel_mute(Engine&, int);
TextResult channel_volume(Engine&, int);
TextResult channel_balance(Engine&, int);
TextResult channel_rate(Engine&, int);
TextResult channel_selection(Engine&, int);
TextResult channel_position(Engine&, int);
TextResult channel_length(Engine&, int);
TextResult channel_status(Engine&, int);
TextResult channel_repeat(Engine&, int);
TextResult channel_error(Engine&, int);

// The handler gets a channel number that channel_command has already checked for range and
// openness.
struct ChannelWord {
    std::string_view keyword;
    TextResult (*handler)(Engine&, int);
};

// `sound.N.<word>`
constexpr ChannelWord kChannelWords[] = {
    {"close", channel_close},         {"play", channel_play},         {"load", channel_load},
    {"stop", channel_stop},           {"pause", channel_pause},       {"mute", channel_mute},
    {"volume", channel_volume},       {"balance", channel_balance},   {"rate", channel_rate},
    {"selection", channel_selection}, {"position", channel_position}, {"length", channel_length},
    {"status", channel_status},       {"repeat", channel_repeat},     {"error", channel_error},
};

// Players report from the loop, never from inside a statement: a handler runs at once when none is
// running, else it waits in the pending list. It may close the channel that reports, so this object
// touches nothing of its own after raising.
class ChannelEvents final : public platform::SoundPlayerEvents {
  public:
    ChannelEvents(Engine& engine, int channel) : m_engine(engine), m_channel(channel) {}

    void loaded() override {
        raise_event(m_engine, "sound:channel:loaded", RunMode::Queued, m_channel, Scope::Global);
    }

    // A stop ends the run once the loop counter reaches the repeat count; `stop` sets it there first.
    void stopped() override {
        // The channel is looked up by number on each report rather than held by reference.
        SoundChannel& channel = m_engine.sound.channels[static_cast<std::size_t>(m_channel)];
        // The counter stops growing at kEndlessRepeat so that it cannot overflow. With repeat 3,
        // the first two stops raise loops to 1 and 2, each replaying and raising endloop; the
        // third reaches 3 and raises finished. A stop after channel_stop starts at repeat and so
        // always finishes.
        if (channel.loops < kEndlessRepeat) ++channel.loops;
        if (channel.loops < channel.repeat) {
            // The replay is started before the event is raised, because the handler may close this
            // channel.
            if (channel.player) channel.player->replay();
            raise_event(m_engine, "sound:channel:endloop", RunMode::Queued, m_channel, Scope::Global);
        } else {
            channel.loops = 0;
            raise_event(m_engine, "sound:channel:finished", RunMode::Queued, m_channel, Scope::Global);
        }
    }

    void failed(std::int32_t code) override {
        // The code is kept engine-wide rather than per channel, so `sound.N.error.code` on any
        // channel reads the last error of every channel.
        const std::int64_t magnitude = error_magnitude(code);
        m_engine.sound.last_error = magnitude;
        if (error_raises_event(magnitude))
            raise_event(m_engine, "sound:channel:error", RunMode::Queued, m_channel, Scope::Global);
    }

  private:
    Engine& m_engine;
    int m_channel;
};

// The larger side of the wave-out level scales every output of the engine.
double wave_factor(const Engine& engine) {
    const std::uint32_t level = engine.sound.wave_level;
    return std::max(wave_left(level), wave_right(level)) / double(kFullWaveSide);
}

// The media module is looked for once; `isavailable` answers from the file alone, loading it waits for
// the first player.
bool media_available(Engine& engine) {
    // Once backend loading has been tried, the answer is whether it loaded. Before that, the
    // module's presence is checked once and cached.
    SoundState& sound = engine.sound;
    if (sound.backend_tried) return sound.backend != nullptr;
    if (!sound.module_looked_for) {
        sound.module_looked_for = true;
        sound.module_present = platform::sound_module_present();
    }
    return sound.module_present;
}

// Loading is attempted only once: a failure is printed once, and later calls return null without
// retrying. A level set before loading is applied to the file volume as soon as the backend
// exists.
platform::SoundBackend* backend(Engine& engine) {
    SoundState& sound = engine.sound;
    if (!sound.backend_tried) {
        sound.backend_tried = true;
        std::string problem;
        sound.backend = platform::load_sound_backend(problem);
        if (!sound.backend) std::fprintf(stderr, "sound is not available: %s\n", problem.c_str());
        if (sound.backend) sound.backend->set_file_volume(wave_factor(engine));
    }
    return sound.backend.get();
}

void apply_volume(const Engine& engine, SoundChannel& channel) {
    // Channel volume in hundredths of a decibel becomes a linear factor scaled by the wave factor.
    // A channel without a player keeps its setting for player_for_file.
    if (channel.player) channel.player->set_volume(linear_volume(channel.volume) * wave_factor(engine));
}

void apply_wave_level(Engine& engine, std::uint32_t level) {
    engine.sound.wave_level = level;
    if (engine.sound.backend) engine.sound.backend->set_file_volume(wave_factor(engine));
    // Runs over all 64 slots; a slot without a player is skipped inside apply_volume.
    for (SoundChannel& channel : engine.sound.channels)
        apply_volume(engine, channel);
}

// A file name as the player takes it: relative names start at the working folder. The whole name.
std::string absolute_file(std::string_view name) {
    // If the name cannot be made absolute, it is returned unchanged.
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(std::string(name)), error);
    return error ? std::string(name) : path.string();
}

// The channel's player, made with the channel's settings when the channel first gets a file.
platform::SoundPlayer* player_for_file(Engine& engine, int number) {
    // Mute, rate, selection and volume may have been set before any player existed, so they are
    // copied to the new player here. make_player takes the channel's events object, which exists
    // only while the channel is open.
    SoundChannel& channel = engine.sound.channels[static_cast<std::size_t>(number)];
    if (channel.player) return channel.player.get();
    platform::SoundBackend* media = backend(engine);
    if (media == nullptr) return nullptr;
    channel.player = media->make_player(*channel.events);
    channel.player->set_muted(channel.muted);
    channel.player->set_rate(playback_rate(channel.rate));
    channel.player->set_selection(channel.selection_start_ms, channel.selection_end_ms);
    apply_volume(engine, channel);
    return channel.player.get();
}

// An empty name, or a name that is not a regular file, is ignored without an error.
TextResult sound_play(Engine& engine) {
    const std::string file = absolute_file(engine.argument(1));
    std::error_code error;
    if (engine.argument(1).empty() || !std::filesystem::is_regular_file(file, error)) return std::nullopt;
    if (platform::SoundBackend* media = backend(engine)) media->play_file(file, truth_arg(engine, 2));
    return std::nullopt;
}

// Does not load the backend; with none loaded, there is nothing to stop.
TextResult sound_stop(Engine& engine) {
    if (engine.sound.backend) engine.sound.backend->stop_file();
    return std::nullopt;
}

// Keyword 3 picks the side: none, left or right. With no argument the level is read, and both
// sides read as the larger one. Writing 50 stores 32500, which reads back as 50. Writing one side
// keeps the other side's current value. An unknown side word only reports unknown_command when
// reading; when writing, it changes nothing.
TextResult sound_volume(Engine& engine) {
    const std::string_view side = engine.keyword(3);
    const bool both = side.empty();
    const bool left = side == "left";
    const bool right = side == "right";
    const std::uint32_t level = engine.sound.wave_level;
    if (engine.argument(1).empty()) {
        if (both) return number_text(script_wave_side(std::max(wave_left(level), wave_right(level))));
        if (left) return number_text(script_wave_side(wave_left(level)));
        if (right) return number_text(script_wave_side(wave_right(level)));
        return unknown_command(engine);
    }
    const std::uint32_t value = wave_side_from_script(int_arg(engine, 1, 0));
    if (both) apply_wave_level(engine, wave_level(value, value));
    if (left) apply_wave_level(engine, wave_level(value, wave_right(level)));
    if (right) apply_wave_level(engine, wave_level(wave_left(level), value));
    return std::nullopt;
}

TextResult invalid_channel(Engine& engine) {
    report_script_error(engine, msg::kInvalidChannel);
    return std::nullopt;
}

SoundChannel& channel_of(Engine& engine, int number) {
    return engine.sound.channels[static_cast<std::size_t>(number)];
}

// The player stops and goes before its events object; the slot is empty again.
void reset_channel(SoundChannel& channel) {
    channel.player.reset();
    channel = SoundChannel{};
}

// Takes the lowest closed slot and resets it to clear leftovers; -1 when all kSoundChannels are
// open.
int open_channel(Engine& engine) {
    for (int number = 0; number < kSoundChannels; ++number) {
        SoundChannel& channel = engine.sound.channels[static_cast<std::size_t>(number)];
        if (channel.open) continue;
        reset_channel(channel);
        channel.open = true;
        channel.events = std::make_unique<ChannelEvents>(engine, number);
        return number;
    }
    return -1;
}

// `isavailable` answers without loading the backend. Any other word does nothing while media is
// unavailable, and only `create` is accepted. If the player cannot be made, the channel is still
// opened and its number returned.
TextResult sound_channel(Engine& engine) {
    const std::string_view word = engine.keyword(3);
    if (word == "isavailable") return truth(media_available(engine));
    if (!media_available(engine)) return std::nullopt;
    if (word != "create") return invalid_channel(engine);
    const int number = open_channel(engine);
    if (number < 0) return invalid_channel(engine);
    if (!engine.argument(1).empty()) {
        if (platform::SoundPlayer* player = player_for_file(engine, number))
            player->open(absolute_file(engine.argument(1)), false);
    }
    return number_text(number);
}

TextResult channel_close(Engine& engine, int number) {
    reset_channel(channel_of(engine, number));
    return std::nullopt;
}

// With a file argument, the file is opened and played; without one, the current player plays
// again. The loop counter restarts either way.
TextResult channel_play(Engine& engine, int number) {
    SoundChannel& channel = channel_of(engine, number);
    const bool has_file = !engine.argument(1).empty();
    platform::SoundPlayer* player = has_file ? player_for_file(engine, number) : channel.player.get();
    if (player != nullptr) {
        // A restart is no end of playing: the player reports no stop while a new play follows.
        if (player->state() == platform::PlayState::Playing) player->stop();
        if (has_file)
            player->open(absolute_file(engine.argument(1)), true);
        else
            player->play();
    }
    channel.loops = 0;
    return std::nullopt;
}

// Opens the file without starting it, and restarts the loop counter.
TextResult channel_load(Engine& engine, int number) {
    if (platform::SoundPlayer* player = player_for_file(engine, number))
        player->open(absolute_file(engine.argument(1)), false);
    channel_of(engine, number).loops = 0;
    return std::nullopt;
}

// Setting loops to repeat first makes the resulting stop report finished rather than loop again.
TextResult channel_stop(Engine& engine, int number) {
    SoundChannel& channel = channel_of(engine, number);
    channel.loops = channel.repeat;
    if (channel.player) channel.player->stop();
    return std::nullopt;
}

TextResult channel_pause(Engine& engine, int number) {
    if (SoundChannel& channel = channel_of(engine, number); channel.player) channel.player->pause();
    return std::nullopt;
}

TextResult channel_mute(Engine& engine, int number) {
    SoundChannel& channel = channel_of(engine, number);
    channel.muted = truth_arg(engine, 1);
    if (channel.player) channel.player->set_muted(channel.muted);
    return std::nullopt;
}

// Writing 500 stores -5000 hundredths of a decibel, a linear factor of about 0.0032; reading gives
// back 1000 + (-5000 / 10) = 500.
TextResult channel_volume(Engine& engine, int number) {
    SoundChannel& channel = channel_of(engine, number);
    if (engine.argument(1).empty()) return number_text(script_channel_volume(channel.volume));
    channel.volume = channel_volume_from_script(int_arg(engine, 1, 500));
    apply_volume(engine, channel);
    return std::nullopt;
}

// Kept and read back; the player has no balance of its own, so it is not heard yet.
TextResult channel_balance(Engine& engine, int number) {
    SoundChannel& channel = channel_of(engine, number);
    // Stored values span ±10000, so script values outside ±1000 are clamped and read back at the
    // end of the range.
    if (engine.argument(1).empty()) return number_text(channel.balance / 10);
    channel.balance = balance_from_script(int_arg(engine, 1, 0));
    return std::nullopt;
}

TextResult channel_rate(Engine& engine, int number) {
    SoundChannel& channel = channel_of(engine, number);
    // A rate of 250 plays at factor 1.0; values below 1 are stored as 1.
    if (engine.argument(1).empty()) return number_text(channel.rate);
    channel.rate = rate_from_script(int_arg(engine, 1, 250));
    if (channel.player) channel.player->set_rate(playback_rate(channel.rate));
    return std::nullopt;
}

// Both bounds default to -1, meaning none. Start 1500 with end 800 becomes seconds 1 and 0; the
// end lies before the start, so it becomes 11, giving {1000, 11000}.
TextResult channel_selection(Engine& engine, int number) {
    SoundChannel& channel = channel_of(engine, number);
    const auto [start, end] = selection_ms(int_arg(engine, 1, -1), int_arg(engine, 2, -1));
    channel.selection_start_ms = start;
    channel.selection_end_ms = end;
    if (channel.player) channel.player->set_selection(start, end);
    return std::nullopt;
}

std::string milliseconds_text(std::int64_t ms) {
    return std::to_string(ms);
}

// With no argument the position is read, 0 without a player; otherwise the player seeks, and a
// negative value goes to 0.
TextResult channel_position(Engine& engine, int number) {
    SoundChannel& channel = channel_of(engine, number);
    if (engine.argument(1).empty()) return milliseconds_text(channel.player ? channel.player->position() : 0);
    if (channel.player) channel.player->set_position(position_ms(int_arg(engine, 1, 0)));
    return std::nullopt;
}

TextResult channel_length(Engine& engine, int number) {
    SoundChannel& channel = channel_of(engine, number);
    return milliseconds_text(channel.player ? channel.player->duration() : 0);
}

// A channel without a player counts as stopped and reads "Ready"; "Undefined" is returned only for
// a state outside the three cases.
TextResult channel_status(Engine& engine, int number) {
    SoundChannel& channel = channel_of(engine, number);
    switch (channel.player ? channel.player->state() : platform::PlayState::Stopped) {
    case platform::PlayState::Stopped:
        return std::string("Ready");
    case platform::PlayState::Paused:
        return std::string("Paused");
    case platform::PlayState::Playing:
        return std::string("Playing");
    }
    return std::string("Undefined");
}

// A count of 0 means endless repeat. Setting it restarts the loop counter, and a negative count
// finishes at the first stop.
TextResult channel_repeat(Engine& engine, int number) {
    SoundChannel& channel = channel_of(engine, number);
    const std::int32_t count = int_arg(engine, 1, 0);
    channel.repeat = count == 0 ? kEndlessRepeat : count;
    channel.loops = 0;
    return std::nullopt;
}

// Keyword 4 picks the answer: `description` asks the player, while `code` is the engine-wide last
// error.
TextResult channel_error(Engine& engine, int number) {
    SoundChannel& channel = channel_of(engine, number);
    const std::string_view what = engine.keyword(4);
    if (what == "description") return channel.player ? channel.player->error_text() : std::string();
    if (what == "code") return std::to_string(engine.sound.last_error);
    return invalid_channel(engine);
}

// Checks run in this order: media availability, which fails silently; then channel range; then
// whether the channel is open; then the word.
TextResult channel_command(Engine& engine) {
    if (!media_available(engine)) return std::nullopt;
    const std::int32_t number = evaluate_integer(engine.keyword(2), -1);
    if (number < 0 || number >= kSoundChannels) return invalid_channel(engine);
    if (!channel_of(engine, number).open) {
        report_script_error(engine, msg::kChannelNotOpen);
        return std::nullopt;
    }
    const std::string_view word = engine.keyword(3);
    for (const ChannelWord& entry : kChannelWords) {
        if (entry.keyword == word) return entry.handler(engine, number);
    }
    return invalid_channel(engine);
}

} // namespace

// The named words are matched first, so "play", "stop", "volume" and "channel" are never parsed as
// channel numbers.
TextResult sound_domain(Engine& engine) {
    const std::string_view word = engine.keyword(2);
    for (const EngineWord& entry : kWords) {
        if (entry.keyword == word) return entry.handler(engine);
    }
    return channel_command(engine);
}

// Channels are reset before the backend stops. Restoring full level on both sides also resets the
// backend's file volume and each channel's volume.
void close_all_sound(Engine& engine) {
    for (SoundChannel& channel : engine.sound.channels)
        reset_channel(channel);
    if (engine.sound.backend) engine.sound.backend->stop_file();
    apply_wave_level(engine, wave_level(kFullWaveSide, kFullWaveSide));
}

} // namespace rova
