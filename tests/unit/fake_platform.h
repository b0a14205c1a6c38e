// A platform without a window system for start-up, shutdown and window table tests: forms remember
// their place, the loop runs posted work and the idle hook until the engine quits or nothing is left.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless_desktop.h"
#include "platform/platform.h"
#include "script/engine_host.h"

namespace rova::test {

class FakeForm final : public platform::Form {
  public:
    explicit FakeForm(platform::FormEvents& events) : events(events) {}
    void show() override { visible = true; }
    void hide() override { visible = false; }
    bool is_visible() const override { return visible; }
    void set_stay_on_top(bool on) override { stay_on_top = on; }
    void set_taskbar_entry(bool on) override { taskbar_entry = on; }
    void set_no_activate(bool on) override { no_activate = on; }
    void set_parent_form(platform::Form* parent_form) override { parent = parent_form; }
    void move_to(int new_left, int new_top) override {
        ++moves;
        if (keeps_place) return; // a window system that keeps the window where it is
        x = new_left;
        y = new_top;
    }
    platform::WindowState window_state() const override { return state; }
    void set_window_state(platform::WindowState new_state) override { state = new_state; }
    void keep_frame_place() override { ++frame_checks; }
    void resize_to(int new_width, int new_height) override {
        w = new_width;
        h = new_height;
    }
    int left() const override { return x; }
    int top() const override { return y; }
    int width() const override { return w; }
    int height() const override { return h; }
    void take_focus() override {}
    void set_window_timer(int interval_ms) override { timer_ms = interval_ms; }
    // Outline, status icon and desktop bar calls go to the platform's log, which outlives the form.
    bool set_outline(const WindowOutline* outline) override {
        if (outline) last_outline = *outline;
        note(outline ? "outline" : "no outline");
        return true;
    }
    void show_status_icon(std::string_view tip, const std::string&) override {
        note("icon " + std::string(tip));
    }
    void hide_status_icon() override { note("icon hidden"); }
    bool set_opacity(int alpha) override {
        if (!has_opacity) return false;
        note("alpha " + std::to_string(alpha));
        return true;
    }
    void set_colour_key(std::optional<Colour> key) override {
        note(key ? "key " + std::to_string(*key) : "no key");
    }
    void set_click_through(bool on) override { note(on ? "through" : "not through"); }
    void reserve_desktop_bar(std::optional<std::pair<platform::BarEdge, platform::Rect>> bar) override {
        if (!bar) {
            note("no bar");
            return;
        }
        const platform::Rect& r = bar->second;
        note("bar " + std::to_string(static_cast<int>(bar->first)) + " " + std::to_string(r.left) + "," +
             std::to_string(r.top) + "," + std::to_string(r.width) + "," + std::to_string(r.height));
    }
    platform::Rect desktop_bar_area() const override { return {0, 0, 1024, 768}; }
    void note(const std::string& call) {
        if (calls) calls->push_back(call);
    }

    platform::FormEvents& events;
    std::vector<std::string>* calls = nullptr;
    WindowOutline last_outline;
    bool has_opacity = false; // a window system that draws translucent windows
    bool visible = false;
    bool stay_on_top = false;
    bool taskbar_entry = false;
    bool no_activate = false;
    platform::Form* parent = nullptr;
    int x = 0, y = 0, w = 0, h = 0;
    int moves = 0;
    int frame_checks = 0;
    bool keeps_place = false;
    platform::WindowState state = platform::WindowState::Normal;
    int timer_ms = 0;
};

struct StartedProcess {
    std::string program;
    std::vector<std::string> arguments;
};

// Boxes of the `system` commands land where the test reads them.
class RecordingDesktop final : public HeadlessDesktop {
  public:
    std::vector<std::string>* sink = nullptr;
    void message_box(std::string_view text) override {
        if (sink != nullptr) sink->emplace_back(text);
    }
};

class FakePlatform final : public platform::Platform {
  public:
    void set_idle_hook(std::function<long()> idle) override { m_idle = std::move(idle); }
    void run_loop() override {
        // A bounded loop: a test never hangs on a script that does not end.
        for (int turn = 0; turn < 10'000 && !quit_requested; ++turn) {
            while (!m_posted.empty() && !quit_requested) {
                auto work = std::move(m_posted.front());
                m_posted.pop_front();
                work();
            }
            if (quit_requested) break;
            const long wait = m_idle ? m_idle() : -1;
            if (quit_requested) break;
            if (wait < 0 && m_posted.empty()) break; // nothing could ever bring more work
            if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(std::min(wait, 50L)));
        }
    }
    void quit_loop() override { quit_requested = true; }
    void post(std::function<void()> work) override { m_posted.push_back(std::move(work)); }
    void process_events() override {}
    std::unique_ptr<platform::Form> create_form(platform::FormEvents& events) override {
        auto form = std::make_unique<FakeForm>(events);
        form->calls = &form_calls;
        forms_made.push_back(form.get());
        return form;
    }
    // Menus a test watches; none unless the test gives a maker.
    std::function<std::unique_ptr<platform::Menu>(platform::MenuEvents&)> make_menu;
    std::unique_ptr<platform::Menu> create_menu(platform::MenuEvents& events) override {
        return make_menu ? make_menu(events) : nullptr;
    }
    void message_box(std::string_view text) override { boxes.emplace_back(text); }
    Desktop& desktop() override { return m_desktop; }
    void send_boxes_to(std::vector<std::string>* sink) { m_desktop.sink = sink; }
    platform::BoxAnswer dialog(const platform::DialogRequest&) override { return platform::BoxAnswer::Ok; }
    void set_application_title(std::string_view title) override { m_title.assign(title); }
    void set_window_class(std::string_view name) override { window_class.assign(name); }
    std::string application_title() const override { return m_title; }
    bool set_application_icon(const std::string&) override { return true; }
    void minimize_all() override {}
    void restore_all() override {}
    int screen_width() const override { return 1024; }
    int screen_height() const override { return 768; }
    long start_process(const std::string& program, const std::vector<std::string>& arguments) override {
        started.push_back({program, arguments});
        return 4242;
    }

    bool quit_requested = false;
    std::vector<std::string> boxes;
    std::vector<StartedProcess> started;
    std::string window_class;            // the last class windows were given
    std::vector<FakeForm*> forms_made;   // may dangle once a form is freed: compare only
    std::vector<std::string> form_calls; // outline, status icon and desktop bar calls of every form

  private:
    RecordingDesktop m_desktop;

    std::function<long()> m_idle;
    std::deque<std::function<void()>> m_posted;
    std::string m_title;
};

// The host of these tests: a real clock, quitting through the fake platform, fatal boxes recorded.
class RecordingHost final : public EngineHost {
  public:
    explicit RecordingHost(FakePlatform& platform) : m_platform(platform) { platform.send_boxes_to(&boxes); }
    std::uint32_t tick_ms() override { return m_clock.tick_ms(); }
    void request_quit() override { m_platform.quit_loop(); }
    void fatal_message_box(std::string_view text) override { boxes.emplace_back(text); }

    std::vector<std::string> boxes;

  private:
    FakePlatform& m_platform;
    PlainHost m_clock;
};

} // namespace rova::test
