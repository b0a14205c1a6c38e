// The network state from getifaddrs and the kernel's routing tables; whole-file writes by rename.
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/network_state.h"

namespace rova::platform {

// True when any IPv4 or IPv6 address sits on an interface that is up, running and not loopback.
// Entries with no address are skipped.
bool lan_interface_up() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    // The loop stops at the first match, and the list is freed on every path once getifaddrs has
    // succeeded.
    for (ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr) continue;
        const int family = entry->ifa_addr->sa_family;
        const unsigned flags = entry->ifa_flags;
        found = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
                !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return found;
}

bool default_route_present() {
    // If the file cannot be opened, every getline fails, so the IPv4 loop does not run and the
    // IPv6 table is tried.
    std::ifstream ipv4("/proc/net/route");
    std::string line;
    std::getline(ipv4, line); // the column names
    while (std::getline(ipv4, line)) {
        std::istringstream fields(line);
        std::string interface, destination, gateway, flags, refcount, use, metric, mask;
        fields >> interface >> destination >> gateway >> flags >> refcount >> use >> metric >> mask;
        // Fields here are hexadecimal, and a default route has both destination and mask 00000000.
        if (destination == "00000000" && mask == "00000000") return true;
    }
    std::ifstream ipv6("/proc/net/ipv6_route");
    while (std::getline(ipv6, line)) {
        std::istringstream fields(line);
        std::string destination, length, source, source_length, next_hop, metric, refcount, use, flags,
            device;
        fields >> destination >> length >> source >> source_length >> next_hop >> metric >> refcount >> use >>
            flags >> device;
        // The kernel lists an unreachable ::/0 route on lo even without a default route.
        if (destination == std::string(32, '0') && length == "00" && !device.empty() && device != "lo")
            return true;
    }
    return false;
}

bool replace_file_with(const std::string& path, std::string_view bytes) {
    if (path.empty()) return false;
    // The temporary name is the path plus ".partXXXXXX", placing it in the same folder. The rename
    // then stays within one file system, and readers see either the old file or the whole new one.
    std::vector<char> temporary(path.begin(), path.end());
    const std::string suffix = ".partXXXXXX";
    temporary.insert(temporary.end(), suffix.begin(), suffix.end());
    temporary.push_back('\0');
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return false;
    // mkstemp makes the file private; the saved file gets the usual mode for new files.
    const mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, 0666 & ~mask) == 0;
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    while (ok && left > 0) {
        const ssize_t written = write(fd, next, left);
        // An interrupted write is retried, and a short write advances and loops. A write of zero
        // bytes counts as failure, so the loop cannot spin.
        if (written < 0 && errno == EINTR) continue;
        ok = written > 0;
        if (ok) {
            next += written;
            left -= static_cast<std::size_t>(written);
        }
    }
    // The descriptor is always closed, and a failed close also fails the save.
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.data(), path.c_str()) == 0;
    // On any failure the temporary file is removed and `path` is left untouched.
    if (!ok) unlink(temporary.data());
    return ok;
}

} // namespace rova::platform
