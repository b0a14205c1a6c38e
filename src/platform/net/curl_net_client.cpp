// The network engine on libcurl's multi interface. curl names the sockets and the time it wants watched; the
// IoWatch serves them and hands readiness back through curl_multi_socket_action.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <vector>

#include "platform/byte_ring.h"
#include "platform/net_client.h"

namespace rova::platform {

namespace {

// Staged body bytes a transfer holds before it pauses: many of the script's largest reads, so that the
// peer keeps sending while the script works through them.
constexpr std::size_t kStagingBytes = 4 << 20;
// curl's receive buffer: each turn of the loop takes what the socket holds, up to this, in one call
// (curl's default of 16 KiB costs a turn of the loop per 16 KiB).
constexpr long kReceiveBlock = 256 << 10;
// The limit given to CURLOPT_MAXREDIRS when a GET or HEAD follows redirects; curl fails the
// transfer once more redirects than this come.
constexpr long kMostRedirects = 20;

// Compares two names ignoring the case of ASCII letters only; other bytes must match exactly. E.g.
// "Content-Type" and "content-type" are equal, and names of different lengths never are.
bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// Strips spaces and tabs from the front, and also CR and LF from the back, because the header
// lines curl hands over end in CR LF; e.g. " text/html\r\n" gives "text/html".
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// The statuses header_line treats as a redirect that another response will follow, when following
// is on and a Location header came.
bool is_followed_redirect(int code) {
    return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

} // namespace

// Declared ahead so that Impl can hold pointers to transfers.
class CurlTransfer;

// State shared by the engine and all of its transfers: the multi handle, the watch serving curl's
// sockets and timer, and the set of transfers still alive.
struct NetClient::Impl {
    CURLM* multi = nullptr;
    std::unique_ptr<IoWatch> watch;
    // A transfer enters in set_up once its handle is in the multi, and its destructor takes it
    // out; collect_finished dereferences no pointer that is not in here.
    std::set<CurlTransfer*> live;
    // now_ms counts from the moment this state was made, so activity times are small numbers on
    // the engine's own clock.
    std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();

    std::int64_t now_ms() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - epoch)
            .count();
    }
    void on_socket(int fd, int ready);
    void on_timeout();
    void collect_finished();
};

// One easy handle and what its callbacks collected. While the multi loop runs, the callbacks fill
// the header fields and the staging ring. The owner reads those fields and drains the ring with
// take(), which resumes a transfer that a full ring paused.
class CurlTransfer final : public Transfer {
  public:
    CurlTransfer(NetClient::Impl& client, std::function<void(Transfer&)> finished)
        : m_client(client), m_finished(std::move(finished)) {
        m_last_activity = client.now_ms();
    }

    // Leaving live first keeps collect_finished from reporting this transfer. The handle leaves
    // the multi only if it is still added, because mark_finished may already have taken it out.
    ~CurlTransfer() override {
        m_client.live.erase(this);
        if (m_easy != nullptr) {
            if (m_added) curl_multi_remove_handle(m_client.multi, m_easy);
            curl_easy_cleanup(m_easy);
        }
        curl_slist_free_all(m_headers);
        if (m_upload != nullptr) std::fclose(m_upload);
    }

    bool set_up(const TransferRequest& request);

    bool headers_done() const override { return m_headers_done; }
    bool finished() const override { return m_finished_flag; }
    // A transfer still running never counts as failed, whatever m_result holds.
    bool failed() const override { return m_finished_flag && m_result != CURLE_OK; }
    // Prefers the detailed message curl wrote into the error buffer; when that buffer is empty,
    // gives the generic text for the result code.
    std::string failure_text() const override {
        return m_error[0] != '\0' ? std::string(m_error) : std::string(curl_easy_strerror(m_result));
    }
    int status_code() const override { return m_status; }
    const std::string& status_text() const override { return m_reason; }
    const std::string& raw_headers() const override { return m_raw_headers; }
    std::optional<std::string> header(std::string_view name) const override;
    std::size_t staged() const override { return m_staging.size(); }
    std::size_t take(char* out, std::size_t count) override;
    std::int64_t last_activity_ms() const override { return m_last_activity; }
    std::int64_t bytes_sent() const override { return m_bytes_sent; }

