// Network transfers (HTTP, HTTPS, FTP) on libcurl's multi interface, driven by an IoWatch on the
// engine's own thread: nothing blocks in a system call and no thread is started. A transfer stages the
// bytes it receives in a bounded buffer and pauses while the buffer is full; taking bytes resumes it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io_watch.h"

namespace rova::platform {

enum class TransferKind {
    Fetch,       // an HTTP request or an FTP download
    ConnectOnly, // connect (and for FTP log in), then finish
    Upload,      // an FTP upload of a local file
    NoBody,      // an FTP command without data (a change of folder)
};

struct TransferRequest {
    TransferKind kind = TransferKind::Fetch;
    std::string url;
    std::string verb;                 // empty or GET: a plain GET; HEAD: no body expected; others as sent
    std::string referrer;             // empty: none
    std::string user_agent;           // empty: none
    std::vector<std::string> headers; // extra header lines, without line ends
    std::optional<std::string> body;  // sent as it is, without a Content-Type of curl's
    std::optional<std::string> user;  // with password: the login
    std::string password;
    bool follow_redirects = false; // at most 20, only to http and https
    long connect_limit_ms = 30000;
    std::string upload_file;       // Upload: the local file
    std::int64_t resume_from = -1; // Upload: the position to resume at; -1 from the start
    bool ascii = false;            // FTP: TYPE A instead of TYPE I
};

// One transfer: what its header callback kept, the staged body bytes and how it ended.
class Transfer {
  public:
    virtual ~Transfer() = default;
    // The final response's header block is complete (an FTP download: its first byte came).
    virtual bool headers_done() const = 0;
    virtual bool finished() const = 0;
    // Finished with a failure (refused, time limit, TLS, a protocol not allowed, a bad reply ...).
    virtual bool failed() const = 0;
    virtual std::string failure_text() const = 0;
    virtual int status_code() const = 0;
    // The reason phrase of the final status line ("OK").
    virtual const std::string& status_text() const = 0;
    // The final response's header lines as received, each ended by CR LF, and the empty line.
    virtual const std::string& raw_headers() const = 0;
    // The whole value of the final response's first header of that name (any case); none without one.
    virtual std::optional<std::string> header(std::string_view name) const = 0;
    // Staged body bytes not taken yet.
    virtual std::size_t staged() const = 0;
    // Moves up to `count` staged bytes to `out`, which has room for them; the bytes moved.
    virtual std::size_t take(char* out, std::size_t count) = 0;
    // Milliseconds (of the client's clock) of the last byte received, or of the start.
    virtual std::int64_t last_activity_ms() const = 0;
    virtual std::int64_t bytes_sent() const = 0;
};

// The client's work on libcurl, which lives in a module loaded at the first transfer: libcurl and the
// two dozen libraries it brings would cost every object's start-up otherwise.
class NetEngine {
  public:
    virtual ~NetEngine() = default;
    virtual std::unique_ptr<Transfer> start(const TransferRequest& request,
                                            std::function<void(Transfer&)> finished) = 0;
    virtual bool run_until(const std::function<bool()>& done, long limit_ms) = 0;
    virtual std::int64_t now_ms() const = 0;
};

// The module's one entry point; it takes the watch.
using MakeNetEngine = NetEngine* (*)(IoWatch* watch);
inline constexpr const char* kNetEntryPoint = "rova_make_net_engine";

class NetClient {
  public:
    explicit NetClient(std::unique_ptr<IoWatch> watch);
    ~NetClient();
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    // Starts a transfer; none when it could not be set up (an URL curl refuses, no memory). When it
    // finishes, `finished` runs from the loop (may be empty).
    std::unique_ptr<Transfer> start(const TransferRequest& request,
                                    std::function<void(Transfer&)> finished = {});
    // Runs the loop until `done` answers true or the limit passes; true when done.
    bool run_until(const std::function<bool()>& done, long limit_ms);
    // The client's clock, in milliseconds.
    std::int64_t now_ms() const;

    struct Impl;

  private:
    std::unique_ptr<NetEngine> m_engine; // none when the module could not load: nothing transfers
    std::int64_t m_start_ms = 0;
};

} // namespace rova::platform
