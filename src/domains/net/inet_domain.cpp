// The `inet` domain: the machine's network state and one internet session with one connection, one
// request at a time and the buffer its replies are read into. Reply bytes are data: they reach the
// script only as text results, never as part of a statement.
#include <algorithm>

#include "domains/domain_handlers.h"
#include "domains/net/net_loop.h"
#include "platform/network_state.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "services/script_path.h"

namespace rova {

namespace {

TextResult is_global_offline(Engine& engine);
TextResult set_global_offline(Engine& engine);
TextResult is_connected(Engine& engine);
TextResult check_connection(Engine& engine);
TextResult is_lan_alive(Engine& engine);
TextResult is_internet_alive(Engine& engine);
TextResult is_destination_reachable(Engine& engine);
TextResult open_session(Engine& engine);
TextResult close_session(Engine& engine);
TextResult connect(Engine& engine);
TextResult request(Engine& engine);
TextResult query_info(Engine& engine);
TextResult query_data_available(Engine& engine);
TextResult read(Engine& engine);
TextResult data(Engine& engine);

constexpr EngineWord kWords[] = {
    {"isglobaloffline", is_global_offline},
    {"setglobaloffline", set_global_offline},
    {"isconnected", is_connected},
    {"checkconnection", check_connection},
    {"islanalive", is_lan_alive},
    {"isinternetalive", is_internet_alive},
    {"isdestinationreachable", is_destination_reachable},
    {"open", open_session},
    {"close", close_session},
    {"connect", connect},
    {"request", request},
    {"queryinfo", query_info},
    {"querydataavailable", query_data_available},
    {"read", read},
    {"data", data},
};

// The transfer area of one read: a larger count reads this many bytes.
constexpr std::int32_t kTransferArea = 65000;
constexpr std::int32_t kDefaultReadCount = 40;
constexpr std::int32_t kDefaultConnectLimitMs = 5000;
// How long the reachability probes may try to connect.
constexpr long kProbeLimitMs = 5000;

// Connect only, with the limit: true when the connection (and an FTP login) was made in time. Nothing
// is left running either way.
bool connects(Engine& engine, platform::TransferRequest probe, long limit_ms) {
    probe.kind = platform::TransferKind::ConnectOnly;
    probe.connect_limit_ms = limit_ms;
    auto attempt = net::client(engine).start(probe);
    if (!attempt) return false;
    return net::wait_at_most(engine, *attempt, limit_ms) && !attempt->failed();
}

TextResult is_global_offline(Engine& engine) {
    return truth(engine.net.inet.offline);
}

TextResult set_global_offline(Engine& engine) {
    engine.net.inet.offline = truth_arg(engine, 1);
    return std::nullopt;
}

TextResult is_connected(Engine& engine) {
    return truth(!engine.net.inet.offline &&
                 (platform::lan_interface_up() || platform::default_route_present()));
}

TextResult is_lan_alive(Engine&) {
    return truth(platform::lan_interface_up());
}

TextResult is_internet_alive(Engine&) {
    return truth(platform::default_route_present());
}

// A URL as given, or a bare host made into one on the HTTP port.
std::string probe_url(std::string_view destination) {
    if (destination.find("://") != std::string_view::npos) return std::string(destination);
    const std::string host = net::url_host(destination);
    return host.empty() ? std::string() : "http://" + host + "/";
}

TextResult check_connection(Engine& engine) {
    const std::string url = probe_url(engine.argument(1));
    if (engine.net.inet.offline || url.empty()) return truth(false);
    platform::TransferRequest probe;
    probe.url = url;
    return truth(connects(engine, probe, std::min(kProbeLimitMs, engine.net.stall_limit_ms)));
}

TextResult is_destination_reachable(Engine& engine) {
    const std::string url = probe_url(engine.argument(1));
    if (url.empty()) return truth(false);
    platform::TransferRequest probe;
    probe.url = url;
    return truth(connects(engine, probe, std::min(kProbeLimitMs, engine.net.stall_limit_ms)));
}

TextResult open_session(Engine& engine) {
    InetState& inet = engine.net.inet;
    inet.connection.reset();
    inet.request.reset();
    inet.session = true;
    inet.agent = net::fits_one_line(engine.argument(1)) ? std::string(engine.argument(1)) : std::string();
    return truth(true);
}

TextResult close_session(Engine& engine) {
    InetState& inet = engine.net.inet;
    inet.request.reset();
    inet.connection.reset();
    inet.data.reset();
    inet.session = false;
    return std::nullopt;
}

// Steps:
// 1. Any connection and request there were are closed.
// 2. A connection (and for FTP the login) is tried within the time limit; at the limit the attempt is
//    dropped, so nothing keeps running and the statement returns at once.
TextResult connect(Engine& engine) {
    InetState& inet = engine.net.inet;
    if (!inet.session) return unknown_command(engine);
    inet.request.reset();
    inet.connection.reset();
    InetConnection made;
    const std::string_view kind = engine.keyword(3);
    made.scheme = kind == "https" ? "https" : kind == "ftp" ? "ftp" : "http";
    made.port = kind == "https" ? 443 : kind == "ftp" ? 21 : 80;
    made.host = net::url_host(engine.argument(1));
    if (!engine.argument(3).empty()) {
        made.user = std::string(engine.argument(3));
        made.password = std::string(engine.argument(4));
    }
    std::int32_t limit = int_arg(engine, 5, kDefaultConnectLimitMs);
    if (limit < 0) limit = kDefaultConnectLimitMs;
    if (inet.offline || made.host.empty() || !net::fits_one_line(engine.argument(3)) ||
        !net::fits_one_line(engine.argument(4)))
        return truth(false);
    platform::TransferRequest probe;
    probe.url = made.scheme + "://" + made.host + ":" + std::to_string(made.port) + "/";
    probe.user = made.user;
    probe.password = made.password;
    if (!connects(engine, probe, limit)) return truth(false);
    inet.connection = std::move(made);
    return truth(true);
}

// The request's verb is one token: a verb with blanks or line breaks would write more than a verb.
bool is_token(std::string_view verb) {
    constexpr std::string_view kSigns = "!#$%&'*+-.^_`|~";
    return std::all_of(verb.begin(), verb.end(), [&](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               kSigns.find(c) != std::string_view::npos;
    });
}

// Extra header lines as the script writes them, separated by line breaks; false when one holds a byte
// no header line may hold.
bool header_lines(std::string_view text, std::vector<std::string>& lines) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        for (char c : line) {
            if (c == '\0' || c == '\r') return false;
        }
        lines.emplace_back(line);
    }
    return true;
}

