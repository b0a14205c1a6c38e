// Loads arbitrary bytes as a script image and runs its handlers for a bounded number of statements.
// Scripts can start programs and write files: run this target only inside a throwaway sandbox.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Makes the run independent of the current folder, which every input changes: corpus folders and the
// path-valued options become absolute, and crash files go to the folder the run started in (by default
// libFuzzer writes them to the current folder, which is an input's scratch folder at the time).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    std::error_code error;
    const std::filesystem::path started_in = std::filesystem::current_path(error);
    if (error) return 0;
    auto absolute = [&](std::string_view path) { return (started_in / path).string(); };
    constexpr std::string_view kPathOptions[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict="};
    // The new argv stays for the whole run; libFuzzer reads it after this returns.
    auto** rewritten = static_cast<char**>(std::calloc(static_cast<std::size_t>(*argc) + 2, sizeof(char*)));
    if (rewritten == nullptr) return 0;
    int count = 0;
    bool has_artifact_prefix = false;
    for (int i = 0; i < *argc; ++i) {
        const std::string_view arg = (*argv)[i];
        std::string changed;
        if (i > 0 && !arg.starts_with('-') && !arg.starts_with('/')) changed = absolute(arg);
        for (std::string_view option : kPathOptions) {
            if (!arg.starts_with(option)) continue;
            has_artifact_prefix = has_artifact_prefix || option == "-artifact_prefix=";
            const std::string_view value = arg.substr(option.size());
            if (!value.starts_with('/')) changed = std::string(option) + absolute(value);
        }
        rewritten[count++] = changed.empty() ? (*argv)[i] : strdup(changed.c_str());
    }
    if (!has_artifact_prefix)
        rewritten[count++] = strdup(("-artifact_prefix=" + started_in.string() + "/").c_str());
    *argc = count;
    *argv = rewritten;
    return 0;
}

namespace {

// Scripts reach the settings store, folders and files: each input runs in a scratch folder of its own
// under TMPDIR, which is the current folder and every folder variable while it runs, with no program
// to be found on PATH. Afterwards the variables and the current folder are as before and the scratch
// folder is gone, whatever the script left in it.
class InputScratch {
  public:
    InputScratch() {
        std::error_code error;
        m_previous_folder = std::filesystem::current_path(error);
        std::string pattern =
            (std::filesystem::temp_directory_path(error) / "rova-interpreter-fuzz-XXXXXX").string();
        if (error || mkdtemp(pattern.data()) == nullptr) std::abort();
        m_folder = pattern;
        for (std::size_t i = 0; i < std::size(kVariables); ++i) {
            const char* value = std::getenv(kVariables[i]);
            m_previous[i] = value ? std::optional<std::string>(value) : std::nullopt;
            setenv(kVariables[i], pattern.c_str(), 1);
        }
        if (chdir(pattern.c_str()) != 0) std::abort();
    }
    ~InputScratch() {
        for (std::size_t i = 0; i < std::size(kVariables); ++i) {
            if (m_previous[i])
                setenv(kVariables[i], m_previous[i]->c_str(), 1);
            else
                unsetenv(kVariables[i]);
        }
        std::error_code ignored;
        std::filesystem::current_path(m_previous_folder, ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }
    InputScratch(const InputScratch&) = delete;
    InputScratch& operator=(const InputScratch&) = delete;

  private:
    static constexpr const char* kVariables[] = {
        "HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CACHE_HOME", "TMPDIR", "PATH"};
    std::filesystem::path m_previous_folder;
    std::filesystem::path m_folder;
    std::optional<std::string> m_previous[std::size(kVariables)];
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputScratch scratch;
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
