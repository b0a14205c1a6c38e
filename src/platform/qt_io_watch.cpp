// The watch on Qt's event loop. A notifier is never deleted inside its own signal: a changed or dropped
// watch disables it and leaves it to deleteLater.
#include "platform/qt_io_watch.h"

#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <map>

namespace rova::platform {

namespace {

// Serves the IoWatch interface from Qt's loop: one QSocketNotifier per watched direction of each
// descriptor, one single-shot timer, and run_until's nested loops. After every socket or timer
// callback, check_done quits the innermost waiting loop once its condition holds.
class QtIoWatch final : public IoWatch {
  public:
    QtIoWatch() {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto callback = m_timer_callback; // the callback may set the timer anew
            if (callback) callback();
            // Without this check a run_until waiting for what the timer callback brought about
            // would sleep until its limit.
            check_done();
        });
    }

    ~QtIoWatch() override {
        for (auto& [fd, socket] : m_sockets)
            drop(socket);
    }

    // A new watch on a descriptor replaces the old one entirely, so its earlier notifiers are
    // dropped before any are made; wanted 0 simply removes the watch.
    void watch(int fd, int wanted, SocketCallback callback) override {
        auto found = m_sockets.find(fd);
        if (found != m_sockets.end()) {
            drop(found->second);
            m_sockets.erase(found);
        }
        if (wanted == 0) return;
        Socket& socket = m_sockets[fd];
        // The notifiers keep only weak references, so one that still fires after its watch was
        // dropped or replaced calls nothing.
        socket.callback = std::make_shared<SocketCallback>(std::move(callback));
        if (wanted & Readable) socket.read = notifier(fd, QSocketNotifier::Read, Readable, socket.callback);
        if (wanted & Writable) socket.write = notifier(fd, QSocketNotifier::Write, Writable, socket.callback);
    }

    void set_timer(long ms, std::function<void()> callback) override {
        m_timer_callback = std::move(callback);
        // A negative delay stops the timer but still replaces the stored callback.
        if (ms < 0) {
            m_timer.stop();
            return;
        }
        m_timer.start(static_cast<int>(ms));
    }

    bool run_until(const std::function<bool()>& done, long limit_ms) override {
        if (done()) return true;
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        // A negative limit counts as 0, so the loop ends as soon as it reaches the limit timer.
        limit.start(static_cast<int>(limit_ms < 0 ? 0 : limit_ms));
        // A run inside a run (a handler that ran from the outer loop) keeps the outer one's state.
        Waiting saved = m_waiting;
        m_waiting = {&loop, &done};
        loop.exec();
        m_waiting = saved;
        return done();
    }

  private:
    struct Socket {
        std::shared_ptr<SocketCallback> callback;
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };
    struct Waiting {
        QEventLoop* loop = nullptr;
        const std::function<bool()>* done = nullptr;
    };

    QSocketNotifier* notifier(int fd, QSocketNotifier::Type type, int ready,
                              const std::shared_ptr<SocketCallback>& callback) {
        auto* made = new QSocketNotifier(fd, type);
        std::weak_ptr<SocketCallback> weak = callback;
        // ready is the single bit (Readable or Writable) this notifier reports, even when both
        // were wanted.
        QObject::connect(made, &QSocketNotifier::activated, [this, fd, ready, weak] {
            if (auto alive = weak.lock()) (*alive)(fd, ready);
            check_done();
        });
        return made;
    }

    static void drop(Socket& socket) {
        // Disabling first keeps a notifier waiting for deleteLater from signalling again.
        for (QSocketNotifier* notifier : {socket.read, socket.write}) {
            if (notifier == nullptr) continue;
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
        socket.read = socket.write = nullptr;
    }

    void check_done() {
        // done points at run_until's argument, which outlives the loop it belongs to.
        if (m_waiting.loop != nullptr && (*m_waiting.done)()) m_waiting.loop->quit();
    }

    std::map<int, Socket> m_sockets;
    QTimer m_timer;
    std::function<void()> m_timer_callback;
    Waiting m_waiting;
};

} // namespace

std::unique_ptr<IoWatch> make_qt_io_watch() {
    return std::make_unique<QtIoWatch>();
}

} // namespace rova::platform
