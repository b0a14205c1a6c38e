// The dispatch table. Order is behaviour: the first keyword equal to keyword field 1 decides. Domains
// that are not built yet are absent, so their statements take the unknown command path.
#include "core/domains.h"

namespace rova {

namespace {

TextResult http_command(Engine&) {
    return std::nullopt;
} // accepted; does nothing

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
    {"time", time_domain},
    {"num", num_domain},
    {"var", var_domain},
    {"window", window_domain},
    {"str", str_domain},
    {"keyboard", keyboard_domain},
    {"path", path_domain},
    {"http", http_command},
    {"app", app_command},
    {"system", system_domain},
    {"vop", vop_domain},
    {"reg", reg_domain},
};

} // namespace

std::span<const DomainEntry> domain_table() {
    return kDomains;
}

} // namespace rova
