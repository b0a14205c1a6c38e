// The QtForm members for the status area and desktop bars: a QSystemTrayIcon per window (a
// StatusNotifierItem when a watcher runs on the session bus, else the XEmbed tray), and EWMH struts on
// the window that reserves an edge of the screen.
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <array>

#include "platform/qt_form.h"
#include "platform/qt_text.h"
#include "platform/qt_x11.h"

namespace rova::platform {

namespace {

constexpr int kBlankIconSide = 22;

QScreen* screen_of(const QWidget& widget) {
    QScreen* screen = widget.screen();
    return screen ? screen : QGuiApplication::primaryScreen();
}

// The struts that reserve the bar's rectangle on its edge, in root window coordinates.
std::array<long, 12> struts_for(BarEdge edge, const Rect& bar, const QRect& root) {
    std::array<long, 12> s{};
    const long left = bar.left - root.left();
    const long top = bar.top - root.top();
    const long right = left + bar.width;
    const long bottom = top + bar.height;
    const auto clamp_x = [&](long v) { return std::clamp<long>(v, 0, root.width()); };
    const auto clamp_y = [&](long v) { return std::clamp<long>(v, 0, root.height()); };
    switch (edge) {
    case BarEdge::Left:
        s[0] = clamp_x(right);
        s[4] = clamp_y(top);
        s[5] = clamp_y(bottom) - 1;
        break;
    case BarEdge::Right:
        s[1] = clamp_x(root.width() - left);
        s[6] = clamp_y(top);
        s[7] = clamp_y(bottom) - 1;
        break;
    case BarEdge::Top:
        s[2] = clamp_y(bottom);
        s[8] = clamp_x(left);
        s[9] = clamp_x(right) - 1;
        break;
    case BarEdge::Bottom:
        s[3] = clamp_y(root.height() - top);
        s[10] = clamp_x(left);
        s[11] = clamp_x(right) - 1;
        break;
    }
    return s;
}

} // namespace

void QtForm::show_status_icon(std::string_view tip, const std::string& icon_file) {
    if (!m_status_icon) {
        m_status_icon = std::make_unique<QSystemTrayIcon>();
        QObject::connect(m_status_icon.get(), &QSystemTrayIcon::activated, this,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             if (!m_events) return;
                             // The tray reports presses: each stands for its button's down and up.
                             switch (reason) {
                             case QSystemTrayIcon::Trigger:
                                 m_events->status_icon(StatusIconInput::LeftDown);
                                 m_events->status_icon(StatusIconInput::LeftUp);
                                 break;
                             case QSystemTrayIcon::DoubleClick:
                                 m_events->status_icon(StatusIconInput::LeftDoubleClick);
                                 break;
                             case QSystemTrayIcon::Context:
                                 m_events->status_icon(StatusIconInput::RightDown);
                                 m_events->status_icon(StatusIconInput::RightUp);
                                 break;
                             default:
                                 break;
                             }
                         });
    }
    QIcon icon(QString::fromLocal8Bit(icon_file.c_str()));
    if (icon_file.empty() || icon.isNull() || icon.availableSizes().isEmpty()) {
        // A file without a picture shows an empty icon, which still takes clicks.
        QPixmap blank(kBlankIconSide, kBlankIconSide);
        blank.fill(Qt::transparent);
        icon = QIcon(blank);
    }
    m_status_icon->setIcon(icon);
    m_status_icon->setToolTip(shown_text(tip));
    m_status_icon->show();
}

void QtForm::hide_status_icon() {
    m_status_icon.reset();
}

QRect QtForm::own_strut_free_area() const {
    QScreen* screen = screen_of(*this);
    if (!screen) return {};
    QRect area = screen->availableGeometry();
    const QRect full = screen->geometry();
    if (!m_bar) return area;
    // Taken as the outermost bar on its edge: without it the work area reaches the screen's edge.
    switch (m_bar->first) {
    case BarEdge::Left:
        area.setLeft(full.left());
        break;
    case BarEdge::Top:
        area.setTop(full.top());
        break;
    case BarEdge::Right:
        area.setRight(full.right());
        break;
    case BarEdge::Bottom:
        area.setBottom(full.bottom());
        break;
    }
    return area;
}

Rect QtForm::desktop_bar_area() const {
    const QRect area = own_strut_free_area();
    return {area.x(), area.y(), area.width(), area.height()};
}

void QtForm::reserve_desktop_bar(std::optional<std::pair<BarEdge, Rect>> bar) {
    const bool on_x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    if (!bar) {
        if (m_bar && on_x11) x11_remove_struts(static_cast<std::uint64_t>(winId()));
        m_bar.reset();
        QObject::disconnect(m_work_area_link);
        return;
    }
    m_bar = bar;
    QScreen* screen = screen_of(*this);
    if (on_x11 && screen) {
        const auto id = static_cast<std::uint64_t>(winId());
        const Rect& r = bar->second;
        if (r.width <= 0 || r.height <= 0)
            x11_remove_struts(id); // an empty bar reserves nothing
        else
            x11_set_struts(id, struts_for(bar->first, r, screen->virtualGeometry()));
    }
    m_bar_area = own_strut_free_area();
    if (!m_work_area_link && screen) {
        m_work_area_link = QObject::connect(screen, &QScreen::availableGeometryChanged, this,
                                            [this] { work_area_changed(); });
    }
}

void QtForm::work_area_changed() {
    if (!m_bar) return;
    const QRect area = own_strut_free_area();
    // Its own reservation leaves this area as it was: only another cause tells the script.
    if (area == m_bar_area) return;
    m_bar_area = area;
    if (m_events) m_events->desktop_bar_moved();
}

} // namespace rova::platform