    // Takes the handle out of the multi at once, so no further callback fires for this transfer.
    // m_added keeps it from being removed twice, here and in the destructor.
    void mark_finished(CURLcode result) {
        m_finished_flag = true;
        m_result = result;
        if (m_added) {
            curl_multi_remove_handle(m_client.multi, m_easy);
            m_added = false;
        }
    }
    // Kept apart from mark_finished so that collect_finished can finish every done transfer before
    // any handler runs.
    void report_finished() {
        if (m_finished) m_finished(*this);
    }

  private:
    static size_t on_header(char* data, size_t size, size_t count, void* self);
    static size_t on_write(char* data, size_t size, size_t count, void* self);
    static size_t on_read(char* data, size_t size, size_t count, void* self);
    static int on_seek(void* self, curl_off_t offset, int origin);
    static int on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t upload_now);
    void header_line(std::string_view line);

    NetClient::Impl& m_client;
    std::function<void(Transfer&)> m_finished;
    CURL* m_easy = nullptr;
    curl_slist* m_headers = nullptr;
    // The local file an Upload reads from; set_up opens it and the destructor closes it.
    std::FILE* m_upload = nullptr;
    // True only while the easy handle is in the multi.
    bool m_added = false;
    // Header lines are parsed only for http and https URLs; an FTP transfer leaves the status, the
    // reason and the raw headers empty.
    bool m_is_http = false;
    // Set only when curl itself follows redirects; header_line then waits past the header blocks
    // of the redirects.
    bool m_follow = false;
    bool m_headers_done = false;
    bool m_finished_flag = false;
    // Set when on_write refused a block with CURL_WRITEFUNC_PAUSE; take() clears it when it
    // resumes the transfer.
    bool m_paused = false;
    CURLcode m_result = CURLE_OK;
    // curl writes its detailed error text here while the handle lives; the buffer is a member, so
    // it lasts as long as the handle.
    char m_error[CURL_ERROR_SIZE] = {};
    int m_status = 0;
    std::string m_reason;
    std::string m_raw_headers;
    ByteRing m_staging;
    std::int64_t m_last_activity = 0;
    std::int64_t m_bytes_sent = 0;
};

