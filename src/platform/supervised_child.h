// A child that lives no longer than its parent: the author's tool runs the engine this way, so the
// engine never outlives `vop run` and a stop signal sent to `vop run` reaches the engine.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"

namespace rova::platform {

struct ChildEnd {
    bool started = false; // false: a stop signal came first, the child was never started
    int exit_code = 0;    // when it exited
    int signal = 0;       // the signal that ended it, or (not started) the stop signal that came first
};

// Runs the program (the argument vector includes argument 0) and waits for its end. The child is sent
// SIGTERM when this process ends, however it ends; SIGTERM, SIGINT and SIGHUP sent to this process are
// passed on to it. The stop signals must be blocked (block_stop_signals) beforehand, so that one that
// came earlier keeps the child from starting. The child starts with an empty signal mask and no
// descriptor of this process but the standard three. An error when it cannot be started.
Result<ChildEnd> run_supervised(const std::string& program, const std::vector<std::string>& arguments);

} // namespace rova::platform
