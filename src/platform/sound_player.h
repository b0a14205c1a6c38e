// What the `sound` commands need from a media back end: one player per channel that has a file, and the
// simple player for one file at a time. The back end lives in a module of its own (see sound_module.h),
// loaded when the first player is needed, so an object that never plays sound never maps it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace rova::platform {

// Play states as scripts number them.
enum class PlayState { Stopped = 0, Paused = 1, Playing = 2 };

// Error codes a player reports (positive; the script sees them as they are).
enum class SoundError : std::int32_t {
    Resource = 1, // the file is missing or cannot be read
    Format = 2,   // not a sound the back end can decode
    Network = 3,
    Access = 4,
    BrokenHeader = 5, // a wave file whose header is damaged
    Truncated = 6,    // a wave file shorter than its header says
};

// What a player reports, always on the loop's thread and never from inside a call the engine made, so a
// receiver may close the player at once.
class SoundPlayerEvents {
  public:
    virtual ~SoundPlayerEvents() = default;
    virtual void loaded() = 0;                  // once per open, when the file can be played
    virtual void stopped() = 0;                 // playing ended: at the end of the file or by stop()
    virtual void failed(std::int32_t code) = 0; // once per open
};

// One media player with its own audio output.
class SoundPlayer {
  public:
    virtual ~SoundPlayer() = default;
    // An absolute path. Playing starts at once when `start` is set.
    virtual void open(const std::string& path, bool start) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    // Starts the file again from its selection's start (or its beginning); for the next round of a
    // repeat, after the player reported that it stopped.
    virtual void replay() = 0;
    virtual void set_volume(double linear) = 0; // 0 silence .. 1 full
    virtual void set_muted(bool muted) = 0;
    virtual void set_rate(double rate) = 0; // 1 is normal speed
    // -1: no bound on that side. Playing starts at `start_ms` and stops at `end_ms`.
    virtual void set_selection(std::int64_t start_ms, std::int64_t end_ms) = 0;
    virtual void set_position(std::int64_t ms) = 0;
    virtual std::int64_t position() const = 0;
    virtual std::int64_t duration() const = 0;
    virtual PlayState state() const = 0;
    virtual std::string error_text() const = 0;
};

class SoundBackend {
  public:
    virtual ~SoundBackend() = default;
    // The events object outlives the player.
    virtual std::unique_ptr<SoundPlayer> make_player(SoundPlayerEvents& events) = 0;
    // The simple player: one file at a time, started again at its end when `loop` is set. A new file
    // replaces the one playing.
    virtual void play_file(const std::string& path, bool loop) = 0;
    virtual void stop_file() = 0;
    virtual void set_file_volume(double linear) = 0;
};

} // namespace rova::platform