// Configures the easy handle from the request and adds it to the multi. It fails only on the URL,
// the protocol limits, a missing upload file or the add; the results of the other options are not
// checked. On failure start drops the transfer, and the destructor frees whatever was made.
bool CurlTransfer::set_up(const TransferRequest& request) {
    m_easy = curl_easy_init();
    if (m_easy == nullptr) return false;
    // Decided once from the URL as given, before any redirect.
    m_is_http = request.url.compare(0, 5, "http:") == 0 || request.url.compare(0, 6, "https:") == 0;
    CURL* e = m_easy;
    bool ok = curl_easy_setopt(e, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
    // No other scheme, ever: a file: URL or a redirect to one never reads a local file.
    ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https,ftp") == CURLE_OK;
    // A redirect may move only between http and https, never to ftp.
    ok = ok && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    if (!ok) return false;
    // collect_finished reads this back through CURLINFO_PRIVATE to find the transfer behind a
    // finished handle.
    curl_easy_setopt(e, CURLOPT_PRIVATE, this);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_error);
    // Keeps curl from installing or raising signals, which would reach the engine's whole thread.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, kReceiveBlock);
    // curl reads 0 as its own default limit, so values below 1 become 1 ms; e.g. a request with 0
    // gets 1.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, request.connect_limit_ms));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CurlTransfer::on_header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransfer::on_write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::on_progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    // The progress callback runs only with NOPROGRESS off, and bytes_sent depends on it.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    if (request.user) {
        curl_easy_setopt(e, CURLOPT_USERNAME, request.user->c_str());
        curl_easy_setopt(e, CURLOPT_PASSWORD, request.password.c_str());
    }
    if (!request.referrer.empty()) curl_easy_setopt(e, CURLOPT_REFERER, request.referrer.c_str());
    if (!request.user_agent.empty()) curl_easy_setopt(e, CURLOPT_USERAGENT, request.user_agent.c_str());
    if (request.ascii) curl_easy_setopt(e, CURLOPT_TRANSFERTEXT, 1L);
    if (request.url.compare(0, 4, "ftp:") == 0) {
        // Each FTP operation logs in on a control connection of its own and closes it: a connection
        // left over from an operation that ended half-way never carries the next one.
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    }

    switch (request.kind) {
    case TransferKind::ConnectOnly:
        curl_easy_setopt(e, CURLOPT_CONNECT_ONLY, 1L);
        break;
    case TransferKind::NoBody:
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        break;
    case TransferKind::Upload: {
        m_upload = std::fopen(request.upload_file.c_str(), "rb");
        if (m_upload == nullptr) return false;
        curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(e, CURLOPT_READFUNCTION, &CurlTransfer::on_read);
        curl_easy_setopt(e, CURLOPT_READDATA, this);
        curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, &CurlTransfer::on_seek);
        curl_easy_setopt(e, CURLOPT_SEEKDATA, this);
        // With the size known, curl can tell the server how much is coming. When the seek fails,
        // no size is set and curl sends until on_read returns 0.
        if (std::fseek(m_upload, 0, SEEK_END) == 0) {
            const long size = std::ftell(m_upload);
            if (size >= 0) curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
            // on_read reads from the current position, so the file must be back at byte 0.
            std::rewind(m_upload);
        }
        // The default of -1 sets nothing, so the upload starts at byte 0.
        if (request.resume_from >= 0)
            curl_easy_setopt(e, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(request.resume_from));
        break;
    }
    case TransferKind::Fetch: {
        const std::string& verb = request.verb;
        const bool plain_get = verb.empty() || verb == "GET";
        const bool head = verb == "HEAD";
        // Only header names are compared, trimmed and in any case, so that a script's own
        // Content-Type or Expect line replaces the empty ones added below.
        bool has_content_type = false, has_expect = false;
        for (const std::string& line : request.headers) {
            // A line without a colon counts as all name.
            const std::string_view name = std::string_view(line).substr(0, line.find(':'));
            has_content_type = has_content_type || same_letters(trimmed(name), "content-type");
            has_expect = has_expect || same_letters(trimmed(name), "expect");
        }
        if (head) curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        if (request.body) {
            // The size must be set before COPYPOSTFIELDS, so that curl copies exactly that many
            // bytes, zero bytes included, instead of measuring a C string; the copy leaves the
            // request free to go away.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body->data());
            // The body goes as the script wrote it: no form type and no 100-continue wait of curl's.
            if (!has_content_type) m_headers = curl_slist_append(m_headers, "Content-Type:");
            if (!has_expect) m_headers = curl_slist_append(m_headers, "Expect:");
        }
        // A body makes curl send a POST, so any other verb is named with CUSTOMREQUEST. E.g. PUT
        // with a body sends "PUT", and GET with a body sends "GET". DELETE without a body sends
        // "DELETE". A plain GET without a body and a POST need nothing, and HEAD is covered by
        // NOBODY.
        if (!head && (!plain_get || request.body) && verb != "POST")
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, plain_get ? "GET" : verb.c_str());
        // The script's lines come after the empty overrides. curl uses the list in place, so
        // m_headers lives until the destructor.
        for (const std::string& line : request.headers)
            m_headers = curl_slist_append(m_headers, line.c_str());
        if (m_headers != nullptr) curl_easy_setopt(e, CURLOPT_HTTPHEADER, m_headers);
        // Only GET and HEAD follow redirects; any other verb gets the redirect response itself.
        if (request.follow_redirects && (plain_get || head)) {
            m_follow = true;
            curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
            curl_easy_setopt(e, CURLOPT_MAXREDIRS, kMostRedirects);
        }
        break;
    }
    }
    // The transfer joins live only after the add succeeds. If the add fails, m_added stays false
    // and the destructor does not remove the handle.
    if (curl_multi_add_handle(m_client.multi, e) != CURLM_OK) return false;
    m_added = true;
    m_client.live.insert(this);
    return true;
}

// Walks the kept block line by line, skipping the status line and any line without a colon, and
// returns the first matching value trimmed. E.g. "Content-Length: 42\r\n" asked as
// "content-length" gives "42". header_line clears the block at each status line, so only the last
// response is searched.
std::optional<std::string> CurlTransfer::header(std::string_view name) const {
    std::string_view block = m_raw_headers;
    bool first = true;
    while (!block.empty()) {
        const auto end = block.find('\n');
        std::string_view line = block.substr(0, end);
        // A last line without a newline is still examined.
        block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
        if (first) { // the status line
            first = false;
            continue;
        }
        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        if (same_letters(trimmed(line.substr(0, colon)), name))
            return std::string(trimmed(line.substr(colon + 1)));
    }
    return std::nullopt;
}

