/*
 * Constructs the runtime, owning a PlainHost when none is passed, and reserves buffers up front so
 * later statements and names rarely reallocate.
 */
#include "script/runtime.h"

namespace rova {

Runtime::Runtime(EngineHost* host) : m_host(host) {
    if (m_host == nullptr) {
        m_own_host = std::make_unique<PlainHost>();
        m_host = m_own_host.get();
    }
    statement.buffer.reserve(4096);
    events.current_event.reserve(limits::kEventNameBytes + 1);
    calls.current_function.reserve(limits::kFunctionNameBytes + 1);
}

} // namespace rova
