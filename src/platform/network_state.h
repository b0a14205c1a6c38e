// What the machine's network looks like, and writing received data to a file, for the `inet` commands.
#pragma once

#include <string>
#include <string_view>

namespace rova::platform {

// An interface other than the loopback is up, running and has an address.
bool lan_interface_up();
// The routing table has a default route (IPv4 or IPv6).
bool default_route_present();

// Writes every byte to a new file beside `path` and renames it over `path`: the file holds all of the
// bytes or stays as it was. False when any step failed (nothing is left behind then).
bool replace_file_with(const std::string& path, std::string_view bytes);

} // namespace rova::platform
