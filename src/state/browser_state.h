// The `browser` domain's state: the table of page views and the flags every browser shares.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/browser_view.h"

namespace rova {

inline constexpr int kBrowserSlots = 30;

struct BrowserSlot {
    bool taken = false;
    int parent = 0;
    bool scroll_bars = true;
    bool has_status = false;
    std::string status;
    std::string last_url;
    std::string last_mail;
    bool cancel = false;
    char new_window = '\0'; // '0' keeps pages from opening windows
    std::int32_t download_current = 0;
    std::int32_t download_max = 100;
    // Where the host sits in its parent window.
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Page commands from `vop:` links: only from the object's own pages unless the script allows all.
    bool remote_commands = false;
    // The page shown is one of the object's own, and no frame from elsewhere came into it since.
    bool own_document = true;
    // The URLs the script passed to `navigate`: pages the script chose itself.
    std::vector<std::string> chosen_urls;
    std::unique_ptr<platform::BrowserViewEvents> events; // declared first: the view goes before it
    std::unique_ptr<platform::BrowserView> view;
};

// A notification that came while a page command waited: raised once the command has returned.
struct HeldBrowserEvent {
    std::string name;
    int browser = 0;
    std::optional<std::string> command; // a `vop:` command to run after its event
};

struct BrowserState {
    bool backend_tried = false;
    std::unique_ptr<platform::BrowserBackend> backend; // declared before the slots: it goes last
    std::array<BrowserSlot, kBrowserSlots> slots;
    bool manual_command = false;
    bool manual_mail = false;
    std::string event_frame;
    std::string error_status;
    // A page command waits for its answer: notifications are held, not raised.
    bool page_command_waiting = false;
    std::deque<HeldBrowserEvent> held;
};

} // namespace rova
