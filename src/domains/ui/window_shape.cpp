// `window.<w>.shape`, `image` and `transparency`: a window's outline (from a picture's key colour, a
// polygon, an ellipse or a rounded rectangle), its background picture and its translucency. An outline
// is built whole before anything changes: a build that fails leaves outline, picture and window as
// they were.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "base/messages.h"
#include "domains/ui/window_words.h"
#include "picture/bmp_codec.h"
#include "picture/surface_limits.h"
#include "picture/window_outline.h"
#include "platform/jpeg_codec.h"
#include "platform/picture_files.h"
#include "script/args.h"
#include "script/interpreter.h"
#include "services/image_references.h"

namespace rova::window_words {

namespace {

TextResult shape_elliptic(Engine&, int);
TextResult shape_rect(Engine&, int);
TextResult shape_polygon(Engine&, int);
TextResult shape_load(Engine&, int);
TextResult shape_from(Engine&, int);

// `window.<w>.shape.<word>`: keyword field 4.
constexpr Word kShapeWords[] = {
    {"elliptic", shape_elliptic}, {"rect", shape_rect}, {"polygon", shape_polygon},
    {"load", shape_load},         {"from", shape_from},
};

constexpr std::int32_t kNoColour = -1;

platform::Form& form_of(Engine& engine, int window) {
    return *engine.window_table.slots[window].form;
}

std::int64_t arg64(Engine& engine, int n, std::int32_t fallback) {
    return int_arg(engine, n, fallback);
}

bool side_fits(std::int64_t side) {
    return side >= 1 && side <= kMaxOutlineCoordinate;
}

// The array's elements in pairs (x, y); an unpaired last element is ignored.
std::vector<OutlinePoint> polygon_points(Engine& engine, std::string_view name) {
    const Variable& array = engine.variables.at(engine.variables.find_or_create(name));
    const std::size_t count = array.last < 0 ? 0 : static_cast<std::size_t>(array.last) + 1;
    std::vector<OutlinePoint> points;
    points.reserve(count / 2);
    for (std::size_t i = 0; i + 1 < count; i += 2)
        points.push_back(
            {evaluate_integer(array.elements[i], 0), evaluate_integer(array.elements[i + 1], 0)});
    return points;
}

// Grows the window to the outline's size when the outline reaches past it, then sets the outline.
void apply_outline(Engine& engine, int window, const RunOutline& built, std::int64_t dx, std::int64_t dy) {
    platform::Form& form = form_of(engine, window);
    const platform::Rect now = form.frame_rect();
    const bool too_small = now.width < dx + built.width || now.height < dy + built.height;
    if (too_small && (now.width != built.width || now.height != built.height) && side_fits(built.width) &&
        side_fits(built.height))
        form.resize_to(static_cast<int>(built.width), static_cast<int>(built.height));
    form.set_outline(&built.outline);
}

// The outline of the picture's area: key colour cut away, polygon added. False when the build failed
// (nothing changed). On success the picture has grown to the area's end and is at 24 bits.
bool build_from_picture(Engine& engine, int window, Surface& picture, const RunRequest& request) {
    const PictureArea& area = request.area;
    const std::int64_t grown_w = std::max<std::int64_t>(picture.width(), area.x + area.w);
    const std::int64_t grown_h = std::max<std::int64_t>(picture.height(), area.y + area.h);
    if (!surface_size_allowed(grown_w, grown_h)) return false;
    const std::optional<RunOutline> built = build_run_outline(picture.rows(), request);
    if (!built) return false;
    if (!picture.grow_to(grown_w, grown_h) || !picture.set_bits(24)) return false;
    apply_outline(engine, window, *built, request.offset_x, request.offset_y);
    return true;
}

// `elliptic` and `rect`: the window becomes (x + w) x (y + h) at its place, the figure fills (x, y, w, h).
TextResult rounded(Engine& engine, int window, bool ellipse) {
    platform::Form& form = form_of(engine, window);
    const platform::Rect now = form.frame_rect();
    const std::int64_t x = arg64(engine, 1, 0);
    const std::int64_t y = arg64(engine, 2, 0);
    const std::int64_t w = arg64(engine, 3, now.width);
    const std::int64_t h = arg64(engine, 4, now.height);
    if (!side_fits(x + w) || !side_fits(y + h) || x < -kMaxOutlineCoordinate || y < -kMaxOutlineCoordinate ||
        w < 0 || h < 0)
        return std::nullopt;
    WindowOutline outline;
    outline.kind = ellipse ? WindowOutline::Kind::Ellipse : WindowOutline::Kind::RoundedRect;
    outline.bounds = {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
    if (!ellipse) {
        outline.corner_width =
            std::clamp(int_arg(engine, 5, 0), 0, 2 * static_cast<int>(kMaxOutlineCoordinate));
        outline.corner_height =
            std::clamp(int_arg(engine, 6, 0), 0, 2 * static_cast<int>(kMaxOutlineCoordinate));
    }
    form.resize_to(static_cast<int>(x + w), static_cast<int>(y + h));
    form.set_outline(&outline);
    ensure_window_canvas(engine, window);
    return std::nullopt;
}

TextResult shape_elliptic(Engine& engine, int window) {
    return rounded(engine, window, true);
}

TextResult shape_rect(Engine& engine, int window) {
    return rounded(engine, window, false);
}

TextResult shape_polygon(Engine& engine, int window) {
    const std::optional<RunOutline> built = build_polygon_outline(polygon_points(engine, engine.argument(1)));
    if (built) apply_outline(engine, window, *built, 0, 0);
    ensure_window_canvas(engine, window);
    return std::nullopt;
}

enum class FileKind { Bmp, Jpeg, ByContent };

// A picture file decoded into a picture of its own; none when it cannot be read or does not decode.
std::unique_ptr<Surface> decode_picture_file(const std::string& file, FileKind kind) {
    Result<std::vector<std::uint8_t>> bytes = platform::read_picture_file(file);
    if (bytes.is_error()) return nullptr;
    const std::vector<std::uint8_t>& data = bytes.value();
    const bool jpeg = kind == FileKind::Jpeg ||
                      (kind == FileKind::ByContent && data.size() >= 2 && data[0] == 0xFF && data[1] == 0xD8);
    Result<std::unique_ptr<Surface>> picture = jpeg ? platform::decode_jpeg(data) : decode_bmp(data);
    if (picture.is_error()) return nullptr;
    return std::move(picture.value());
}

// Flags of `shape.load` and `image.load` are on unless they begin with "0": a missing one is on.
bool is_zero_flag(std::string_view text) {
    return !text.empty() && text.front() == '0';
}

// Gives the window the picture as its canvas and shows it.
void take_as_canvas(Engine& engine, int window, std::unique_ptr<Surface> picture) {
    WindowRecord& record = engine.window_table.slots[window];
    record.form->show_canvas(nullptr);
    record.canvas = std::move(picture);
    record.form->show_canvas(record.canvas.get());
}

// `shape.load(file, background, resize, colour)`: a file that is missing or does not decode changes
// nothing.
TextResult shape_load(Engine& engine, int window) {
    const std::string file(engine.argument(1));
    std::error_code error;
    if (file.empty() || !std::filesystem::is_regular_file(file, error)) return std::nullopt;
    std::unique_ptr<Surface> picture = decode_picture_file(file, FileKind::ByContent);
    if (!picture) return std::nullopt;
    RunRequest request;
    request.area = {0, 0, picture->width(), picture->height()};
    request.key = int_arg(engine, 4, kNoColour);
    if (!build_from_picture(engine, window, *picture, request)) return std::nullopt;
    platform::Form& form = form_of(engine, window);
    if (!is_zero_flag(engine.argument(3))) form.resize_to(picture->width(), picture->height());
    ensure_window_canvas(engine, window);
    if (!is_zero_flag(engine.argument(2))) {
        take_as_canvas(engine, window, std::move(picture));
        repaint_from_canvas(engine, window);
    }
    form.update_canvas();
    return std::nullopt;
}

// `shape.from.<image>(sx, sy, w, h, dx, dy, colour, array)`.
TextResult shape_from(Engine& engine, int window) {
    Surface* picture = resolve_image_reference(engine, engine.keyword(5));
    if (picture == nullptr) {
        report_script_error(engine, msg::kInvalidImage);
        return std::nullopt;
    }
    RunRequest request;
    request.area = {arg64(engine, 1, 0), arg64(engine, 2, 0), arg64(engine, 3, picture->width()),
                    arg64(engine, 4, picture->height())};
    request.offset_x = arg64(engine, 5, 0);
    request.offset_y = arg64(engine, 6, 0);
    request.key = int_arg(engine, 7, kNoColour);
    if (!engine.argument(8).empty()) request.polygon = polygon_points(engine, engine.argument(8));
    build_from_picture(engine, window, *picture, request);
    ensure_window_canvas(engine, window);
    return std::nullopt;
}

// The extension of a file name in lower case, without its dot; empty when it has none.
std::string extension_of(std::string_view file) {
    const std::size_t dot = file.rfind('.');
    const std::size_t slash = file.find_last_of("/\\");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
    std::string extension(file.substr(dot + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// `image.load(file, repaint, resize)`: the picture is decoded apart and becomes the canvas only once
// it decoded; a file that does not decode leaves canvas and window as they were.
TextResult image_load(Engine& engine, int window) {
    const std::string file(engine.argument(1));
    std::error_code error;
    if (file.empty() || !std::filesystem::is_regular_file(file, error)) {
        std::string message(msg::kCannotFindFile);
        message += file;
        report_script_error(engine, message);
        return std::nullopt;
    }
    ensure_window_canvas(engine, window);
    const std::string extension = extension_of(file);
    if (extension != "bmp" && extension != "jpg") {
        report_script_error(engine, msg::kImageMustBeBmpOrJpg);
        return std::nullopt;
    }
    std::unique_ptr<Surface> picture =
        decode_picture_file(file, extension == "jpg" ? FileKind::Jpeg : FileKind::Bmp);
    if (!picture) {
        std::string message(msg::kImageNotLoaded);
        message += file;
        report_script_error(engine, message);
        return std::nullopt;
    }
    const int width = picture->width();
    const int height = picture->height();
    take_as_canvas(engine, window, std::move(picture));
    if (!is_zero_flag(engine.argument(3))) form_of(engine, window).resize_to(width, height);
    if (!is_zero_flag(engine.argument(2))) repaint_from_canvas(engine, window);
    return std::nullopt;
}

} // namespace

TextResult shape(Engine& engine, int window) {
    const std::string_view word = engine.keyword(4);
    for (const Word& entry : kShapeWords) {
        if (entry.keyword == word) return entry.handler(engine, window);
    }
    return unknown_command(engine);
}

TextResult image(Engine& engine, int window) {
    if (engine.keyword(4) == "load") return image_load(engine, window);
    return unknown_command(engine);
}

// `transparency(key, alpha, through)`: each call starts from the plain window, so calls never add up;
// neither key nor alpha gives the plain window back. Without window opacity an alpha changes nothing
// and answers "0": the window must not turn invisible.
TextResult transparency(Engine& engine, int window) {
    platform::Form& form = form_of(engine, window);
    const bool has_key = !engine.argument(1).empty();
    const bool has_alpha = !engine.argument(2).empty();
    if (!has_key && !has_alpha) {
        form.set_colour_key(std::nullopt);
        form.set_opacity(255);
        form.set_click_through(false);
        repaint_from_canvas(engine, window);
        return truth(true);
    }
    const int alpha = has_alpha ? std::clamp(int_arg(engine, 2, 0), 0, 255) : 255;
    if (!form.set_opacity(alpha)) return truth(false);
    if (has_alpha && alpha < 255 && engine.app.platform && !engine.app.platform->compositor_running() &&
        !engine.window_table.told_no_compositor) {
        engine.window_table.told_no_compositor = true;
        std::fprintf(stderr, "translucent windows show opaque: no compositing manager runs\n");
    }
    form.set_colour_key(has_key ? std::optional<Colour>(static_cast<Colour>(int_arg(engine, 1, 0)))
                                : std::nullopt);
    form.set_click_through(truth_arg(engine, 3));
    return truth(true);
}

} // namespace rova::window_words
