// The `ftp` domain: an FTP upload client. Each command queues one operation; they run one after the
// other on the engine's loop, so a script may connect, change folder and upload in three lines, and
// learns how each ended from `ftp:connect`, `ftp:success` and `ftp:failure` and from `ftp.status`.
#include "domains/domain_handlers.h"
#include "domains/net/net_loop.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "services/script_path.h"

namespace rova {

namespace {

TextResult connect(Engine& engine);
TextResult change_dir(Engine& engine);
TextResult status(Engine& engine);
TextResult bytes_sent(Engine& engine);
TextResult upload(Engine& engine);
TextResult upload_restore(Engine& engine);

constexpr EngineWord kWords[] = {
    {"connect", connect},      {"changedir", change_dir}, {"status", status},
    {"bytessent", bytes_sent}, {"upload", upload},        {"uploadrestore", upload_restore},
};

constexpr std::int32_t kDefaultPort = 21;
// How long an operation may take to connect and log in; the loop runs on meanwhile.
constexpr long kConnectLimitMs = 30000;

// The operation names the status reports, as the finished operation.
constexpr std::string_view kChangeDir = "ChangeDir";
constexpr std::string_view kUpload = "Upload";
constexpr std::string_view kUploadRestore = "UploadRestore";

void start_next(Engine& engine);

std::string server_url(const FtpState& ftp) {
    return "ftp://" + net::url_host(ftp.host) + ":" + std::to_string(ftp.port) + "/";
}

// The folder part of a URL: each folder of the path, escaped; an absolute path starts at the root.
std::string folder_url(std::string_view folder) {
    if (folder.empty()) return {};
    std::string out;
    if (folder.front() == '/') out = "%2F";
    std::size_t start = 0;
    while (start < folder.size()) {
        auto end = folder.find('/', start);
        if (end == std::string_view::npos) end = folder.size();
        if (end > start) {
            if (!out.empty() && out != "%2F") out.push_back('/');
            out += net::url_path(folder.substr(start, end - start), false);
        }
        start = end + 1;
    }
    return out.empty() ? out : out + "/";
}

std::string joined_folder(std::string_view current, std::string_view change) {
    if (!change.empty() && change.front() == '/') return std::string(change);
    if (current.empty()) return std::string(change);
    return std::string(current) + "/" + std::string(change);
}

// Reports a finished operation: the status names it (a connection leaves the status alone), then its
// event runs. Side effects: may run a handler, which may queue more operations.
void finish(Engine& engine, std::string_view operation, bool succeeded) {
    FtpState& ftp = engine.net.ftp;
    if (!operation.empty()) ftp.status = std::string(operation);
    if (operation.empty() && succeeded)
        net::raise_global(engine, "ftp:connect");
    else if (succeeded)
        net::raise_global(engine, "ftp:success");
    else
        net::raise_global(engine, "ftp:failure");
}

// Starts the first queued operation when none runs. An operation that cannot start ends at once as a
// failure.
void start_next(Engine& engine) {
    FtpState& ftp = engine.net.ftp;
    while (!ftp.transfer && !ftp.queue.empty()) {
        FtpOperation operation = std::move(ftp.queue.front());
        ftp.queue.pop_front();
        platform::TransferRequest wanted;
        wanted.user = ftp.user;
        wanted.password = ftp.password;
        wanted.connect_limit_ms = kConnectLimitMs;
        wanted.ascii = ftp.mode == 1;
        const std::string base = server_url(ftp);
        std::string next_folder = ftp.folder;
        switch (operation.kind) {
        case FtpOperation::Kind::Connect:
            wanted.kind = platform::TransferKind::ConnectOnly;
            wanted.url = base;
            break;
        case FtpOperation::Kind::ChangeDir:
            next_folder = joined_folder(ftp.folder, operation.remote);
            wanted.kind = platform::TransferKind::NoBody;
            wanted.url = base + folder_url(next_folder);
            break;
        case FtpOperation::Kind::Upload:
            wanted.kind = platform::TransferKind::Upload;
            wanted.url = base + folder_url(ftp.folder) + net::url_path(operation.remote, false);
            wanted.upload_file = operation.local;
            wanted.resume_from = operation.resume_from;
            break;
        }
        const std::string_view name = operation.kind == FtpOperation::Kind::Connect     ? std::string_view()
                                      : operation.kind == FtpOperation::Kind::ChangeDir ? kChangeDir
                                      : operation.resume_from >= 0                      ? kUploadRestore
                                                                                        : kUpload;
        const bool has_host = !net::url_host(ftp.host).empty() && net::fits_one_line(ftp.host) &&
                              !operation.remote.empty() == (operation.kind != FtpOperation::Kind::Connect);
        ftp.bytes_sent = 0;
        if (has_host) {
            const std::string operation_name(name);
            ftp.transfer = net::client(engine).start(
                wanted, [&engine, operation_name, next_folder](platform::Transfer& done) {
                    FtpState& state = engine.net.ftp;
                    const bool succeeded = !done.failed();
                    if (succeeded && operation_name == kChangeDir) state.folder = next_folder;
                    state.bytes_sent = done.bytes_sent();
                    // The finished transfer is kept until the next one ends: this runs inside its report.
                    state.done = std::move(state.transfer);
                    finish(engine, operation_name, succeeded);
                    start_next(engine);
                });
        }
        if (!ftp.transfer) finish(engine, name, false);
    }
}

void enqueue(Engine& engine, FtpOperation operation) {
    engine.net.ftp.queue.push_back(std::move(operation));
    start_next(engine);
}

TextResult connect(Engine& engine) {
    FtpState& ftp = engine.net.ftp;
    ftp.host = std::string(engine.argument(1));
    ftp.user.reset();
    if (!engine.argument(2).empty() && net::fits_one_line(engine.argument(2)) &&
        net::fits_one_line(engine.argument(3))) {
        ftp.user = std::string(engine.argument(2));
        ftp.password = std::string(engine.argument(3));
    }
    ftp.port = int_arg(engine, 4, kDefaultPort);
    if (ftp.port <= 0 || ftp.port > 65535) ftp.port = kDefaultPort;
    ftp.folder.clear();
    enqueue(engine, {FtpOperation::Kind::Connect, {}, {}, -1});
    return std::nullopt;
}

TextResult change_dir(Engine& engine) {
    enqueue(engine, {FtpOperation::Kind::ChangeDir, {}, std::string(engine.argument(1)), -1});
    return std::nullopt;
}

TextResult status(Engine& engine) {
    return engine.net.ftp.status;
}

TextResult bytes_sent(Engine& engine) {
    const FtpState& ftp = engine.net.ftp;
    const std::int64_t sent = ftp.transfer ? ftp.transfer->bytes_sent() : ftp.bytes_sent;
    return number_text(static_cast<std::int32_t>(std::min<std::int64_t>(sent, 0x7fffffff)));
}

TextResult upload(Engine& engine) {
    const std::string_view mode = engine.argument(3);
    FtpState& ftp = engine.net.ftp;
    if (mode.empty() || mode == "ascii") ftp.mode = 1;
    if (mode == "image") ftp.mode = 2;
    if (mode == "byte") ftp.mode = 3;
    enqueue(engine, {FtpOperation::Kind::Upload, path_from_script(engine.argument(1)).string(),
                     std::string(engine.argument(2)), -1});
    return std::nullopt;
}

TextResult upload_restore(Engine& engine) {
    std::int32_t position = int_arg(engine, 3, 0);
    if (position < 0) position = 0;
    enqueue(engine, {FtpOperation::Kind::Upload, path_from_script(engine.argument(1)).string(),
                     std::string(engine.argument(2)), position});
    return std::nullopt;
}

} // namespace

TextResult ftp_domain(Engine& engine) {
    const std::string_view word = engine.keyword(2);
    for (const EngineWord& entry : kWords) {
        if (entry.keyword == word) return entry.handler(engine);
    }
    return unknown_command(engine);
}

} // namespace rova