// The content length of the reply as its header says it (the whole value), "0" without one.
std::string content_length(const platform::Transfer& transfer) {
    auto length = transfer.header("Content-Length");
    return length && !length->empty() ? *length : std::string("0");
}

// Starts the request and waits for the reply's header block; the request is kept when it came.
bool send_request(Engine& engine, const platform::TransferRequest& wanted) {
    InetState& inet = engine.net.inet;
    auto transfer = net::client(engine).start(wanted);
    if (!transfer) return false;
    const net::WaitEnd end = net::wait_for(engine, *transfer, [&] { return transfer->headers_done(); });
    const bool opened = end == net::WaitEnd::Ready &&
                        (transfer->headers_done() || (transfer->finished() && !transfer->failed()));
    if (!opened) return false;
    inet.request = std::move(transfer);
    return true;
}

TextResult request_url(Engine& engine) {
    InetState& inet = engine.net.inet;
    // The previous request is gone either way; its buffer stays until a new request opens.
    inet.request.reset();
    const std::string_view url = engine.argument(1);
    if (inet.offline || url.find('\0') != std::string_view::npos) return std::string("-1");
    platform::TransferRequest wanted;
    wanted.url = std::string(url);
    wanted.follow_redirects = true;
    wanted.user_agent = inet.agent;
    wanted.connect_limit_ms = engine.net.stall_limit_ms;
    if (!send_request(engine, wanted)) return std::string("-1");
    inet.data.emplace();
    return content_length(*inet.request);
}

