// `draw.<img>.load` and `save`: picture files. BMP and ICO are read by the engine's own decoders, JPEG
// by libjpeg-turbo; saving writes a complete file or nothing, and never waits for the file.
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/messages.h"
#include "domains/graphics/draw_words.h"
#include "picture/bmp_codec.h"
#include "picture/ico_codec.h"
#include "picture/raster_ops.h"
#include "platform/jpeg_codec.h"
#include "platform/picture_files.h"
#include "script/args.h"
#include "script/interpreter.h"

namespace rova {

namespace {

constexpr std::string_view kSaved = "success";
// The answer scripts know for a save that did not happen.
constexpr std::string_view kNotSaved = "toolarge";
constexpr int kDefaultQuality = 80;

enum class PictureKind { Bmp, Jpeg, Icon, Other };

// By the file's extension, without regard to case.
PictureKind kind_of(std::string_view file) {
    const std::size_t dot = file.rfind('.');
    const std::size_t slash = file.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return PictureKind::Other;
    std::string extension(file.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "bmp") return PictureKind::Bmp;
    if (extension == "jpg" || extension == "jpeg") return PictureKind::Jpeg;
    if (extension == "ico") return PictureKind::Icon;
    return PictureKind::Other;
}

TextResult not_loaded(Engine& engine, std::string_view file) {
    std::string message(msg::kImageNotLoaded);
    message += file;
    report_script_error(engine, message);
    return std::nullopt;
}

} // namespace

// Draws the picture file at (x, y): BMP and JPEG through the surface's copy mode, growing the surface
// to hold it (result: its width and height); an icon over the surface without growing it (result: its
// width). Other extensions draw nothing and answer 0^^0.
TextResult draw_load(Engine& engine, Surface& surface) {
    const std::string file(engine.argument(1));
    const PictureKind kind = kind_of(file);
    if (kind == PictureKind::Other) return std::string("0^^0");
    Result<std::vector<std::uint8_t>> bytes = platform::read_picture_file(file);
    if (file.empty() || bytes.is_error()) {
        std::error_code error;
        if (file.empty() || !std::filesystem::exists(file, error)) {
            std::string message(msg::kImageNotFound);
            message += file;
            report_script_error(engine, message);
            return std::nullopt;
        }
        return not_loaded(engine, file);
    }
    const std::int64_t x = int_arg(engine, 2, 0);
    const std::int64_t y = int_arg(engine, 3, 0);
    if (kind == PictureKind::Icon) {
        Result<IconPicture> icon = decode_ico(bytes.value(), int_arg(engine, 4, 32), int_arg(engine, 5, 32));
        if (icon.is_error()) return not_loaded(engine, file);
        draw_icon(surface.rows(), x, y, icon.value());
        return number_text(icon.value().pixels->width());
    }
    Result<std::unique_ptr<Surface>> picture =
        kind == PictureKind::Bmp ? decode_bmp(bytes.value()) : platform::decode_jpeg(bytes.value());
    bytes.value().clear();
    if (picture.is_error()) return not_loaded(engine, file);
    Surface& loaded = *picture.value();
    surface.grow_to(x + loaded.width(), y + loaded.height());
    surface.set_bits(24);
    copy_with_raster_op(surface.rows(), x, y, loaded.rows(), {0, 0, loaded.width(), loaded.height()},
                        surface.drawing.copy_mode, surface.drawing.brush_colour);
    return number_text(loaded.width()) + std::string(kArraySeparator) + number_text(loaded.height());
}

// BMP at the depth `format` names (1, 4, 8, 15, 16, 24 or 32; anything else 32) or JPEG at the quality
// `format` gives (80 when empty), grey when `gray` is "1". "success" once the complete file is in place;
// "toolarge" when nothing complete could be written, and for other extensions, which write nothing.
TextResult draw_save(Engine& engine, Surface& surface) {
    const std::string file(engine.argument(1));
    std::vector<std::uint8_t> bytes;
    switch (kind_of(file)) {
    case PictureKind::Bmp:
        bytes = encode_bmp(surface, int_arg(engine, 2, -1));
        break;
    case PictureKind::Jpeg: {
        int quality = int_arg(engine, 2, kDefaultQuality) & 0xFF;
        if (quality == 0) quality = 1;
        bytes = platform::encode_jpeg(surface, std::min(quality, 100),
                                      !engine.argument(3).empty() && engine.argument(3) == "1");
        break;
    }
    default:
        return std::string(kNotSaved);
    }
    if (bytes.empty() || !platform::write_picture_file(file, bytes)) return std::string(kNotSaved);
    return std::string(kSaved);
}

} // namespace rova
