#include "engine/outside_stop.h"

#include "engine/shutdown.h"
#include "platform/platform.h"
#include "state/engine.h"

namespace rova {

OutsideStop::OutsideStop(int seconds, Engine& engine, platform::Platform& platform) {
    engine.events.interrupt = &m_interrupt;
    m_thread = std::thread([this, seconds, &engine, &platform] { watch(seconds, engine, platform); });
}

OutsideStop::~OutsideStop() {
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void OutsideStop::request() {
    {
        std::lock_guard lock(m_mutex);
        m_asked = true;
    }
    m_wake.notify_all();
}

// The helper thread: 1. waits for the time limit or a request; 2. stops the running handler and posts
// the shutdown to the loop; 3. after the grace time, stops whatever handler still runs, for good, and
// ends the loops of boxes still open.
void OutsideStop::watch(int seconds, Engine& engine, platform::Platform& platform) {
    std::unique_lock lock(m_mutex);
    const auto asked_or_finished = [this] { return m_asked || m_finished; };
    if (seconds > 0)
        m_wake.wait_for(lock, std::chrono::seconds(seconds), asked_or_finished);
    else
        m_wake.wait(lock, asked_or_finished);
    if (m_finished) return;
    m_requested = true;
    m_interrupt = true;
    platform.post([this, &engine] { on_requested(engine); });
    if (m_wake.wait_for(lock, kGrace, [this] { return m_finished; })) return;
    // Shutdown handlers that never end are cut short too, and boxes that wait for an answer close.
    m_interrupt = true;
    m_stop_for_good = true;
    platform.post([&platform] { platform.end_every_loop(); });
}

void OutsideStop::on_requested(Engine& engine) {
    if (!m_stop_for_good) m_interrupt = false;
    shutdown(engine);
    if (engine.app.cancel_close) {
        engine.app.cancel_close = false;
        engine.statement.stop = true;
        engine.app.shutdown_done = true;
        engine.host().request_quit();
    }
}

} // namespace rova
