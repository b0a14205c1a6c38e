// The media module: sound players on Qt Multimedia. Built as a module of its own and loaded on first
// use (see sound_module.h), so only an object that plays sound maps Qt Multimedia and its back end.
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QMetaObject>
#include <QUrl>

#include <memory>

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

class QtSoundPlayer final : public SoundPlayer {
  public:
    explicit QtSoundPlayer(SoundPlayerEvents& events) : m_events(events) {
        m_player->setAudioOutput(m_output.get());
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
                             if (state != QMediaPlayer::StoppedState) return;
                             later([this] {
                                 // A stop the engine followed with a new play at once is no end of playing.
                                 if (m_player->playbackState() == QMediaPlayer::StoppedState)
                                     m_events.stopped();
                             });
                         });
        QObject::connect(player, &QMediaPlayer::positionChanged, player, [this](qint64 position) {
            if (m_selection_end >= 0 && position >= m_selection_end &&
                m_player->playbackState() == QMediaPlayer::PlayingState)
                m_player->stop();
        });
    }

    ~QtSoundPlayer() override {
        // Nothing reaches the engine from a player on its way out.
        QObject::disconnect(m_player.get(), nullptr, nullptr, nullptr);
        m_player->stop();
    }

    void open(const std::string& path, bool start) override {
        m_loaded_reported = false;
        m_failure_reported = false;
        m_error_text.clear();
        const QString name = QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
        if (!QFileInfo(name).isFile()) {
            m_player->setSource(QUrl());
            report_failure(SoundError::Resource, "The file does not exist: " + path);
            return;
        }
        switch (check_wave_file(path)) {
        case WaveCheck::BrokenHeader:
            m_player->setSource(QUrl());
            report_failure(SoundError::BrokenHeader, "The wave file's header is damaged: " + path);
            return;
        case WaveCheck::Truncated:
            m_player->setSource(QUrl());
            report_failure(SoundError::Truncated, "The wave file is shorter than its header says: " + path);
            return;
        case WaveCheck::NotWave:
        case WaveCheck::Good:
            break;
        }
        m_player->setSource(file_url(path));
        if (start) play();
    }

    void play() override {
        if (m_player->source().isEmpty()) return;
        if (m_selection_start >= 0 && m_player->playbackState() == QMediaPlayer::StoppedState)
            m_player->setPosition(m_selection_start);
        m_player->play();
    }
    void pause() override { m_player->pause(); }
    void stop() override { m_player->stop(); }

    // At the end of the file Qt stops with the position at the end, and a play() while that is being
    // reported stops again at once: stops reach the engine from a later call of the loop, where the
    // next round may start at once.
    void replay() override {
        m_player->setPosition(m_selection_start >= 0 ? m_selection_start : 0);
        m_player->play();
    }

    void set_volume(double linear) override { m_output->setVolume(static_cast<float>(linear)); }
    void set_muted(bool muted) override { m_output->setMuted(muted); }
    void set_rate(double rate) override { m_player->setPlaybackRate(rate); }
    void set_selection(std::int64_t start_ms, std::int64_t end_ms) override {
        m_selection_start = start_ms;
        m_selection_end = end_ms;
    }
    void set_position(std::int64_t ms) override { m_player->setPosition(ms); }
    std::int64_t position() const override { return m_player->position(); }
    std::int64_t duration() const override { return m_player->duration(); }
    PlayState state() const override {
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
        later([this] { m_events.loaded(); });
    }

    void report_failure(SoundError error, std::string text) {
        if (m_failure_reported) return;
        m_failure_reported = true;
        if (text.empty()) text = m_player->errorString().toStdString();
        if (text.empty()) text = "The file cannot be played.";
        m_error_text = std::move(text);
        later([this, error] { m_events.failed(static_cast<std::int32_t>(error)); });
    }

    SoundPlayerEvents& m_events;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true); // pending reports look here
    std::unique_ptr<QAudioOutput> m_output = std::make_unique<QAudioOutput>();
    std::unique_ptr<QMediaPlayer> m_player = std::make_unique<QMediaPlayer>(); // goes first
    std::int64_t m_selection_start = -1;
    std::int64_t m_selection_end = -1;
    bool m_loaded_reported = false;
    bool m_failure_reported = false;
    std::string m_error_text;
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
