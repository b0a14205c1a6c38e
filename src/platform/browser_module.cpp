/*
 * Prepares the environment the web engine reads, then loads its module and calls the factory it
 * exports under a fixed name. browser_engine_flags merges the user's Chromium flags with
 * --no-sandbox when the effective user is root. load_browser_backend writes those flags back to
 * the environment before opening the module. Any failure leaves a reason in `problem`.
 */
#include "platform/browser_module.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "platform/module_files.h"

#ifndef ROVA_BROWSER_MODULE_RELATIVE
#define ROVA_BROWSER_MODULE_RELATIVE "../lib/rovavudar/librova_browser.so"
#endif

namespace rova::platform {

namespace {

using MakeBackend = BrowserBackend* (*)();
constexpr const char* kEntryPoint = "rova_make_browser_backend";
constexpr std::string_view kNoSandbox = "--no-sandbox";

// Matches whole words only: a hit must start the string or follow a space, and must end it or be
// followed by a space or '='. So "--no-sandboxed" is missed and "--no-sandbox=1" counts.
bool has_flag(std::string_view flags, std::string_view flag) {
    std::size_t at = 0;
    while ((at = flags.find(flag, at)) != std::string_view::npos) {
        const std::size_t end = at + flag.size();
        const bool starts = at == 0 || flags[at - 1] == ' ';
        const bool ends = end == flags.size() || flags[end] == ' ' || flags[end] == '=';
        if (starts && ends) return true;
        at = end;
    }
    return false;
}

} // namespace

std::string browser_module_path() {
    return module_path(ROVA_BROWSER_MODULE_RELATIVE);
}

std::string browser_engine_flags(const char* user_flags, bool running_as_root) {
    std::string flags = user_flags != nullptr ? user_flags : "";
    // Appending only when the flag is absent keeps repeated loads from doubling it; unset flags
    // for root give just "--no-sandbox".
    if (running_as_root && !has_flag(flags, kNoSandbox)) {
        if (!flags.empty()) flags += ' ';
        flags += kNoSandbox;
    }
    return flags;
}

std::unique_ptr<BrowserBackend> load_browser_backend(std::string& problem) {
    const std::string flags = browser_engine_flags(std::getenv("QTWEBENGINE_CHROMIUM_FLAGS"), geteuid() == 0);
    if (!flags.empty()) setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.c_str(), 1);
    // Without a display the pages are drawn by the processor.
    const char* platform_name = std::getenv("QT_QPA_PLATFORM");
    if (platform_name != nullptr && std::string_view(platform_name) == "offscreen") {
        // The final 0 keeps any value the user already set.
        setenv("QT_QUICK_BACKEND", "software", 0);
        setenv("QTWEBENGINE_DISABLE_GPU", "1", 0);
    }
    auto make = reinterpret_cast<MakeBackend>(open_module_entry(browser_module_path(), kEntryPoint, problem));
    if (make == nullptr) return nullptr;
    std::unique_ptr<BrowserBackend> backend(make());
    // A factory returning null fails with its own reason, since the load itself succeeded.
    if (!backend) problem = "the web engine could not start";
    return backend;
}

} // namespace rova::platform
