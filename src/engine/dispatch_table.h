// The engine's dispatch table: the runtime's own words and every command domain, in documented order.
#pragma once

#include <span>

#include "script/runtime.h"

namespace rova {

std::span<const DomainEntry> domain_table();

} // namespace rova
