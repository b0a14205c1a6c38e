/*
 * Loads the network module and forwards each call to the engine it makes. Without an engine, every
 * call gives a plain answer: start gives none, run_until asks `done` once, and now_ms counts from
 * the client's creation.
 */
#include "platform/net_client.h"

#include <chrono>
#include <cstdio>

#include "platform/module_files.h"

#ifndef ROVA_NET_MODULE_RELATIVE
// The module's place relative to the program's folder; a build may define another.
#define ROVA_NET_MODULE_RELATIVE "../lib/rovavudar/librova_net.so"
#endif

namespace rova::platform {

namespace {

std::int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

MakeNetEngine load_net_module() {
    std::string problem;
    auto make = reinterpret_cast<MakeNetEngine>(
        open_module_entry(module_path(ROVA_NET_MODULE_RELATIVE), kNetEntryPoint, problem));
    if (make == nullptr)
        std::fprintf(stderr, "rovavudar: the network module cannot load: %s\n", problem.c_str());
    return make;
}

} // namespace

NetClient::NetClient(std::unique_ptr<IoWatch> watch) : m_start_ms(steady_ms()) {
    // The watch goes to the engine only when the module loaded; otherwise the argument destroys it
    // when the constructor ends.
    if (MakeNetEngine make = load_net_module()) m_engine.reset(make(watch.release()));
}

NetClient::~NetClient() = default;

std::unique_ptr<Transfer> NetClient::start(const TransferRequest& request,
                                           std::function<void(Transfer&)> finished) {
    if (!m_engine) return nullptr;
    return m_engine->start(request, std::move(finished));
}

bool NetClient::run_until(const std::function<bool()>& done, long limit_ms) {
    if (!m_engine) return done();
    return m_engine->run_until(done, limit_ms);
}

std::int64_t NetClient::now_ms() const {
    return m_engine ? m_engine->now_ms() : steady_ms() - m_start_ms;
}

} // namespace rova::platform
