// Loads arbitrary bytes as a script image and runs its handlers for a bounded number of statements.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

#include "script/events.h"
#include "script/script_image.h"
#include "state/engine.h"

namespace {

// Stops the handler loop after a fixed number of statements, so that endless loops end.
class BoundedHost final : public rova::EngineHost {
  public:
    explicit BoundedHost(rova::Engine*& engine) : m_engine(engine) {}
    std::uint32_t tick_ms() override { return ++m_now; }
    void request_quit() override {}
    void fatal_message_box(std::string_view) override {}
    void trace_statement(int, std::string_view) override {
        if (++m_statements > 5000 && m_engine != nullptr) m_engine->events.terminating = true;
    }

  private:
    rova::Engine*& m_engine;
    std::uint32_t m_now = 0;
    int m_statements = 0;
};

} // namespace

// Scripts reach the settings store, folders and files: keep everything they may touch in a scratch
// folder of the run's own.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/rova-interpreter-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return 0;
    setenv("HOME", pattern, 1);
    setenv("XDG_CONFIG_HOME", pattern, 1);
    setenv("XDG_RUNTIME_DIR", pattern, 1);
    setenv("TMPDIR", pattern, 1);
    setenv("PATH", pattern, 1); // no program can be found by name
    return chdir(pattern);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    rova::Engine* current = nullptr;
    BoundedHost host(current);
    rova::Engine engine(&host);
    current = &engine;
    engine.tracing = true; // the trace hook counts statements
    auto image = rova::ScriptImage::from_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (image.is_error()) return 0;
    engine.image = image.release_value();
    for (const auto& entry :
         std::vector<rova::EventEntry>(engine.image.events().begin(), engine.image.events().end()))
        rova::raise_event(engine, entry.name, rova::RunMode::Now, 0, rova::Scope::Global);
    for (int i = 0; i < 50; ++i)
        rova::run_due_events(engine);
    return 0;
}