// Resumes only when the staged bytes fall below half the limit, 2 MiB, so that small takes do not
// switch between pause and resume. E.g. 3 MiB staged minus 512 KiB stays paused, and a second 512
// KiB reaches exactly 2 MiB, still paused. The next take resumes.
std::size_t CurlTransfer::take(char* out, std::size_t count) {
    const std::size_t n = m_staging.take(out, count);
    // A finished transfer's handle is out of the multi, so it is never resumed.
    if (m_paused && !m_finished_flag && staged() < kStagingBytes / 2) {
        m_paused = false;
        curl_easy_pause(m_easy, CURLPAUSE_CONT); // may hand over the held bytes at once
    }
    return n;
}

// curl calls this once per header line, CR LF included; each status line starts a new block, and
// other lines are appended to it.
void CurlTransfer::header_line(std::string_view line) {
    if (!m_is_http) return;
    if (line.compare(0, 5, "HTTP/") == 0) {
        // A new response begins (after a 1xx or a redirect): only the last one counts.
        m_raw_headers.assign(line);
        m_headers_done = false;
        const auto space = line.find(' ');
        std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        // Reads at most three digits after the first space. E.g. "HTTP/1.1 404 Not Found\r\n"
        // gives 404 and "Not Found", and "HTTP/2 200\r\n" gives 200 and an empty reason.
        m_status = 0;
        std::size_t digits = 0;
        while (digits < rest.size() && digits < 3 && rest[digits] >= '0' && rest[digits] <= '9') {
            m_status = m_status * 10 + (rest[digits] - '0');
            ++digits;
        }
        m_reason.assign(trimmed(rest.substr(digits)));
        return;
    }
    m_raw_headers.append(line);
    // An empty line ends a block, and the block counts as final unless another response follows.
    // E.g. 100 Continue is followed by more; so is a 302 with a Location when following is on. A
    // 302 with following off is final.
    if (trimmed(line).empty()) {
        const bool more = m_status / 100 == 1 ||
                          (m_follow && is_followed_redirect(m_status) && header("Location").has_value());
        if (!more) m_headers_done = true;
    }
}

// Returning the whole length accepts the line; any other count makes curl fail the transfer.
size_t CurlTransfer::on_header(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    transfer->m_last_activity = transfer->m_client.now_ms();
    transfer->header_line(std::string_view(data, size * count));
    return size * count;
}

// A block that would pass 4 MiB is refused only while bytes are staged; an empty ring takes a
// block of any size, so an oversized block cannot hold the transfer paused for good. E.g. 3.9 MiB
// staged and 256 KiB offered pauses, and 0 staged with 5 MiB offered is taken.
size_t CurlTransfer::on_write(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const std::size_t n = size * count;
    ByteRing& staging = transfer->m_staging;
    if (staging.size() + n > kStagingBytes && staging.size() != 0) {
        // Full: curl keeps these bytes and hands them over again once take() resumes the transfer.
        transfer->m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    if (!staging.put(data, n)) return 0; // no memory: the transfer fails, nothing half-added
    transfer->m_headers_done = true;     // body bytes come after the final header block
    transfer->m_last_activity = transfer->m_client.now_ms();
    return n;
}

// A short count without an error is the end of the file, and 0 ends the upload; a read error
// aborts the transfer.
size_t CurlTransfer::on_read(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    const size_t n = std::fread(data, 1, size * count, transfer->m_upload);
    if (n == 0 && std::ferror(transfer->m_upload)) return CURL_READFUNC_ABORT;
    return n;
}

// curl asks for a seek when it must send from a given point, as for a resume. A failed fseeko
// answers CANTSEEK rather than failing outright.
int CurlTransfer::on_seek(void* self, curl_off_t offset, int origin) {
    auto* transfer = static_cast<CurlTransfer*>(self);
    return fseeko(transfer->m_upload, static_cast<off_t>(offset), origin) == 0 ? CURL_SEEKFUNC_OK
                                                                               : CURL_SEEKFUNC_CANTSEEK;
}

// Keeps only the upload count; returning 0 lets the transfer go on.
int CurlTransfer::on_progress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t upload_now) {
    static_cast<CurlTransfer*>(self)->m_bytes_sent = static_cast<std::int64_t>(upload_now);
    return 0;
}

// Turns the watch's readiness bits into curl's, lets curl work on that socket, then reports the
// transfers that finished.
void NetClient::Impl::on_socket(int fd, int ready) {
    int flags = 0;
    if (ready & IoWatch::Readable) flags |= CURL_CSELECT_IN;
    if (ready & IoWatch::Writable) flags |= CURL_CSELECT_OUT;
    int running = 0;
    curl_multi_socket_action(multi, fd, flags, &running);
    collect_finished();
}

