// The command domains and control words the dispatcher knows, each `TextResult handler(Engine&)`.
#pragma once

#include "core/engine.h"
#include "core/text.h"

namespace rova {

using DomainHandler = TextResult (*)(Engine&);

struct DomainEntry {
    std::string_view keyword;
    DomainHandler handler;
};

TextResult s_command(Engine& engine);
TextResult choose_command(Engine& engine); // `?`
TextResult for_command(Engine& engine);
TextResult if_command(Engine& engine);
TextResult doevent_command(Engine& engine);
TextResult event_command(Engine& engine);
TextResult function_command(Engine& engine);
TextResult return_command(Engine& engine);
TextResult while_command(Engine& engine);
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

// The dispatch table in its documented order: the first equal keyword decides.
std::span<const DomainEntry> domain_table();

} // namespace rova
