// A browser's notifications as events, and the two schemes that reach the object: `vop:` calls a script
// function, `mailto:` goes to the desktop's mail program or to the script.
#include <optional>
#include <string>

#include "domains/web/browser.h"
#include "domains/web/page_trust.h"
#include "script/events.h"
#include "script/interpreter.h"

namespace rova {

namespace {

// The interpreter counts as idle only while its line cursor is -1; any other value means a
// statement is running, and a handler started now would interleave with it.
bool interpreter_idle(const Engine& engine) {
    return engine.events.line_cursor == -1;
}

// Queues a notification for run_held_browser_work, which replays in arrival order. A present
// command marks a held `vop:` request, an absent one a plain named event. Once kHeldLimit entries
// are waiting, new arrivals are dropped, not the oldest ones.
void hold(Engine& engine, std::string_view name, int browser, std::optional<std::string> command) {
    constexpr std::size_t kHeldLimit = 200; // as many as the pending list holds
    if (engine.browser.held.size() >= kHeldLimit) return;
    engine.browser.held.push_back({std::string(name), browser, std::move(command)});
}

// Runs the `vop:` command text the slot holds as its status: the function it names gets the value.
void run_vop_command(Engine& engine, int browser, const std::string& command) {
    // An empty function name counts as a failure just like a call that call_function_directly
    // rejects; either way the script gets browser:command:error.
    const VopCall call = split_vop_command(command);
    const std::string arguments[] = {call.value};
    if (call.function.empty() || !call_function_directly(engine, call.function, arguments))
        raise_browser_event(engine, "browser:command:error", false, browser);
}

// The command text goes into the slot's status before anything runs, so a browser:vopcommand
// handler can read it there.
void vop_request(Engine& engine, int browser, const std::string& url) {
    BrowserSlot& slot = engine.browser.slots[static_cast<std::size_t>(browser)];
    const std::string command = vop_command_text(url);
    slot.status = command;
    slot.has_status = true;
    // While a statement runs or a page question is waiting, the request is held with its own copy
    // of the command text, so later status changes that overwrite slot.status do not alter what
    // gets replayed.
    if (!interpreter_idle(engine) || engine.browser.page_command_waiting) {
        hold(engine, "browser:vopcommand", browser, command);
        return;
    }
    // The event runs at once; the default call to the named function happens only when no handler
    // took it and the script has not set manual_command.
    const bool handled = raise_event(engine, "browser:vopcommand", RunMode::Now, browser, Scope::Global);
    if (!handled && !engine.browser.manual_command) run_vop_command(engine, browser, command);
}

// With manual_mail set, the script gets everything after the seven characters of "mailto:" (e.g.
// "mailto:a@b" stores "a@b") plus an event; otherwise the desktop opens the link.
void mail_request(Engine& engine, int browser, const std::string& url) {
    BrowserSlot& slot = engine.browser.slots[static_cast<std::size_t>(browser)];
    if (engine.browser.manual_mail) {
        slot.last_mail = url.substr(7);
        raise_browser_event(engine, "browser:mailtorequest", false, browser);
        return;
    }
    // One argument, no shell: the desktop's mail program gets the address as the page wrote it.
    platform::Platform* platform = engine.app.platform;
    if (platform == nullptr) return;
    // A negative result means xdg-email could not be started, so xdg-open gets the same URL as a
    // second try; a failure there goes unreported.
    if (platform->start_process("xdg-email", {url}) < 0) platform->start_process("xdg-open", {url});
}

// Turns one browser view's notifications into script events for one slot; it holds the engine by
// reference, so the engine must outlive the view's use of this object.
class BrowserEvents final : public platform::BrowserViewEvents {
  public:
    BrowserEvents(Engine& engine, int browser) : m_engine(engine), m_browser(browser) {}

