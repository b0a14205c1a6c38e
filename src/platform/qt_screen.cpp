// Screens through QScreen, the pointer through QCursor, and on X11: pixels and copies from the root
// window (shared memory for large copies), display modes through XRandR, clicks through XTest and the
// hidden pointer through XFixes.
#include "platform/qt_screen.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include <sys/ipc.h>
#include <sys/shm.h>

// Xlib last: its macros (None, Bool, Status ...) clash with Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#undef CursorShape // an X constant, and the name of Qt's pointer shapes

namespace rova::platform {

namespace {

// Copies this large or larger go through shared memory.
constexpr long kSharedCopyPixels = 64 * 64;

Display* x_display() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

Rect device_rect(const QScreen* screen, const QRect& logical) {
    const qreal ratio = screen->devicePixelRatio();
    return {static_cast<int>(logical.x() * ratio), static_cast<int>(logical.y() * ratio),
            static_cast<int>(logical.width() * ratio), static_cast<int>(logical.height() * ratio)};
}

int shift_of(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// A pixel of the root window's visual as red, green and blue bytes.
struct ColourMasks {
    unsigned long red, green, blue;
    int red_shift, green_shift, blue_shift;
    explicit ColourMasks(const XImage& image)
        : red(image.red_mask), green(image.green_mask), blue(image.blue_mask), red_shift(shift_of(red)),
          green_shift(shift_of(green)), blue_shift(shift_of(blue)) {}
    std::array<std::uint8_t, 3> rgb(unsigned long pixel) const {
        return {static_cast<std::uint8_t>((pixel & red) >> red_shift),
                static_cast<std::uint8_t>((pixel & green) >> green_shift),
                static_cast<std::uint8_t>((pixel & blue) >> blue_shift)};
    }
};

Qt::CursorShape qt_shape(PointerShape shape) {
    switch (shape) {
    case PointerShape::Hand:
        return Qt::PointingHandCursor;
    case PointerShape::Busy:
        return Qt::WaitCursor;
    case PointerShape::Help:
        return Qt::WhatsThisCursor;
    case PointerShape::Hidden:
        return Qt::BlankCursor;
    case PointerShape::Forbidden:
        return Qt::ForbiddenCursor;
    case PointerShape::SizeHorizontal:
        return Qt::SizeHorCursor;
    case PointerShape::SizeVertical:
        return Qt::SizeVerCursor;
    case PointerShape::SizeDiagonalDown:
        return Qt::SizeFDiagCursor;
    case PointerShape::SizeDiagonalUp:
        return Qt::SizeBDiagCursor;
    case PointerShape::TextBeam:
        return Qt::IBeamCursor;
    default:
        return Qt::ArrowCursor;
    }
}

std::uint16_t u16_at(const QByteArray& bytes, int at) {
    if (at < 0 || at + 2 > bytes.size()) return 0;
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}
std::uint32_t u32_at(const QByteArray& bytes, int at) {
    return u16_at(bytes, at) | (static_cast<std::uint32_t>(u16_at(bytes, at + 2)) << 16);
}

// The first frame of an animated pointer: the first "icon" chunk of the RIFF file; the file itself
// when it is not one.
QByteArray first_pointer_frame(const QByteArray& file) {
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "ACON") return file;
    int at = 12;
    while (at + 8 <= file.size()) {
        const QByteArray id = file.mid(at, 4);
        const std::uint32_t size = u32_at(file, at + 4);
        if (id == "LIST") {
            at += 12; // into the list: its chunks follow its type word
            continue;
        }
        if (id == "icon") return file.mid(at + 8, static_cast<int>(std::min<std::uint32_t>(size, 1u << 24)));
        if (size > static_cast<std::uint32_t>(file.size())) break;
        at += 8 + static_cast<int>(size) + static_cast<int>(size & 1);
    }
    return {};
}

class QtScreen final : public ScreenAccess {
  public:
    ~QtScreen() override { undo_changes(); }

