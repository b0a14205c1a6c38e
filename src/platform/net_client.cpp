#include "platform/net_client.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#ifndef ROVA_NET_MODULE_RELATIVE
#define ROVA_NET_MODULE_RELATIVE "../lib/rovavudar/librova_net.so"
#endif

namespace rova::platform {

namespace {

std::int64_t steady_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The module beside the program, in the build tree and in the install tree alike. Never closed: its
// transfers and libcurl's state stay in use until the process ends.
MakeNetEngine load_net_module() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) return nullptr;
    const std::string path = (program.parent_path() / ROVA_NET_MODULE_RELATIVE).lexically_normal().string();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char* why = dlerror();
        std::fprintf(stderr, "rovavudar: the network module cannot load: %s\n",
                     why != nullptr ? why : path.c_str());
        return nullptr;
    }
    return reinterpret_cast<MakeNetEngine>(dlsym(module, kNetEntryPoint));
}

} // namespace

NetClient::NetClient(std::unique_ptr<IoWatch> watch) : m_start_ms(steady_ms()) {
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
