// The command domains, each `TextResult handler(Engine&)` reading the current keyword and argument
// fields. The engine floor lists them in its dispatch table.
#pragma once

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

} // namespace rova