    // Returning false refuses the navigation. `vop:`, `mailto:` and unknown schemes are always
    // refused so the view never loads them; page schemes proceed unless a handler cancels.
    bool before_navigate(const platform::NavigationRequest& request) override {
        BrowserSlot& slot = this->slot();
        // The URL is cut to kUrlLimit before any check, so every URL stored or compared below has
        // that bounded length.
        const std::string url = request.url.substr(0, kUrlLimit);
        if (has_scheme(url, "vop")) {
            // Redirects are never commands; other pages only when the script allows them.
            if (request.kind == platform::NavigationKind::Redirect) return false;
            if (slot.remote_commands || slot.own_document) vop_request(m_engine, m_browser, url);
            return false;
        }
        // More than 7 characters guarantees something after "mailto:", which mail_request relies
        // on when it takes substr(7).
        if (url.size() > 7 && has_scheme(url, "mailto")) {
            // Unlike `vop:` commands, a mail link from someone else's page still goes through when
            // the user activated it.
            if (slot.own_document || slot.remote_commands || request.user_activated)
                mail_request(m_engine, m_browser, url);
            return false;
        }
        if (!is_page_scheme(url)) return false;
        // Ownership is decided by the package's working folder and the script's chosen URLs, and
        // it gates the `vop:` and `mailto:` handling above for later requests.
        const bool own = is_own_page(url, m_engine.package.working_folder, slot.chosen_urls);
        if (!request.main_frame) {
            // A frame from elsewhere makes the whole page someone else's until the next page.
            if (!own) slot.own_document = false;
            // Subframes load without events and cannot be cancelled by the script.
            return true;
        }
        // last_url and a cleared cancel flag are set before the events, so handlers read the
        // target and can veto by setting cancel; the first event is raised with run_now false, the
        // second with run_now true, and cancel is read right after both.
        slot.last_url = url;
        slot.cancel = false;
        raise_browser_event(m_engine, "browser:beforenavigate", false, m_browser);
        raise_browser_event(m_engine, "browser:_beforenavigate", true, m_browser);
        // The flag is reset after being read so a veto cannot carry over to a later navigation.
        if (slot.cancel) {
            slot.cancel = false;
            return false;
        }
        // own_document changes only once a main-frame navigation is accepted, so a vetoed
        // navigation leaves the current page's standing as it was.
        slot.own_document = own;
        return true;
    }

    void load_started() override {}

    void load_finished(const std::string& url, bool ok, bool cancelled, int status) override {
        BrowserSlot& slot = this->slot();
        // On success the four completion events go out in a fixed order, with the two raised with
        // run_now true around the two raised with run_now false.
        if (ok) {
            slot.last_url = url.substr(0, kUrlLimit);
            raise_browser_event(m_engine, "browser:_navigatecomplete", true, m_browser);
            raise_browser_event(m_engine, "browser:navigatecomplete", false, m_browser);
            raise_browser_event(m_engine, "browser:documentcomplete", false, m_browser);
            raise_browser_event(m_engine, "browser:_documentcomplete", true, m_browser);
            return;
        }
        // A refused link to another scheme ends as a failed load of the web engine's own: none of the page's.
        if (cancelled || !is_page_scheme(url)) return;
        // The error handler reads error_status as the numeric status in text, e.g. 404 becomes
        // "404"; raise_browser_event lets this event through even for a slot not marked taken.
        m_engine.browser.event_frame.clear();
        m_engine.browser.error_status = std::to_string(status);
        slot.cancel = false;
        raise_browser_event(m_engine, "browser:navigate:error", true, m_browser);
    }

    void status_text(const std::string& text) override {
        // While execution is stopping, status updates are ignored entirely and the previous status
        // stays.
        if (m_engine.statement.stop) return;
        BrowserSlot& slot = this->slot();
        // Only spaces are trimmed, not tabs: "  Done " becomes "Done", and an all-space or empty
        // text gives an empty status.
        const std::size_t first = text.find_first_not_of(' ');
        const std::size_t last = text.find_last_not_of(' ');
        slot.status = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        slot.has_status = true;
        raise_browser_event(m_engine, "browser:statuschange", false, m_browser);
        raise_browser_event(m_engine, "browser:_statuschange", true, m_browser);
    }

