// Memory, names, language, error texts, libraries and priority through the C library and /proc.
#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/machine_info.h"

namespace rova {

namespace {

// The number after "Name:" in a meminfo text, in KiB.
std::optional<std::int64_t> meminfo_field(std::string_view text, std::string_view name) {
    // Scans line by line, with `at` stepping past each newline, so a last line without one is
    // still read. Example: for "MemTotal:   16303052 kB" the name and colon match and the spaces
    // are dropped. from_chars then stops at the space before "kB" and yields 16303052.
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // The colon check skips a line whose name only begins with the wanted one, such as
        // "MemFreeX:" when looking for "MemFree".
        if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ':') continue;
        line.remove_prefix(name.size() + 1);
        while (!line.empty() && line.front() == ' ')
            line.remove_prefix(1);
        std::int64_t value = 0;
        auto [stop, error] = std::from_chars(line.data(), line.data() + line.size(), value);
        // A matching line with no digits or a negative number ends the search with no value; later
        // lines are not tried.
        if (error != std::errc() || value < 0) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::int32_t clamp_kib(std::int64_t value) {
    // A value above INT32_MAX KiB (about 2 TiB) is reported as INT32_MAX instead of wrapping, and
    // a negative one as 0.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, INT32_MAX));
}

// Several codes may share one number, as "he" and "iw" do in the table below.
struct LanguageCode {
    std::string_view code;
    int id;
};

// ISO 639 codes and the primary language numbers scripts know.
constexpr LanguageCode kLanguageCodes[] = {
    {"ar", 1},  {"bg", 2},  {"ca", 3},  {"zh", 4},  {"cs", 5},  {"da", 6},  {"de", 7},  {"el", 8},
    {"en", 9},  {"es", 10}, {"fi", 11}, {"fr", 12}, {"he", 13}, {"iw", 13}, {"hu", 14}, {"is", 15},
    {"it", 16}, {"ja", 17}, {"ko", 18}, {"nl", 19}, {"no", 20}, {"nb", 20}, {"nn", 20}, {"pl", 21},
    {"pt", 22}, {"rm", 23}, {"ro", 24}, {"ru", 25}, {"hr", 26}, {"sr", 26}, {"bs", 26}, {"sk", 27},
    {"sq", 28}, {"sv", 29}, {"th", 30}, {"tr", 31}, {"ur", 32}, {"id", 33}, {"uk", 34}, {"be", 35},
    {"sl", 36}, {"et", 37}, {"lv", 38}, {"lt", 39}, {"tg", 40}, {"fa", 41}, {"vi", 42}, {"hy", 43},
    {"az", 44}, {"eu", 45}, {"mk", 47}, {"af", 54}, {"ka", 55}, {"fo", 56}, {"hi", 57}, {"mt", 58},
    {"ga", 60}, {"ms", 62}, {"kk", 63}, {"sw", 65},
};

} // namespace

MemoryStatus memory_status_from_meminfo(std::string_view text) {
    MemoryStatus status;
    auto total = meminfo_field(text, "MemTotal");
    auto available = meminfo_field(text, "MemAvailable");
    if (!available) available = meminfo_field(text, "MemFree");
    // A missing or zero total returns the default status, which also keeps the load division below
    // from dividing by zero.
    if (!total || *total == 0) return status;
    // Available memory falls back to MemFree and is capped at the total, so the load can never go
    // negative.
    std::int64_t free_kib = std::min(available.value_or(0), *total);
    status.total_kib = clamp_kib(*total);
    status.available_kib = clamp_kib(free_kib);
    // Integer division truncates. Example: total 1000 and available 250 give (1000 - 250) * 100 /
    // 1000 = 75.
    status.load_percent = static_cast<std::int32_t>((*total - free_kib) * 100 / *total);
    return status;
}

MemoryStatus read_memory_status() {
    // Any open failure returns a default status.
    int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[8192];
    std::size_t used = 0;
    // One read may return only part of the file, so reading goes on until the buffer is full, the
    // end is reached or a read fails.
    while (used < sizeof buffer) {
        ssize_t got = ::read(fd, buffer + used, sizeof buffer - used);
        if (got <= 0) break;
        used += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return memory_status_from_meminfo(std::string_view(buffer, used));
}

int language_id_from_locale(std::string_view locale) {
    // The language is the text before the first '_', '.' or '@'. Example: "de_AT.UTF-8" gives "de"
    // and so 7.
    std::string_view language = locale.substr(0, locale.find_first_of("_.@"));
    // An empty, "C" or "POSIX" locale gives 9, the same number as "en"; a code not in the table
    // gives 0.
    if (language.empty() || language == "C" || language == "POSIX") return 9;
    for (const LanguageCode& entry : kLanguageCodes)
        if (entry.code == language) return entry.id;
    return 0;
}

int user_language_id() {
    // The first of these variables that is set and non-empty decides, even when it names an
    // unknown language.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return language_id_from_locale(value);
    }
    return language_id_from_locale("");
}

std::optional<std::string> computer_name(std::size_t max_length) {
    char name[256] = {};
    // Passing one byte less than the buffer keeps its zeroed last byte as a terminator if the name
    // is cut short. An empty name counts as none.
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return std::nullopt;
    std::string text(name);
    if (text.size() > max_length) text.resize(max_length);
    return text;
}

std::optional<std::string> user_name(std::size_t max_length) {
    // sysconf gives -1 when it knows no limit, and 16384 bytes are used then; an entry too large
    // for the buffer makes the lookup fail and return no name.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // The effective user id is used, so under a set-user-id program this is the effective owner's
    // name.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_name == nullptr || found->pw_name[0] == '\0')
        return std::nullopt;
    std::string text(found->pw_name);
    if (text.size() > max_length) text.resize(max_length);
    return text;
}

int last_system_error() {
    // errno belongs to the calling thread, so this must run right after the failing call, before
    // anything else can change it.
    return errno;
}

std::string system_error_text(int code) {
    char buffer[256] = {};
    // The GNU form returns the text, which may or may not be the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    return text != nullptr ? std::string(text) : std::string();
}

bool load_shared_library(const std::string& file) {
    // Clearing errno first lets the check below tell whether the loader set it. An empty name
    // fails without calling dlopen and reports ENOENT.
    errno = 0;
    // deliberate: the handle is kept for the life of the process, as a loaded library never unloads here.
    if (!file.empty() && dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL) != nullptr) return true;
    // The loader does not always say why; a file it cannot use counts as missing.
    if (errno == 0) errno = ENOENT;
    return false;
}

void set_thread_priority(ThreadPriority priority) {
    // High maps to nice -5, Low to 19 and anything else to 0. A refused change is ignored and
    // leaves the thread as it was.
    int nice_value = priority == ThreadPriority::High ? -5 : priority == ThreadPriority::Low ? 19 : 0;
    // On Linux the nice value of a thread id applies to that thread alone.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), nice_value);
}

OsVersion os_version() {
    return {};
}

} // namespace rova

namespace rova {

std::string engine_executable_path() {
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink adds no terminator. A result that fills the whole buffer may have been cut short,
    // so it is rejected like a failure, giving an empty path.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace rova
