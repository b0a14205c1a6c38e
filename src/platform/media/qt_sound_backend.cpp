// The media module: sound players on Qt Multimedia. Built as a module of its own and loaded on first
// use (see sound_module.h), so only an object that plays sound maps Qt Multimedia and its back end.
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QMetaObject>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/sound_player.h"
#include "platform/wave_check.h"

namespace rova::platform {

namespace {

QUrl file_url(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size())));
}

std::int32_t code_of(QMediaPlayer::Error error) {
    switch (error) {
    case QMediaPlayer::ResourceError:
        return static_cast<std::int32_t>(SoundError::Resource);
    case QMediaPlayer::FormatError:
        return static_cast<std::int32_t>(SoundError::Format);
    case QMediaPlayer::NetworkError:
        return static_cast<std::int32_t>(SoundError::Network);
    case QMediaPlayer::AccessDeniedError:
        return static_cast<std::int32_t>(SoundError::Access);
    case QMediaPlayer::NoError:
        break;
    }
    return static_cast<std::int32_t>(SoundError::Format);
}

// A channel's player. Qt's player with its audio output holds a stream of the sound server (and its
// threads) as long as it exists, even paused or stopped, and the server's client keeps every stream's
// timing up to date: a player that rests (loaded, paused or stopped for a moment) is taken down, with its
// file, place and state kept here, and made anew, at that place, when it is to play again.
class QtSoundPlayer final : public SoundPlayer {
  public:
    explicit QtSoundPlayer(SoundPlayerEvents& events) : m_events(events) {
        m_rest.setSingleShot(true);
        QObject::connect(&m_rest, &QTimer::timeout, [this] { rest_if_idle(); });
    }

    ~QtSoundPlayer() override { take_down(); }

    void open(const std::string& path, bool start) override {
        m_loaded_reported = false;
        m_failure_reported = false;
        m_error_text.clear();
        m_path.clear();
        m_duration = 0;
        m_rest_position = 0;
        m_rest_state = PlayState::Stopped;
        take_down();
        const QString name = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
        if (!QFileInfo(name).isFile()) {
            report_failure(SoundError::Resource, "The file does not exist: " + path);
            return;
        }
        switch (check_wave_file(path)) {
        case WaveCheck::BrokenHeader:
            report_failure(SoundError::BrokenHeader, "The wave file's header is damaged: " + path);
            return;
        case WaveCheck::Truncated:
            report_failure(SoundError::Truncated, "The wave file is shorter than its header says: " + path);
            return;
        case WaveCheck::NotWave:
        case WaveCheck::Good:
            break;
        }
        m_path = path;
        bring_up(0, start ? PlayState::Playing : PlayState::Stopped);
    }

    void play() override {
        if (m_path.empty()) return;
        if (!m_player) {
            std::int64_t from = m_rest_position;
            if (m_rest_state == PlayState::Stopped) {
                if (m_selection_start >= 0)
                    from = m_selection_start;
                else if (from >= m_duration)
                    from = 0; // a file played to its end starts again
            }
            bring_up(from, PlayState::Playing);
            return;
        }
        if (m_waking) {
            if (m_selection_start >= 0 && m_wake_state == PlayState::Stopped)
                m_wake_position = m_selection_start;
            m_wake_state = PlayState::Playing;
            if (m_player_loaded) woken();
            return;
        }
        if (m_player->mediaStatus() == QMediaPlayer::EndOfMedia) {
            replay();
            return;
        }
        if (m_selection_start >= 0 && m_player->playbackState() == QMediaPlayer::StoppedState)
            m_player->setPosition(m_selection_start);
        m_player->play();
    }

    void pause() override {
        if (m_path.empty()) return;
        // A pause needs no player: the file stays where it is until it plays again.
        if (!m_player) {
            m_rest_state = PlayState::Paused;
            return;
        }
        if (m_waking) {
            m_wake_state = PlayState::Paused;
            return;
        }
        m_player->pause();
    }

    void stop() override {
        if (m_player && !m_waking) {
            m_pending_seek = -1;
            m_player->stop();
            return;
        }
        // A player at rest or on its way up stops as Qt's would: at the start, reported once.
        const PlayState was = state();
        if (m_player) take_down();
        m_rest_position = 0;
        m_rest_state = PlayState::Stopped;
        if (was != PlayState::Stopped) later([this] { m_events.stopped(); });
    }

    // Each round plays on a new player. Qt's player at the end of its file, sent back to the start
    // and played, now and then stalls a tenth of a second before the end with the sound server's sink
    // (it never reaches the end again, and the repeat stops for good); a new player has no such past.
    // Called from the loop, never from inside a signal of the player it replaces.
    void replay() override {
        if (m_path.empty()) return;
        const std::int64_t from = m_selection_start >= 0 ? m_selection_start : 0;
        if (m_player && m_waking) {
            m_wake_position = from;
            m_wake_state = PlayState::Playing;
            if (m_player_loaded) woken();
            return;
        }
        take_down();
        bring_up(from, PlayState::Playing);
    }