    void title_changed(const std::string&) override {
        raise_browser_event(m_engine, "browser:titlechange", true, m_browser);
        raise_browser_event(m_engine, "browser:_titlechange", true, m_browser);
    }

    void progress(int percent) override {
        BrowserSlot& slot = this->slot();
        // Progress is kept on a fixed scale, with the maximum always 100 and the current value
        // being the percentage.
        slot.download_current = percent;
        slot.download_max = 100;
        raise_browser_event(m_engine, "browser:download:progress", false, m_browser);
    }

    bool new_window() override {
        BrowserSlot& slot = this->slot();
        // The handler may set new_window before it is read; pages whose last URL uses `vop` or
        // `vux` never get a new window, and otherwise one opens unless new_window is the character
        // '0'.
        raise_browser_event(m_engine, "browser:newwindow", false, m_browser);
        if (has_scheme(slot.last_url, "vop") || has_scheme(slot.last_url, "vux")) return false;
        return slot.new_window != '0';
    }

    void download_started() override {
        raise_browser_event(m_engine, "browser:download:begin", false, m_browser);
    }
    void download_finished() override {
        raise_browser_event(m_engine, "browser:download:complete", false, m_browser);
    }
    void host_resize_requested() override {
        raise_browser_event(m_engine, "browser:clienttohostwindow", false, m_browser);
    }
    void renderer_gone() override {}
    void view_gone() override {}

  private:
    // The browser number given at construction is used as an index without a check, so it must
    // stay valid for slots.
    BrowserSlot& slot() { return m_engine.browser.slots[static_cast<std::size_t>(m_browser)]; }

    Engine& m_engine;
    int m_browser;
};

} // namespace

// The caller owns the returned object.
std::unique_ptr<platform::BrowserViewEvents> make_browser_events(Engine& engine, int browser) {
    return std::make_unique<BrowserEvents>(engine, browser);
}

void raise_browser_event(Engine& engine, std::string_view name, bool run_now, int browser) {
    // Events for a slot not marked taken are dropped, except browser:navigate:error, which always
    // goes through.
    if (name != "browser:navigate:error" && !engine.browser.slots[static_cast<std::size_t>(browser)].taken)
        return;
    // No handler is ever entered from inside a page command.
    if (engine.browser.page_command_waiting) {
        hold(engine, name, browser, std::nullopt);
        return;
    }
    // run_now chooses between running handlers at once and queuing them.
    raise_event(engine, name, run_now ? RunMode::Now : RunMode::Queued, browser, Scope::Global);
}

// Replays held notifications oldest first, stopping as soon as a statement runs, a page question
// is waiting or execution is stopping; whatever remains waits for the next call.
void run_held_browser_work(Engine& engine) {
    BrowserState& state = engine.browser;
    while (!state.held.empty() && interpreter_idle(engine) && !state.page_command_waiting &&
           !engine.statement.stop) {
        HeldBrowserEvent held = std::move(state.held.front());
        // Each item leaves the list before it runs, so anything it causes to be held again lines
        // up behind the rest.
        state.held.pop_front();
        // Held `vop:` requests replay as vop_request would, but with the saved command text rather
        // than the current slot.status; held plain events are always queued, whatever run mode
        // they were raised with.
        if (held.command) {
            const bool handled =
                raise_event(engine, "browser:vopcommand", RunMode::Now, held.browser, Scope::Global);
            if (!handled && !state.manual_command) run_vop_command(engine, held.browser, *held.command);
            continue;
        }
        raise_event(engine, held.name, RunMode::Queued, held.browser, Scope::Global);
    }
}

} // namespace rova
