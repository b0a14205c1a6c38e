// The `browser` domain: up to 30 page views hosted in script windows, their navigation and their
// place. Reading and changing the page itself is in browser_page_words.cpp.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/messages.h"
#include "domains/domain_handlers.h"
#include "domains/web/browser.h"
#include "platform/browser_module.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "services/image_references.h"

namespace rova {

namespace {

TextResult browser_isavailable(Engine&);
TextResult browser_manualcommand(Engine&);
// Handlers for the `browser.<word>` words that act on no single view, declared ahead so kWords can
// name them.
TextResult browser_eventframe(Engine&);
TextResult browser_status(Engine&);
TextResult browser_frompoint(Engine&);
TextResult browser_create(Engine&);

// `browser.<word>`; any other word is a browser number.
constexpr EngineWord kWords[] = {
    {"isavailable", browser_isavailable}, {"manualcommand", browser_manualcommand},
    {"eventframe", browser_eventframe},   {"status", browser_status},
    {"frompoint", browser_frompoint},     {"create", browser_create},
};

// Handlers for `browser.N.<word>`. view_command has already checked that N is below kBrowserSlots
// and that its slot is taken.
TextResult view_cancel(Engine&, int);
TextResult view_handle(Engine&, int);
TextResult view_parent(Engine&, int);
TextResult view_get(Engine&, int);
TextResult view_visible(Engine&, int);
TextResult view_pos(Engine&, int);
TextResult view_left(Engine&, int);
TextResult view_top(Engine&, int);
TextResult view_width(Engine&, int);
TextResult view_height(Engine&, int);
TextResult view_zoom(Engine&, int);
TextResult view_repaint(Engine&, int);
TextResult view_scrollbar(Engine&, int);
TextResult view_navigate(Engine&, int);
TextResult view_newwindow(Engine&, int);
TextResult view_gohome(Engine&, int);
TextResult view_goback(Engine&, int);
TextResult view_goforward(Engine&, int);
TextResult view_stop(Engine&, int);
TextResult view_refresh(Engine&, int);
TextResult view_nothing(Engine&, int);
TextResult view_offline(Engine&, int);
TextResult view_print(Engine&, int);
TextResult view_copyto(Engine&, int);
TextResult view_options(Engine&, int);
TextResult view_manualmailto(Engine&, int);
TextResult view_rzbackcolor(Engine&, int);
TextResult view_download(Engine&, int);
TextResult view_remotecommands(Engine&, int);

// One keyword of kViewWords with its handler. Several keywords share a handler: `open` with
// `navigate`, `gosearch` with `gohome`, and `silent`, `saveas` and `property` with view_nothing.
struct ViewWord {
    std::string_view keyword;
    TextResult (*handler)(Engine&, int);
};

// `browser.N.<word>`; the page access words come first (browser_page_words.cpp).
constexpr ViewWord kViewWords[] = {
    {"cancel", view_cancel},
    {"handle", view_handle},
    {"parent", view_parent},
    {"get", view_get},
    {"visible", view_visible},
    {"pos", view_pos},
    {"left", view_left},
    {"top", view_top},
    {"width", view_width},
    {"height", view_height},
    {"zoom", view_zoom},
    {"repaint", view_repaint},
    {"scrollbar", view_scrollbar},
    {"navigate", view_navigate},
    {"open", view_navigate},
    {"newwindow", view_newwindow},
    {"gohome", view_gohome},
    {"goback", view_goback},
    {"goforward", view_goforward},
    {"gosearch", view_gohome},
    {"stop", view_stop},
    {"refresh", view_refresh},
    {"silent", view_nothing},
    {"offline", view_offline},
    {"print", view_print},
    {"saveas", view_nothing},
    {"property", view_nothing},
    {"copyto", view_copyto},
    {"options", view_options},
    {"manualmailto", view_manualmailto},
    {"rzbackcolor", view_rzbackcolor},
    {"download", view_download},
    {"remotecommands", view_remotecommands},
};

// The text zoom levels 0..4 as page zoom factors.
constexpr double kZoomFactors[] = {0.7, 0.85, 1.0, 1.15, 1.3};

// A host that was never placed: the old form's own size.
constexpr int kDefaultWidth = 300;
constexpr int kDefaultHeight = 200;

// The caller keeps browser within 0..kBrowserSlots-1; the index is not checked here.
BrowserSlot& slot_of(Engine& engine, int browser) {
    return engine.browser.slots[static_cast<std::size_t>(browser)];
}

// The web engine is loaded once, at the first view; after a failure every view is viewless.
platform::BrowserBackend* backend(Engine& engine) {
    BrowserState& state = engine.browser;
    // backend_tried is set before the attempt, so loading is tried at most once. After a failure,
    // every later call returns the empty backend and views stay viewless.
    if (!state.backend_tried) {
        state.backend_tried = true;
        // The text printed when the platform is missing or cannot prepare shared drawing. It is
        // also handed to the loader and printed whenever no backend results.
        std::string problem = "no shared drawing context";
        if (engine.app.platform != nullptr && engine.app.platform->prepare_shared_drawing())
            state.backend = platform::load_browser_backend(problem);
        if (!state.backend)
            std::fprintf(stderr, "the browser is not available: %s\n", problem.c_str());
        else
            state.backend->set_right_click_mode_source([&engine] { return engine.mouse.right_click_mode; });
    }
    return state.backend.get();
}

TextResult browser_isavailable(Engine&) {
    // Always "1", whether or not the web engine loaded.
    return std::string("1");
}

TextResult browser_manualcommand(Engine& engine) {
    engine.browser.manual_command = truth_arg(engine, 1);
    return std::nullopt;
}

TextResult browser_eventframe(Engine& engine) {
    return engine.browser.event_frame;
}

TextResult browser_status(Engine& engine) {
    return engine.browser.error_status;
}

TextResult browser_frompoint(Engine& engine) {
    const int x = int_arg(engine, 1, 0);
    const int y = int_arg(engine, 2, 0);
    // Slots are walked from the highest number down, so where views overlap the highest-numbered
    // covering view wins. For example, if views 3 and 7 both cover (10,10), the result is 7. No
    // covering view gives no value.
    for (int browser = kBrowserSlots - 1; browser >= 0; --browser) {
        BrowserSlot& slot = slot_of(engine, browser);
        if (slot.taken && slot.view && slot.view->covers(x, y)) return number_text(browser);
    }
    return std::nullopt;
}

TextResult browser_create(Engine& engine) {
    int browser = 0;
    // The lowest free slot is taken. When all kBrowserSlots are taken, the result is no value.
    while (browser < kBrowserSlots && slot_of(engine, browser).taken)
        ++browser;
    if (browser == kBrowserSlots) return std::nullopt;
    BrowserSlot& slot = slot_of(engine, browser);
    // The old view goes first, while the events object it was built with still exists. Only then
    // is the rest of the slot replaced.
    slot.view.reset();
    slot = BrowserSlot{};
    // The slot is marked taken and its number returned even when the parent is invalid or no
    // backend loaded. It then stays taken, without a view.
    slot.taken = true;
    slot.events = make_browser_events(engine, browser);
    slot.width = kDefaultWidth;
    slot.height = kDefaultHeight;
    // Argument 1 names the host window, by "main" or a filled slot number; anything else leaves
    // form null and reports an error.
    const int window = resolve_window_name(engine.window_table, engine.argument(1));
    platform::Form* form =
        window >= 0 ? engine.window_table.slots[static_cast<std::size_t>(window)].form.get() : nullptr;
    if (form == nullptr) {
        report_script_error(engine, msg::kInvalidBrowserParent);
    } else {
        slot.parent = int_arg(engine, 1, 0);
        if (platform::BrowserBackend* web = backend(engine)) {
            slot.view = web->make_view(form, *slot.events);
            // A new view starts at the slot's stored geometry: the default left and top of a fresh
            // BrowserSlot, and 300 by 200.
            slot.view->set_geometry(slot.left, slot.top, slot.width, slot.height);
            slot.view->set_visible(true);
        }
    }
    return number_text(browser);
}

TextResult view_cancel(Engine& engine, int browser) {
    slot_of(engine, browser).cancel = truth_arg(engine, 1);
    return std::nullopt;
}

TextResult view_handle(Engine& engine, int browser) {
    const BrowserSlot& slot = slot_of(engine, browser);
    // A viewless slot gives 0.
    return std::to_string(slot.view ? slot.view->handle() : 0);
}

TextResult view_parent(Engine& engine, int browser) {
    return number_text(slot_of(engine, browser).parent);
}

TextResult view_get(Engine& engine, int browser) {
    const BrowserSlot& slot = slot_of(engine, browser);
    const std::string_view what = engine.keyword(4);
    // The status is given only once has_status is set; the url and mailto texts are returned as
    // stored. Any other fourth word is an unknown command.
    if (what == "status") return slot.has_status ? TextResult(slot.status) : std::nullopt;
    if (what == "url") return slot.last_url;
    if (what == "mailto") return slot.last_mail;
    return unknown_command(engine);
}

void apply_geometry(BrowserSlot& slot) {
    if (slot.view) slot.view->set_geometry(slot.left, slot.top, slot.width, slot.height);
}

TextResult view_visible(Engine& engine, int browser) {
    BrowserSlot& slot = slot_of(engine, browser);
    if (slot.view) slot.view->set_visible(truth_arg(engine, 1));
    return std::nullopt;
}

TextResult view_pos(Engine& engine, int browser) {
    BrowserSlot& slot = slot_of(engine, browser);
    // Each missing argument keeps its current edge, because int_arg falls back to the present
    // value. For example, `pos 10 20` moves the view and keeps its size.
    slot.left = int_arg(engine, 1, slot.left);
    slot.top = int_arg(engine, 2, slot.top);
    slot.width = int_arg(engine, 3, slot.width);
    slot.height = int_arg(engine, 4, slot.height);
    apply_geometry(slot);
    // Lets the platform process pending events before the statement returns.
    if (engine.app.platform != nullptr) engine.app.platform->process_events();
    return std::nullopt;
}

// `left`, `top`, `width`, `height`: a getter without an argument, else a setter.
TextResult edge(Engine& engine, int browser, int BrowserSlot::*member) {
    // The member pointer picks the edge. With an empty argument the edge is read, so
    // `browser.2.width` gives 300 for a view never placed. With an argument the edge is stored and
    // the geometry applied.
    BrowserSlot& slot = slot_of(engine, browser);
    if (engine.argument(1).empty()) return number_text(slot.*member);
    slot.*member = int_arg(engine, 1, slot.*member);
    apply_geometry(slot);
    return std::nullopt;
}

TextResult view_left(Engine& engine, int browser) {
    return edge(engine, browser, &BrowserSlot::left);
}
TextResult view_top(Engine& engine, int browser) {
    return edge(engine, browser, &BrowserSlot::top);
}
TextResult view_width(Engine& engine, int browser) {
    return edge(engine, browser, &BrowserSlot::width);
}
TextResult view_height(Engine& engine, int browser) {
    return edge(engine, browser, &BrowserSlot::height);
}

TextResult view_zoom(Engine& engine, int browser) {
    // Without an argument the level is 2, giving factor 1.0. Other values are clamped: 9 becomes 4
    // (1.3), and -1 becomes 0 (0.7).
    const int level = std::clamp(int_arg(engine, 1, 2), 0, 4);
    if (BrowserSlot& slot = slot_of(engine, browser); slot.view) slot.view->set_zoom(kZoomFactors[level]);
    return std::nullopt;
}

TextResult view_repaint(Engine& engine, int browser) {
    if (BrowserSlot& slot = slot_of(engine, browser); slot.view) slot.view->repaint();
    return std::nullopt;
}

TextResult view_scrollbar(Engine& engine, int browser) {
    // Only `browser.N.scrollbar.visible` is known. The setting is kept in the slot even without a
    // view, and a view is made visible as well.
    if (engine.keyword(4) != "visible") return unknown_command(engine);
    BrowserSlot& slot = slot_of(engine, browser);
    slot.scroll_bars = truth_arg(engine, 1);
    if (slot.view) {
        slot.view->set_scroll_bars(slot.scroll_bars);
        slot.view->set_visible(true);
    }
    return std::nullopt;
}

bool has_any_scheme(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon < 2) return false; // "C:" is a drive, not a scheme
    return std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
               c == '-' || c == '.';
    });
}