    void set_volume(double linear) override {
        m_volume = static_cast<float>(linear);
        if (m_output) m_output->setVolume(m_volume);
    }
    void set_muted(bool muted) override {
        m_muted = muted;
        if (m_output) m_output->setMuted(m_muted);
    }
    void set_rate(double rate) override {
        m_rate = rate;
        if (m_player) m_player->setPlaybackRate(m_rate);
    }
    void set_selection(std::int64_t start_ms, std::int64_t end_ms) override {
        m_selection_start = start_ms;
        m_selection_end = end_ms;
    }
    void set_position(std::int64_t ms) override {
        const std::int64_t place = std::clamp<std::int64_t>(ms, 0, std::max<std::int64_t>(0, m_duration));
        if (m_player && !m_waking) {
            if (m_pending_seek >= 0)
                m_pending_seek = place;
            else
                m_player->setPosition(ms);
            return;
        }
        if (m_waking)
            m_wake_position = place;
        else
            m_rest_position = place;
    }
    std::int64_t position() const override {
        if (m_waking) return m_wake_position;
        if (m_pending_seek >= 0) return m_pending_seek;
        return m_player ? m_player->position() : m_rest_position;
    }
    std::int64_t duration() const override {
        if (m_player && !m_waking) return m_player->duration();
        return m_duration;
    }
    PlayState state() const override {
        if (m_waking) return m_wake_state;
        if (!m_player) return m_rest_state;
        switch (m_player->playbackState()) {
        case QMediaPlayer::PlayingState:
            return PlayState::Playing;
        case QMediaPlayer::PausedState:
            return PlayState::Paused;
        case QMediaPlayer::StoppedState:
            break;
        }
        return PlayState::Stopped;
    }
    std::string error_text() const override { return m_error_text; }

  private:
    // How long a player that does not play is kept before it is taken down: a pause or a stop that is
    // followed by a play at once never costs a new player.
    static constexpr int kRestMs = 500;

    // Makes Qt's player and output for the file; once it has loaded, it goes to `position` in `state`.
    void bring_up(std::int64_t position, PlayState state) {
        m_output = std::make_unique<QAudioOutput>();
        m_output->setVolume(m_volume);
        m_output->setMuted(m_muted);
        m_player = std::make_unique<QMediaPlayer>();
        m_player->setAudioOutput(m_output.get());
        m_player->setPlaybackRate(m_rate);
        connect_player();
        m_player_loaded = false;
        m_pending_seek = -1;
        m_waking = true;
        m_wake_position = position;
        m_wake_state = state;
        m_player->setSource(file_url(m_path));
    }

    // Keeps the file's place and state, and frees the player, its output and their threads.
    void take_down() {
        m_rest.stop();
        if (!m_player) return;
        if (m_waking) {
            m_rest_position = m_wake_position;
            m_rest_state = m_wake_state == PlayState::Playing ? PlayState::Stopped : m_wake_state;
        } else {
            m_rest_position = position();
            m_rest_state = state();
            m_duration = m_player->duration();
        }
        m_waking = false;
        m_player_loaded = false;
        m_pending_seek = -1;
        // Nothing reaches the engine from a player on its way out.
        QObject::disconnect(m_player.get(), nullptr, nullptr, nullptr);
        m_player->stop();
        m_player.reset();
        m_output.reset();
    }

    void rest_if_idle() {
        if (!m_player) return;
        if (m_waking ? m_wake_state == PlayState::Playing
                     : m_player->playbackState() == QMediaPlayer::PlayingState)
            return;
        take_down();
    }

    // The player has its file. To play, it starts and goes to its place; asked to wait instead, it
    // answers from the place and state kept here, and rests.
    void woken() {
        m_player_loaded = true;
        m_duration = m_player->duration();
        if (m_wake_state != PlayState::Playing) {
            m_rest.start(0);
            return;
        }
        m_waking = false;
        m_player->play();
        // Qt ignores a seek until the playing pipeline has found the file seekable.
        if (m_wake_position > 0 && m_player->isSeekable())
            m_player->setPosition(m_wake_position);
        else if (m_wake_position > 0)
            m_pending_seek = m_wake_position;
    }

