// Test helpers for the system domains: running script source in-process, a settable clock and a
// temporary folder for the settings store and the user's folders.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "compiler/compiler.h"
#include "platform/clock.h"
#include "platform/sqlite_settings_store.h"
#include "script/events.h"
#include "script/script_image.h"
#include "state/engine.h"

namespace rova::test {

// Compiles the lines as the body of event `go`, loads the image and runs the event at once.
inline void run_source(Engine& engine, std::string_view body) {
    std::string source = "event.go\n" + std::string(body) + "\nevent.end\n";
    auto compiled = compiler::compile_source(source);
    ASSERT_TRUE(compiled.errors.empty()) << "line " << compiled.errors[0].line_number;
    compiler::complement(compiled.image);
    auto image = ScriptImage::from_text(compiled.image);
    ASSERT_FALSE(image.is_error()) << image.error().message;
    engine.image = image.release_value();
    raise_event(engine, "go", RunMode::Now, 0, Scope::Global);
}

class ManualClock final : public Clock {
  public:
    std::int64_t now = 0;
    std::int64_t ticks_per_second = 1'000'000'000;
    LocalDateTime local;
    ZoneSettings zone_settings;
    std::int64_t counter() override { return now; }
    std::int64_t frequency() override { return ticks_per_second; }
    LocalDateTime local_now() override { return local; }
    ZoneSettings zone() override { return zone_settings; }
};

// A fresh folder under the system's temporary folder, removed with the object.
class TemporaryFolder {
  public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "rova-system-XXXXXX").string();
        char* made = mkdtemp(pattern.data());
        if (made != nullptr) m_path = made;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

inline std::filesystem::path settings_database_in(const TemporaryFolder& folder) {
    return folder.path() / "config" / "rovavudar" / "settings.sqlite";
}

} // namespace rova::test
