// `vop run --watch`: runs the object, and when a file it is built from changes, ends the running
// engine, rebuilds the package and starts it again. The folder is compared every half second by the
// files' times and sizes; in between, the tool sleeps until a signal comes, so the end of the engine
// and Ctrl-C wake it at once.
#include <cstdio>
#include <map>
#include <string>
#include <system_error>

#include "app/vop_commands.h"
#include "app/vop_run.h"
#include "platform/watched_child.h"

namespace rova::vop {

namespace {

namespace fs = std::filesystem;

constexpr long kPollMilliseconds = 500;
constexpr int kStopGraceSeconds = 5;

struct FileStamp {
    fs::file_time_type written;
    std::uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;
};
using Snapshot = std::map<std::string, FileStamp>;

// The files the package is built from: every file of an object folder, or the one source file.
Snapshot snapshot(const RunRequest& request) {
    Snapshot files;
    std::error_code error;
    auto stamp = [&files, &error](const fs::path& path) {
        FileStamp entry{fs::last_write_time(path, error), fs::file_size(path, error)};
        if (!error) files.emplace(path.string(), entry);
    };
    if (request.kind == TargetKind::Source) {
        stamp(request.target);
        return files;
    }
    for (const auto& entry : fs::directory_iterator(request.target, error))
        if (entry.is_regular_file(error)) stamp(entry.path());
    return files;
}

} // namespace

int watch_and_run(const RunRequest& request, const fs::path& temporary) {
    platform::SignalWait waiting;
    const std::string watched = request.target.string();
    std::fprintf(stderr, "vop: watching %s (Ctrl-C ends)\n", watched.c_str());

    int ending_signal = 0;
    {
        platform::WatchedChild engine;
        Snapshot seen = snapshot(request);
        const std::string program = engine_program().string();
        auto build_and_start = [&] {
            const auto package = build_run_package(request, temporary);
            if (!package) {
                std::fprintf(stderr, "vop: waiting for a change to %s\n", watched.c_str());
                return;
            }
            std::vector<std::string> arguments{program};
            const std::vector<std::string> words = engine_words(request, *package);
            arguments.insert(arguments.end(), words.begin(), words.end());
            if (!engine.start(program, arguments)) fail("run: cannot start '" + program + "'");
        };
        build_and_start();
        while (ending_signal == 0) {
            ending_signal = waiting.wait(kPollMilliseconds);
            if (ending_signal != 0) break;
            if (const int status = engine.ended(); status >= 0)
                std::fprintf(stderr, "vop: the object ended (status %d); waiting for a change to %s\n",
                             status, watched.c_str());
            Snapshot now = snapshot(request);
            if (now == seen) continue;
            // Editors write a file in steps: start from what stays still for one more interval.
            ending_signal = waiting.wait(kPollMilliseconds);
            if (ending_signal != 0) break;
            seen = snapshot(request);
            std::fprintf(stderr, "vop: %s changed: restarting\n", watched.c_str());
            engine.stop(waiting, kStopGraceSeconds);
            build_and_start();
        }
        engine.stop(waiting, kStopGraceSeconds);
    }
    return 128 + ending_signal;
}

} // namespace rova::vop
