// The engine version scripts and boxes show; both programs print it beside the project's version.
#pragma once

namespace rova {

inline constexpr const char* kEngineVersion = "304";

} // namespace rova