// Tells curl that the time it asked for has passed, which drives connect limits and other timed
// work even when no socket is ready.
void NetClient::Impl::on_timeout() {
    int running = 0;
    curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
    collect_finished();
}

// Works in two passes. The first marks every done transfer and removes its handle; the second runs
// the handlers, so no handler runs while curl's message queue is still being read.
void NetClient::Impl::collect_finished() {
    std::vector<CurlTransfer*> done;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        char* owner = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &owner);
        auto* transfer = reinterpret_cast<CurlTransfer*>(owner);
        // Skips a handle whose transfer is no longer in live.
        if (transfer == nullptr || live.count(transfer) == 0) continue;
        const CURLcode result = message->data.result;
        transfer->mark_finished(result); // removes the handle: `message` is gone from here on
        done.push_back(transfer);
    }
    // A report may end other transfers (a handler that starts a new upload): each is asked for anew.
    for (CurlTransfer* transfer : done) {
        if (live.count(transfer) != 0) transfer->report_finished();
    }
}

// Owns the shared state and wires curl's socket and timer callbacks to its watch; the watch then
// calls back into that state when a socket is ready or the timer fires.
class CurlNetEngine final : public NetEngine {
  public:
    explicit CurlNetEngine(std::unique_ptr<IoWatch> watch) : m_impl(std::make_unique<NetClient::Impl>()) {
        using Impl = NetClient::Impl;
        Impl& impl = *m_impl;
        impl.watch = std::move(watch);
        impl.multi = curl_multi_init();
        curl_multi_setopt(
            impl.multi, CURLMOPT_SOCKETFUNCTION,
            +[](CURL*, curl_socket_t fd, int what, void* user, void*) -> int {
                auto* self = static_cast<Impl*>(user);
                int wanted = 0;
                if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) wanted |= IoWatch::Readable;
                if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) wanted |= IoWatch::Writable;
                self->watch->watch(fd, wanted,
                                   [self](int ready_fd, int ready) { self->on_socket(ready_fd, ready); });
                return 0;
            });
        // The state sits on the heap behind m_impl, so the address curl keeps stays valid for the
        // engine's life.
        curl_multi_setopt(impl.multi, CURLMOPT_SOCKETDATA, &impl);
        curl_multi_setopt(
            impl.multi, CURLMOPT_TIMERFUNCTION, +[](CURLM*, long ms, void* user) -> int {
                auto* self = static_cast<Impl*>(user);
                // curl's -1, meaning no timer, goes to set_timer unchanged.
                self->watch->set_timer(ms, [self] { self->on_timeout(); });
                return 0;
            });
        curl_multi_setopt(impl.multi, CURLMOPT_TIMERDATA, &impl);
    }

    ~CurlNetEngine() override {
        // Transfers still held elsewhere must not touch the multi handle any more.
        for (CurlTransfer* transfer : std::vector<CurlTransfer*>(m_impl->live.begin(), m_impl->live.end()))
            transfer->mark_finished(CURLE_ABORTED_BY_CALLBACK);
        // Every live handle was removed just above, so the multi is freed with none of them in it.
        curl_multi_cleanup(m_impl->multi);
    }

    // Null when the multi could not be made or set_up failed; the half-made transfer is then
    // destroyed, freeing its handle and file.
    std::unique_ptr<Transfer> start(const TransferRequest& request,
                                    std::function<void(Transfer&)> finished) override {
        if (m_impl->multi == nullptr) return nullptr;
        auto transfer = std::make_unique<CurlTransfer>(*m_impl, std::move(finished));
        if (!transfer->set_up(request)) return nullptr;
        return transfer;
    }

    bool run_until(const std::function<bool()>& done, long limit_ms) override {
        return m_impl->watch->run_until(done, limit_ms);
    }

    std::int64_t now_ms() const override { return m_impl->now_ms(); }

  private:
    std::unique_ptr<NetClient::Impl> m_impl;
};

} // namespace rova::platform

// The module's entry point: extern "C" and default visibility let dlsym find it by the name in
// kNetEntryPoint. It takes ownership of the watch and returns an engine that the caller owns.
extern "C" __attribute__((visibility("default"))) rova::platform::NetEngine*
rova_make_net_engine(rova::platform::IoWatch* watch) {
    return new rova::platform::CurlNetEngine(std::unique_ptr<rova::platform::IoWatch>(watch));
}
