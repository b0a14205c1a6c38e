/*
 * Builds a working folder's script image and its line map together. The main image is read first;
 * then each library that is present is appended to that file on disk and gets its own part in the
 * map. A part takes its names from its map file only when that file parses and has exactly as many
 * lines as the part stores. Otherwise the part carries its own file name and no line names.
 */
#include "engine/image_parts.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include "base/line_map_format.h"
#include "script/script_image.h"

namespace rova {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMainImage = "identity.zexe";
constexpr std::string_view kLibraries[] = {"_identity.lib", "_identity2.lib"};

std::optional<std::string> read_bytes(const fs::path& path) {
    std::error_code error;
    // A missing or non-regular file gives none, so absent libraries are skipped.
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
}

// One part of the image: its lines named by its map when the map fits these bytes.
void add_part(LineMap& map, const fs::path& folder, std::string_view name, std::string_view bytes) {
    const int lines = ScriptImage::count_stored_lines(bytes);
    fs::path map_file = folder / name;
    map_file += std::string(line_map::kFileSuffix);
    if (auto text = read_bytes(map_file)) {
        auto data = line_map::parse(*text);
        // For example, a map of 40 lines for a part that stores 41 is discarded.
        if (data && data->lines.size() == static_cast<std::size_t>(lines)) {
            map.add_part(std::move(data->source), lines, std::move(data->lines));
            return;
        }
    }
    map.add_part(std::string(name), lines, {});
}

} // namespace

LineMap merge_image_parts(const fs::path& folder) {
    LineMap map;
    const fs::path image = folder / kMainImage;
    auto main = read_bytes(image);
    // Without a main image the map stays empty and no library is appended.
    if (!main) return map;
    add_part(map, folder, kMainImage, *main);
    for (std::string_view library : kLibraries) {
        auto bytes = read_bytes(folder / library);
        if (!bytes) continue;
        // The main image keeps its lines first.
        std::ofstream out(image, std::ios::binary | std::ios::app);
        out << *bytes;
        add_part(map, folder, library, *bytes);
    }
    return map;
}

} // namespace rova
