// What the files of the `browser` domain share.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"
#include "state/engine.h"

namespace rova {

// A page command waits this long for the page's answer.
inline constexpr int kPageAnswerMs = 2000;
// `navigate` returns at the latest after this long.
inline constexpr int kNavigateWaitMs = 30000;
// URLs and headers are cut here, as the old control's buffers did.
inline constexpr std::size_t kUrlLimit = 12800;

// The events object of one slot: turns the view's notifications into events.
std::unique_ptr<platform::BrowserViewEvents> make_browser_events(Engine& engine, int browser);

// Raises a browser event now or later: while a page command waits, or for a run-now event while a
// handler runs, it is held and raised once the interpreter is idle.
void raise_browser_event(Engine& engine, std::string_view name, bool run_now, int browser);

// Raises held notifications and runs held `vop:` commands; for the idle pass.
void run_held_browser_work(Engine& engine);

// The per-browser page access words: `html`, `field`, `selection`, `execscript`, `getsource`.
TextResult browser_page_word(Engine& engine, int browser);
bool is_page_word(std::string_view word);

// Asks the page and holds the notifications meanwhile; none without a document or an answer.
std::optional<std::string> ask_page(Engine& engine, int browser, platform::PageWorld world,
                                    std::string_view script, std::string_view json_arguments);

} // namespace rova
