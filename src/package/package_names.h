// Small text rules shared by the package builder and reader.
#pragma once

#include <string>
#include <string_view>

namespace rova::package {

std::string lower_ascii(std::string_view text);

// The name a stored member gets on disk: without the "__" of a compressed member.
std::string_view disk_name_of(std::string_view stored_name);

// A name that stays inside its folder: not empty, not "." or "..", no "/", "\" or zero byte.
bool is_plain_file_name(std::string_view name);

// The working folder name: the object id with separators and control bytes replaced, "-", the token.
std::string working_folder_name(std::string_view object_id, std::string_view token);

} // namespace rova::package