    void connect_player() {
        QMediaPlayer* player = m_player.get();
        // Qt reports several of these per open, and from inside the calls the engine makes: every
        // report reaches the engine later, from the loop, and only the first of its kind per open.
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, player,
                         [this](QMediaPlayer::MediaStatus status) {
                             switch (status) {
                             case QMediaPlayer::LoadedMedia:
                             case QMediaPlayer::BufferingMedia:
                             case QMediaPlayer::BufferedMedia:
                             case QMediaPlayer::EndOfMedia:
                                 if (m_waking && !m_player_loaded) woken();
                                 report_loaded();
                                 break;
                             case QMediaPlayer::InvalidMedia:
                                 report_failure(SoundError::Format, {});
                                 break;
                             default:
                                 break;
                             }
                         });
        QObject::connect(player, &QMediaPlayer::errorOccurred, player,
                         [this](QMediaPlayer::Error error, const QString& text) {
                             report_failure(static_cast<SoundError>(code_of(error)), text.toStdString());
                         });
        QObject::connect(player, &QMediaPlayer::playbackStateChanged, player,
                         [this](QMediaPlayer::PlaybackState state) {
                             if (state == QMediaPlayer::PlayingState) return;
                             m_rest.start(kRestMs);
                             if (state != QMediaPlayer::StoppedState) return;
                             later([this] {
                                 // A stop the engine followed with a new play at once is no end of playing.
                                 if (this->state() == PlayState::Stopped) m_events.stopped();
                             });
                         });
        QObject::connect(player, &QMediaPlayer::seekableChanged, player, [this](bool seekable) {
            if (!seekable || m_pending_seek < 0) return;
            m_player->setPosition(std::exchange(m_pending_seek, -1));
        });
        QObject::connect(player, &QMediaPlayer::positionChanged, player, [this](qint64 position) {
            if (m_selection_end >= 0 && position >= m_selection_end &&
                m_player->playbackState() == QMediaPlayer::PlayingState)
                m_player->stop();
        });
    }

    // Runs the work from the loop unless the player has gone by then. The application, not the player,
    // carries the call: the engine may close the player from inside it.
    template <typename Work>
    void later(Work work) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive = std::weak_ptr<bool>(m_alive), work = std::move(work)] {
                if (!alive.expired()) work();
            },
            Qt::QueuedConnection);
    }

    void report_loaded() {
        if (m_loaded_reported || m_failure_reported) return;
        m_loaded_reported = true;
        later([this] {
            const std::weak_ptr<bool> alive = m_alive; // the receiver may close this player
            m_events.loaded();
            // A file loaded and not asked to play rests at once: many loaded channels cost nothing.
            if (!alive.expired()) rest_if_idle();
        });
    }

    void report_failure(SoundError error, std::string text) {
        m_waking = false; // a player that cannot load stays stopped
        if (m_failure_reported) return;
        m_failure_reported = true;
        if (text.empty() && m_player) text = m_player->errorString().toStdString();
        if (text.empty()) text = "The file cannot be played.";
        m_error_text = std::move(text);
        later([this, error] { m_events.failed(static_cast<std::int32_t>(error)); });
    }

    SoundPlayerEvents& m_events;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // pending reports look here
    QTimer m_rest;
    std::string m_path; // empty: no file that can play
    float m_volume = 1.0f;
    bool m_muted = false;
    double m_rate = 1.0;
    std::int64_t m_selection_start = -1;
    std::int64_t m_selection_end = -1;
    // While the player is down: where the file stands and how, and its length.
    std::int64_t m_duration = 0;
    std::int64_t m_rest_position = 0;
    PlayState m_rest_state = PlayState::Stopped;
    // While a new player loads its file, or waits loaded without playing: where the file stands, and how.
    bool m_waking = false;
    bool m_player_loaded = false;     // the new player has loaded its file
    std::int64_t m_pending_seek = -1; // where the playing new player goes once it can seek
    std::int64_t m_wake_position = 0;
    PlayState m_wake_state = PlayState::Stopped;
    bool m_loaded_reported = false;
    bool m_failure_reported = false;
    std::string m_error_text;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<QMediaPlayer> m_player; // goes first
};

class QtSoundBackend final : public SoundBackend {
  public:
    std::unique_ptr<SoundPlayer> make_player(SoundPlayerEvents& events) override {
        return std::make_unique<QtSoundPlayer>(events);
    }

    void play_file(const std::string& path, bool loop) override {
        if (!m_file_player) {
            m_file_output = std::make_unique<QAudioOutput>();
            m_file_output->setVolume(m_file_volume);
            m_file_player = std::make_unique<QMediaPlayer>();
            m_file_player->setAudioOutput(m_file_output.get());
        }
        m_file_player->stop();
        m_file_player->setLoops(loop ? QMediaPlayer::Infinite : 1);
        m_file_player->setSource(file_url(path));
        m_file_player->play();
    }

    void stop_file() override {
        if (m_file_player) m_file_player->stop();
    }

    void set_file_volume(double linear) override {
        m_file_volume = static_cast<float>(linear);
        if (m_file_output) m_file_output->setVolume(m_file_volume);
    }

  private:
    float m_file_volume = 1.0f;
    std::unique_ptr<QAudioOutput> m_file_output;
    std::unique_ptr<QMediaPlayer> m_file_player; // goes first
};

} // namespace

} // namespace rova::platform

extern "C" __attribute__((visibility("default"))) rova::platform::SoundBackend* rova_make_sound_backend() {
    return new rova::platform::QtSoundBackend();
}