// A file name (relative names start at the working folder) as a file: URL.
std::string file_url(std::string_view name) {
    std::string path(name);
    // Backslashes become slashes before the name is made absolute.
    std::replace(path.begin(), path.end(), '\\', '/');
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // If the absolute path cannot be formed, the name is kept as given.
    if (!error) path = absolute.lexically_normal().string();
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // Each byte outside the plain set is written as '%' plus its high and low nibble in hex. A
    // space becomes %20, and a multi-byte UTF-8 character gives one escape per byte, so 0xE9
    // becomes %E9.
    for (unsigned char c : path) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::string_view("/-._~!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

TextResult view_navigate(Engine& engine, int browser) {
    BrowserSlot& slot = slot_of(engine, browser);
    std::string_view given = engine.argument(1).substr(0, kUrlLimit);
    // Empty text and text with a scheme pass unchanged; everything else is treated as a file name.
    const std::string url = has_any_scheme(given) || given.empty() ? std::string(given) : file_url(given);
    const std::string headers(engine.argument(2).substr(0, kUrlLimit));
    // Without a view nothing happens, and the URL is not recorded as chosen.
    if (!slot.view || !slot.view->has_view()) return std::nullopt;
    // The script chose this page: it may send commands like the object's own.
    constexpr std::size_t kChosenLimit = 64;
    // chosen_urls holds each URL once and at most kChosenLimit entries. When it is full, the
    // earliest added entry is dropped to make room.
    if (std::find(slot.chosen_urls.begin(), slot.chosen_urls.end(), url) == slot.chosen_urls.end()) {
        if (slot.chosen_urls.size() >= kChosenLimit) slot.chosen_urls.erase(slot.chosen_urls.begin());
        slot.chosen_urls.push_back(url);
    }
    slot.view->navigate(url, headers, truth_arg(engine, 4));
    // The view may go (its window closed) while the loop runs: look it up again afterwards.
    platform::BrowserView* view = slot.view.get();
    view->wait_for_load(kNavigateWaitMs);
    return std::nullopt;
}

TextResult view_newwindow(Engine& engine, int browser) {
    const std::string_view setting = engine.argument(1);
    // Only the first character of the setting is kept; an empty setting stores '\0'.
    slot_of(engine, browser).new_window = setting.empty() ? '\0' : setting[0];
    return std::nullopt;
}

TextResult view_gohome(Engine& engine, int browser) {
    if (BrowserSlot& slot = slot_of(engine, browser); slot.view) slot.view->go_home();
    return std::nullopt;
}
TextResult view_goback(Engine& engine, int browser) {
    if (BrowserSlot& slot = slot_of(engine, browser); slot.view) slot.view->go_back();
    return std::nullopt;
}
TextResult view_goforward(Engine& engine, int browser) {
    if (BrowserSlot& slot = slot_of(engine, browser); slot.view) slot.view->go_forward();
    return std::nullopt;
}
TextResult view_stop(Engine& engine, int browser) {
    if (BrowserSlot& slot = slot_of(engine, browser); slot.view) slot.view->stop();
    return std::nullopt;
}
TextResult view_refresh(Engine& engine, int browser) {
    if (BrowserSlot& slot = slot_of(engine, browser); slot.view) slot.view->reload(true);
    return std::nullopt;
}

// Words the web engine has no counterpart for (`silent`: page scripts never show dialogs anyway).
TextResult view_nothing(Engine&, int) {
    return std::nullopt;
}

TextResult view_offline(Engine& engine, int browser) {
    if (BrowserSlot& slot = slot_of(engine, browser); slot.view) slot.view->set_offline(truth_arg(engine, 1));
    return std::nullopt;
}

TextResult view_print(Engine& engine, int browser) {
    const std::string_view what = engine.keyword(4);
    // A bare `print` prints. `print.pagesetup` is accepted and does nothing, and any other fourth
    // word is an unknown command.
    if (!what.empty() && what != "pagesetup") return unknown_command(engine);
    if (BrowserSlot& slot = slot_of(engine, browser); slot.view && what.empty()) slot.view->print();
    return std::nullopt;
}

TextResult view_copyto(Engine& engine, int browser) {
    BrowserSlot& slot = slot_of(engine, browser);
    // The fourth keyword names the target image. An unknown image, a missing view or a failed grab
    // leaves the image unchanged.
    Surface* image = resolve_image_reference(engine, engine.keyword(4));
    if (image == nullptr || !slot.view) return std::nullopt;
    const std::optional<platform::ViewPicture> picture = slot.view->grab();
    // The image is sized to the slot's stored width and height, not the picture's. The copy then
    // covers the smaller of the two in each direction.
    if (!picture || !image->resize(slot.width, slot.height)) return std::nullopt;
    const int width = std::min(picture->width, image->width());
    const int height = std::min(picture->height, image->height());
    for (int y = 0; y < height; ++y) {
        // Picture rows are width * 4 bytes, one blue, green, red and alpha byte per pixel.
        const std::uint8_t* row = picture->pixels.data() + static_cast<std::size_t>(y) * picture->width * 4;
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* bgra = row + static_cast<std::size_t>(x) * 4;
            // The pixel is repacked with red in the low byte and alpha dropped. For example,
            // B=0x10, G=0x20, R=0x30 gives 0x102030.
            image->set_pixel(x, y, Colour(bgra[2]) | Colour(bgra[1]) << 8 | Colour(bgra[0]) << 16);
        }
    }
    return std::nullopt;
}

TextResult view_options(Engine& engine, int) {
    const std::string_view what = engine.keyword(4);
    // Only `options.connection` and `options.general` are accepted; both do nothing.
    if (what != "connection" && what != "general") return unknown_command(engine);
    return std::nullopt;
}

TextResult view_manualmailto(Engine& engine, int) {
    engine.browser.manual_mail = truth_arg(engine, 1);
    return std::nullopt;
}

TextResult view_rzbackcolor(Engine& engine, int browser) {
    const auto colour = static_cast<std::uint32_t>(int_arg(engine, 1, 0));
    // The low and third bytes swap places and the top byte is dropped. For example, 0x44112233
    // gives 0x332211.
    const std::uint32_t rgb = (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    if (BrowserSlot& slot = slot_of(engine, browser); slot.view) slot.view->set_background(rgb);
    return std::nullopt;
}

TextResult view_download(Engine& engine, int browser) {
    const BrowserSlot& slot = slot_of(engine, browser);
    const std::string_view what = engine.keyword(4);
    // The download counters are read as stored in the slot; no word here changes them.
    if (what == "current") return number_text(slot.download_current);
    if (what == "max") return number_text(slot.download_max);
    return unknown_command(engine);
}

TextResult view_remotecommands(Engine& engine, int browser) {
    slot_of(engine, browser).remote_commands = truth_arg(engine, 1);
    return std::nullopt;
}

TextResult view_command(Engine& engine) {
    // A second keyword that evaluates to no number gives -1, so it falls through to an unknown
    // command, as negatives do.
    const std::int32_t browser = evaluate_integer(engine.keyword(2), -1);
    if (browser < 0) return unknown_command(engine);
    // A number at or above kBrowserSlots is a script error rather than an unknown command.
    if (browser >= kBrowserSlots) {
        report_script_error(engine, msg::kInvalidBrowser);
        return std::nullopt;
    }
    // A free slot ignores every word and gives no value.
    if (!slot_of(engine, browser).taken) return std::nullopt;
    const std::string_view word = engine.keyword(3);
    // Page access words are checked before kViewWords.
    if (is_page_word(word)) return browser_page_word(engine, browser);
    for (const ViewWord& entry : kViewWords) {
        if (entry.keyword == word) return entry.handler(engine, browser);
    }
    return unknown_command(engine);
}

} // namespace

TextResult browser_domain(Engine& engine) {
    const std::string_view word = engine.keyword(2);
    // The fixed words are matched first, so a word in kWords is never read as a browser number.
    for (const EngineWord& entry : kWords) {
        if (entry.keyword == word) return entry.handler(engine);
    }
    return view_command(engine);
}

} // namespace rova
