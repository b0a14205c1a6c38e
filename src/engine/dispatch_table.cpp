// The dispatch table. Order is behaviour: the first keyword equal to keyword field 1 decides. Domains
// that are not built yet are absent, so their statements take the unknown command path.
#include "engine/dispatch_table.h"

#include "domains/domain_handlers.h"
#include "script/runtime_words.h"

namespace rova {

namespace {

// "http" statements are accepted and give no text, so they do not take the unknown command path.
TextResult http_command(Runtime&) {
    return std::nullopt;
} // accepted; does nothing

// Each entry pairs a keyword with its handler. The first nine are plain functions; most of the
// rest wrap a domain function through engine_word. Lookup goes in this order, so a duplicate
// keyword further down would never be reached.
constexpr DomainEntry kDomains[] = {
    {"s", s_command},
    {"?", choose_command},
    {"for", for_command},
    {"if", if_command},
    {"doevent", doevent_command},
    {"event", event_command},
    {"function", function_command},
    {"return", return_command},
    {"while", while_command},
    {"time", engine_word<time_domain>},
    {"num", engine_word<num_domain>},
    {"draw", engine_word<draw_domain>},
    {"var", engine_word<var_domain>},
    {"window", engine_word<window_domain>},
    {"str", engine_word<str_domain>},
    {"mouse", engine_word<mouse_domain>},
    {"rs232", engine_word<rs232_domain>},
    {"robot", engine_word<robot_domain>},
    {"screen", engine_word<screen_domain>},
    {"keyboard", engine_word<keyboard_domain>},
    {"path", engine_word<path_domain>},
    {"browser", engine_word<browser_domain>},
    {"sci", engine_word<sci_domain>},
    {"menu", engine_word<menu_domain>},
    {"disk", engine_word<disk_domain>},
    {"http", http_command},
    {"inet", engine_word<inet_domain>},
    {"sound", engine_word<sound_domain>},
    {"udp", engine_word<udp_domain>},
    {"ftp", engine_word<ftp_domain>},
    {"extern", engine_word<extern_domain>},
    {"app", engine_word<app_command>},
    {"system", engine_word<system_domain>},
    {"vop", engine_word<vop_domain>},
    {"anim", engine_word<anim_domain>},
    {"reg", engine_word<reg_domain>},
    {"shortcut", engine_word<shortcut_domain>},
    {"inputbox", engine_word<inputbox_domain>},
    {"treeview", engine_word<treeview_domain>},
};

} // namespace

// A view of the static table, which lives for the whole program.
std::span<const DomainEntry> domain_table() {
    return kDomains;
}

} // namespace rova