TextResult request(Engine& engine) {
    InetState& inet = engine.net.inet;
    if (!inet.session) return std::nullopt;
    const std::string_view form = engine.keyword(3);
    if (form == "url") return request_url(engine);
    if (form == "close") {
        inet.request.reset();
        inet.data.reset();
        return std::nullopt;
    }
    if (!form.empty() && form != "https") return unknown_command(engine);
    inet.request.reset();
    inet.data.emplace();
    if (inet.offline || !inet.connection || inet.connection->scheme == "ftp") return std::string("0");
    const InetConnection& connection = *inet.connection;
    platform::TransferRequest wanted;
    // Methods are upper case on the wire; the compiler lower-cases unquoted words (`GET`).
    wanted.verb = std::string(engine.argument(1));
    for (char& c : wanted.verb) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (!is_token(wanted.verb) || !net::fits_one_line(engine.argument(3)) ||
        !header_lines(engine.argument(4), wanted.headers))
        return std::string("0");
    std::string path = net::url_path(engine.argument(2), true);
    if (path.empty() || path.front() != '/') path.insert(path.begin(), '/');
    wanted.url = std::string(form == "https" ? "https" : "http") + "://" + connection.host + ":" +
                 std::to_string(connection.port) + path;
    wanted.referrer = std::string(engine.argument(3));
    if (!engine.argument(5).empty()) wanted.body = std::string(engine.argument(5));
    wanted.user = connection.user;
    wanted.password = connection.password;
    wanted.follow_redirects = true;
    wanted.user_agent = inet.agent;
    wanted.connect_limit_ms = engine.net.stall_limit_ms;
    if (!send_request(engine, wanted)) return std::string("0");
    return content_length(*inet.request);
}

TextResult query_info(Engine& engine) {
    const auto& transfer = engine.net.inet.request;
    if (!engine.net.inet.session || !transfer) return std::nullopt;
    const std::string_view what = engine.keyword(3);
    std::optional<std::string> value;
    if (what == "lastmodified") value = transfer->header("Last-Modified");
    if (what == "type") value = transfer->header("Content-Type");
    if (what == "status" && transfer->status_code() != 0) value = transfer->status_text();
    if (what == "headers" && !transfer->raw_headers().empty()) value = transfer->raw_headers();
    return value;
}

TextResult query_data_available(Engine& engine) {
    auto& transfer = engine.net.inet.request;
    if (!engine.net.inet.session || !transfer) return std::string("0");
    if (net::wait_for(engine, *transfer, [&] { return transfer->staged() > 0; }) == net::WaitEnd::Stalled)
        transfer.reset();
    return number_text(
        transfer ? static_cast<std::int32_t>(std::min<std::size_t>(transfer->staged(), 0x7fffffff)) : 0);
}

// Steps:
// 1. The count is clamped to the transfer area; 0 reads nothing.
// 2. The loop runs until that many bytes are staged, the reply ends or no byte came for the stall
//    limit (the request is dropped then; the bytes read before stay in the buffer).
// 3. The bytes go to the buffer only when all of them fit; otherwise the read fails and both the
//    buffer and the staged bytes stay as they were.
TextResult read(Engine& engine) {
    InetState& inet = engine.net.inet;
    if (!inet.session || !inet.request) return std::nullopt;
    const std::int32_t count = std::clamp(int_arg(engine, 1, kDefaultReadCount), 0, kTransferArea);
    if (count == 0) return std::string("0");
    platform::Transfer& transfer = *inet.request;
    const auto wanted = static_cast<std::size_t>(count);
    const net::WaitEnd end = net::wait_for(engine, transfer, [&] { return transfer.staged() >= wanted; });
    const std::size_t staged = transfer.staged();
    if (end == net::WaitEnd::Stalled && staged == 0) {
        inet.request.reset();
        return std::nullopt;
    }
    if (staged == 0 && transfer.failed()) return std::nullopt;
    if (!inet.data) inet.data.emplace();
    const std::size_t n = std::min(wanted, staged);
    if (!inet.data->reserve_more(n)) return std::nullopt;
    inet.data->commit(transfer.take(inet.data->end(), n));
    return number_text(static_cast<std::int32_t>(n));
}

TextResult data(Engine& engine) {
    const std::optional<DataBuffer>& buffer = engine.net.inet.data;
    const std::string_view what = engine.keyword(3);
    if (what == "size") return number_text(buffer ? static_cast<std::int32_t>(buffer->size()) : 0);
    if (what == "get") {
        if (!buffer) return std::nullopt;
        const std::string_view bytes = buffer->view();
        return std::string(bytes.substr(0, bytes.find('\0')));
    }
    if (what == "save") {
        if (!buffer) return std::nullopt;
        const std::string path = path_from_script(engine.argument(1)).string();
        return truth(platform::replace_file_with(path, buffer->view()));
    }
    return unknown_command(engine);
}

} // namespace

TextResult inet_domain(Engine& engine) {
    const std::string_view word = engine.keyword(2);
    for (const EngineWord& entry : kWords) {
        if (entry.keyword == word) return entry.handler(engine);
    }
    return unknown_command(engine);
}

} // namespace rova