    int monitor_count() const override { return static_cast<int>(QGuiApplication::screens().size()); }

    std::optional<Rect> monitor_rect(int index) const override {
        const QList<QScreen*> screens = QGuiApplication::screens();
        if (index < 0 || index >= screens.size()) return std::nullopt;
        return device_rect(screens[index], screens[index]->geometry());
    }

    Rect primary_rect() const override {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? device_rect(screen, screen->geometry()) : Rect{};
    }

    Rect work_area() const override {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? device_rect(screen, screen->availableGeometry()) : Rect{};
    }

    std::int32_t pixel(int x, int y) const override {
        Display* display = x_display();
        if (!display) return -1;
        const Window root = DefaultRootWindow(display);
        if (x < 0 || y < 0 || x >= DisplayWidth(display, DefaultScreen(display)) ||
            y >= DisplayHeight(display, DefaultScreen(display)))
            return -1;
        XImage* image = XGetImage(display, root, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return -1;
        const auto rgb = ColourMasks(*image).rgb(XGetPixel(image, 0, 0));
        XDestroyImage(image);
        return static_cast<std::int32_t>(rgb[0] | (rgb[1] << 8) | (rgb[2] << 16));
    }

    bool copy_area(int x, int y, int width, int height, const PixelRows& target, int dx,
                   int dy) const override {
        Display* display = x_display();
        if (!display || width <= 0 || height <= 0 || !target.data) return false;
        // The part of the request that lands inside the target.
        const long left = std::max(0, dx), top = std::max(0, dy);
        const long right = std::min<long>(target.width, static_cast<long>(dx) + width);
        const long bottom = std::min<long>(target.height, static_cast<long>(dy) + height);
        if (left >= right || top >= bottom) return true;
        // Black first: screen pixels outside the screen stay so.
        for (long row = top; row < bottom; ++row)
            std::memset(target.row(static_cast<int>(row)) + left * target.bytes_per_pixel, 0,
                        static_cast<std::size_t>((right - left) * target.bytes_per_pixel));
        const int screen_number = DefaultScreen(display);
        const long screen_width = DisplayWidth(display, screen_number);
        const long screen_height = DisplayHeight(display, screen_number);
        // Screen rectangle read: what maps into the target and lies on the screen.
        const long sx0 = std::max<long>({0, static_cast<long>(x) + (left - dx)});
        const long sy0 = std::max<long>({0, static_cast<long>(y) + (top - dy)});
        const long sx1 = std::min<long>(screen_width, static_cast<long>(x) + (right - dx));
        const long sy1 = std::min<long>(screen_height, static_cast<long>(y) + (bottom - dy));
        if (sx0 >= sx1 || sy0 >= sy1) return true;
        const int w = static_cast<int>(sx1 - sx0), h = static_cast<int>(sy1 - sy0);
        const long tx = sx0 - x + dx, ty = sy0 - y + dy; // where that lands in the target

        XImage* image = nullptr;
        XShmSegmentInfo segment{};
        const bool shared = static_cast<long>(w) * h >= kSharedCopyPixels && XShmQueryExtension(display);
        if (shared) image = shared_image(display, screen_number, w, h, segment);
        if (image) {
            if (!XShmGetImage(display, DefaultRootWindow(display), image, static_cast<int>(sx0),
                              static_cast<int>(sy0), AllPlanes)) {
                release_shared(display, image, segment);
                image = nullptr;
            }
        }
        const bool from_shared = image != nullptr;
        if (!image)
            image =
                XGetImage(display, DefaultRootWindow(display), static_cast<int>(sx0), static_cast<int>(sy0),
                          static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
        if (!image) return false;
        const ColourMasks masks(*image);
        const bool fast = image->bits_per_pixel == 32 && masks.red == 0xFF0000 && masks.green == 0xFF00 &&
                          masks.blue == 0xFF && image->byte_order == LSBFirst;
        for (int row = 0; row < h; ++row) {
            std::uint8_t* out = target.row(static_cast<int>(ty + row)) + tx * target.bytes_per_pixel;
            if (fast) {
                const auto* in =
                    reinterpret_cast<const std::uint8_t*>(image->data + row * image->bytes_per_line);
                for (int column = 0; column < w; ++column, in += 4, out += target.bytes_per_pixel) {
                    out[0] = in[0]; // blue, green, red on both sides
                    out[1] = in[1];
                    out[2] = in[2];
                }
            } else {
                for (int column = 0; column < w; ++column, out += target.bytes_per_pixel) {
                    const auto rgb = masks.rgb(XGetPixel(image, column, row));
                    out[0] = rgb[2];
                    out[1] = rgb[1];
                    out[2] = rgb[0];
                }
            }
        }
        if (from_shared)
            release_shared(display, image, segment);
        else
            XDestroyImage(image);
        return true;
    }

    std::vector<DisplayMode> display_modes() const override {
        std::vector<DisplayMode> modes;
        Display* display = x_display();
        if (!display) return modes;
        Output output = {};
        XRRScreenResources* resources = primary_output(display, output);
        if (!resources) return modes;
        if (XRROutputInfo* info = XRRGetOutputInfo(display, resources, output)) {
            for (int i = 0; i < info->nmode; ++i)
                if (const XRRModeInfo* mode = mode_of(resources, info->modes[i]))
                    modes.push_back({static_cast<int>(mode->width), static_cast<int>(mode->height), 24});
            XRRFreeOutputInfo(info);
        }
        XRRFreeScreenResources(resources);
        return modes;
    }

    bool set_display_mode(const DisplayMode& wanted) override {
        // The X server keeps one depth; 24 and 32 bits both name it.
        if (wanted.bits != 24 && wanted.bits != 32) return false;
        Display* display = x_display();
        if (!display) return false;
        Output output = {};
        XRRScreenResources* resources = primary_output(display, output);
        if (!resources) return false;
        bool done = false;
        XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
        XRRCrtcInfo* crtc = info && info->crtc ? XRRGetCrtcInfo(display, resources, info->crtc) : nullptr;
        RRMode chosen = 0;
        for (int i = 0; info && !chosen && i < info->nmode; ++i) {
            const XRRModeInfo* mode = mode_of(resources, info->modes[i]);
            if (mode && static_cast<int>(mode->width) == wanted.width &&
                static_cast<int>(mode->height) == wanted.height)
                chosen = mode->id;
        }
        if (crtc && chosen) {
            if (crtc->mode == chosen) {
                done = true;
            } else {
                if (!m_saved) {
                    const int screen = DefaultScreen(display);
                    m_saved = SavedMode{info->crtc,
                                        crtc->mode,
                                        crtc->x,
                                        crtc->y,
                                        crtc->rotation,
                                        std::vector<RROutput>(crtc->outputs, crtc->outputs + crtc->noutput),
                                        DisplayWidth(display, screen),
                                        DisplayHeight(display, screen),
                                        DisplayWidthMM(display, screen),
                                        DisplayHeightMM(display, screen)};
                }
                done = switch_crtc(display, resources, info->crtc, chosen, crtc->x, crtc->y, crtc->rotation,
                                   crtc->outputs, crtc->noutput, wanted.width, wanted.height);
            }
        }
        if (crtc) XRRFreeCrtcInfo(crtc);
        if (info) XRRFreeOutputInfo(info);
        XRRFreeScreenResources(resources);
        return done;
    }

    void restore_display_mode() override {
        if (!m_saved) return;
        Display* display = x_display();
        if (!display) return;
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
        if (!resources) return;
        const SavedMode& saved = *m_saved;
        switch_crtc(display, resources, saved.crtc, saved.mode, saved.x, saved.y, saved.rotation,
                    const_cast<RROutput*>(saved.outputs.data()), static_cast<int>(saved.outputs.size()),
                    saved.screen_width, saved.screen_height);
        XRRFreeScreenResources(resources);
        m_saved.reset();
    }

    std::optional<ScreenPoint> pointer() const override {
        if (!QGuiApplication::primaryScreen()) return std::nullopt;
        const QPoint at = QCursor::pos();
        return ScreenPoint{at.x(), at.y()};
    }

    void move_pointer(int x, int y) override {
        QCursor::setPos(x, y);
        if (Display* display = x_display()) XFlush(display);
    }

    void set_global_shape(PointerShape shape) override {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        if (shape == PointerShape::Arrow) return; // every window's own shape again
        QGuiApplication::setOverrideCursor(cursor_of(shape));
    }

    void set_form_shape(Form& form, PointerShape shape) override {
        if (auto* widget = dynamic_cast<QWidget*>(&form)) widget->setCursor(cursor_of(shape));
    }

    bool load_pointer(const std::string& file) override {
        m_loaded = QCursor();
        m_has_loaded = false;
        QFile source(QString::fromLocal8Bit(file.c_str()));
        if (!source.open(QIODevice::ReadOnly)) return false;
        const QByteArray frame = first_pointer_frame(source.read(1 << 24));
        // A pointer file is an icon file of type 2 whose entries carry the hot spot.
        QImage image;
        if (frame.isEmpty() || !image.loadFromData(frame, "ICO")) return false;
        const bool pointer_file = u16_at(frame, 2) == 2;
        const int hot_x = pointer_file ? u16_at(frame, 10) : -1;
        const int hot_y = pointer_file ? u16_at(frame, 12) : -1;
        m_loaded = QCursor(QPixmap::fromImage(image), hot_x, hot_y);
        m_has_loaded = true;
        return true;
    }

    void set_pointer_hidden(bool hidden) override {
        Display* display = x_display();
        if (!display || hidden == m_hidden) return;
        int event_base = 0, error_base = 0;
        if (!XFixesQueryExtension(display, &event_base, &error_base)) return;
        if (hidden)
            XFixesHideCursor(display, DefaultRootWindow(display));
        else
            XFixesShowCursor(display, DefaultRootWindow(display));
        XFlush(display);
        m_hidden = hidden;
    }

    void press_button(MouseButton button, bool down) override {
        Display* display = x_display();
        int event_base = 0, error_base = 0, major = 0, minor = 0;
        if (!display || !XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) return;
        const unsigned x_button = button == MouseButton::Left ? 1 : button == MouseButton::Right ? 3 : 2;
        XTestFakeButtonEvent(display, x_button, down ? True : False, CurrentTime);
        XFlush(display);
        m_down[x_button] = down;
    }

    void undo_changes() override {
        Display* display = x_display();
        if (display) {
            for (unsigned x_button = 1; x_button < m_down.size(); ++x_button) {
                if (!m_down[x_button]) continue;
                XTestFakeButtonEvent(display, x_button, False, CurrentTime);
                m_down[x_button] = false;
            }
            XFlush(display);
        }
        restore_display_mode();
        set_pointer_hidden(false);
    }

  private:
    struct SavedMode {
        RRCrtc crtc;
        RRMode mode;
        int x, y;
        Rotation rotation;
        std::vector<RROutput> outputs;
        int screen_width, screen_height, width_mm, height_mm;
    };
    using Output = RROutput;

    QCursor cursor_of(PointerShape shape) const {
        if (shape == PointerShape::Loaded) return m_has_loaded ? m_loaded : QCursor(Qt::ArrowCursor);
        return QCursor(qt_shape(shape));
    }

    static const XRRModeInfo* mode_of(const XRRScreenResources* resources, RRMode id) {
        for (int i = 0; i < resources->nmode; ++i)
            if (resources->modes[i].id == id) return &resources->modes[i];
        return nullptr;
    }

    // The screen's resources and its primary output (the first connected output with a CRTC when none
    // is primary); null when there is none.
    static XRRScreenResources* primary_output(Display* display, Output& output) {
        int event_base = 0, error_base = 0;
        if (!XRRQueryExtension(display, &event_base, &error_base)) return nullptr;
        const Window root = DefaultRootWindow(display);
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
        if (!resources) return nullptr;
        output = XRRGetOutputPrimary(display, root);
        for (int i = 0; output == 0 && i < resources->noutput; ++i) {
            if (XRROutputInfo* info = XRRGetOutputInfo(display, resources, resources->outputs[i])) {
                if (info->connection == RR_Connected && info->crtc) output = resources->outputs[i];
                XRRFreeOutputInfo(info);
            }
        }
        if (output == 0) {
            XRRFreeScreenResources(resources);
            return nullptr;
        }
        return resources;
    }

    // Puts the mode on the CRTC and makes the screen its size: first large enough for both, then
    // exactly the mode's size.
    static bool switch_crtc(Display* display, XRRScreenResources* resources, RRCrtc crtc, RRMode mode, int x,
                            int y, Rotation rotation, RROutput* outputs, int output_count, int width,
                            int height) {
        const int screen = DefaultScreen(display);
        const int old_width = DisplayWidth(display, screen), old_height = DisplayHeight(display, screen);
        const double mm_per_pixel_x =
            old_width > 0 ? static_cast<double>(DisplayWidthMM(display, screen)) / old_width : 0.26;
        const double mm_per_pixel_y =
            old_height > 0 ? static_cast<double>(DisplayHeightMM(display, screen)) / old_height : 0.26;
        const Window root = DefaultRootWindow(display);
        const int big_width = std::max(width, old_width), big_height = std::max(height, old_height);
        if (big_width != old_width || big_height != old_height)
            XRRSetScreenSize(display, root, big_width, big_height,
                             static_cast<int>(big_width * mm_per_pixel_x),
                             static_cast<int>(big_height * mm_per_pixel_y));
        const Status status = XRRSetCrtcConfig(display, resources, crtc, CurrentTime, x, y, mode, rotation,
                                               outputs, output_count);
        if (status != RRSetConfigSuccess) {
            XSync(display, False);
            return false;
        }
        XRRSetScreenSize(display, root, width, height, static_cast<int>(width * mm_per_pixel_x),
                         static_cast<int>(height * mm_per_pixel_y));
        XSync(display, False);
        return true;
    }

    static XImage* shared_image(Display* display, int screen, int width, int height,
                                XShmSegmentInfo& segment) {
        XImage* image =
            XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                            nullptr, &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (!image) return nullptr;
        segment.shmid =
            shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
        if (segment.shmid < 0) {
            XDestroyImage(image);
            return nullptr;
        }
        segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
        segment.readOnly = False;
        const bool attached = segment.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display, &segment);
        XSync(display, False); // the server has it attached (or refused) before the segment is marked
        shmctl(segment.shmid, IPC_RMID, nullptr); // goes once both sides let go, even after a crash
        if (!attached) {
            if (segment.shmaddr != reinterpret_cast<char*>(-1)) shmdt(segment.shmaddr);
            image->data = nullptr;
            XDestroyImage(image);
            return nullptr;
        }
        return image;
    }

    static void release_shared(Display* display, XImage* image, XShmSegmentInfo& segment) {
        XShmDetach(display, &segment);
        XSync(display, False);
        shmdt(segment.shmaddr);
        image->data = nullptr;
        XDestroyImage(image);
    }

    std::optional<SavedMode> m_saved; // the mode before the first change
    bool m_hidden = false;
    std::array<bool, 4> m_down{}; // X buttons 1..3 this engine pressed and has not released
    QCursor m_loaded;
    bool m_has_loaded = false;
};

} // namespace

std::unique_ptr<ScreenAccess> make_qt_screen() {
    return std::make_unique<QtScreen>();
}

} // namespace rova::platform
