// The command domains, each `TextResult handler(Engine&)` reading the current keyword and argument
// fields. The engine floor lists them in its dispatch table.
#pragma once

#include <string_view>
#include <vector>

#include "base/text.h"
#include "state/engine.h"

namespace rova {

// One word of a domain's own table: the first entry whose keyword equals the word runs.
struct EngineWord {
    std::string_view keyword;
    TextResult (*handler)(Engine&);
};

TextResult var_domain(Engine& engine);
TextResult time_domain(Engine& engine);
TextResult path_domain(Engine& engine);
TextResult reg_domain(Engine& engine);
TextResult num_domain(Engine& engine);
TextResult str_domain(Engine& engine);
TextResult system_domain(Engine& engine);
TextResult vop_domain(Engine& engine);
TextResult app_command(Engine& engine);
TextResult window_domain(Engine& engine);
TextResult keyboard_domain(Engine& engine);
TextResult inet_domain(Engine& engine);
TextResult ftp_domain(Engine& engine);
TextResult udp_domain(Engine& engine);
TextResult screen_domain(Engine& engine);
TextResult mouse_domain(Engine& engine);
TextResult extern_domain(Engine& engine);
TextResult draw_domain(Engine& engine);
TextResult anim_domain(Engine& engine);
TextResult menu_domain(Engine& engine);
TextResult shortcut_domain(Engine& engine);
TextResult disk_domain(Engine& engine);
TextResult rs232_domain(Engine& engine);
TextResult robot_domain(Engine& engine);
TextResult sound_domain(Engine& engine);
TextResult sci_domain(Engine& engine);
TextResult browser_domain(Engine& engine);
TextResult inputbox_domain(Engine& engine);
TextResult treeview_domain(Engine& engine);

// The second keyword words the domains with a closed word table take, in table order: the compiler's
// word lists are tested against them, so the two cannot drift apart.
std::vector<std::string_view> app_words();
std::vector<std::string_view> num_words();
std::vector<std::string_view> str_words();
std::vector<std::string_view> system_words();
std::vector<std::string_view> var_words();
std::vector<std::string_view> rs232_words();
std::vector<std::string_view> vop_words();
std::vector<std::string_view> screen_words();
std::vector<std::string_view> extern_words();

} // namespace rova
