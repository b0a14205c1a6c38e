// The QtForm members that give a window its outline and translucency: the outline is a QRegion set as
// the widget's mask (an X Shape outline, drawn without a compositor); the colour key is cut out of that
// mask from the canvas; opacity is the window's own property; clicks pass through an empty input shape.
#include <QGuiApplication>
#include <QPainterPath>
#include <QPolygon>
#include <QTimer>
#include <vector>

#include "platform/qt_form.h"

namespace rova::platform {

namespace {

QRect qrect_of(const OutlineRect& r) {
    return {r.x, r.y, r.width, r.height};
}

QRegion region_of(const WindowOutline& outline) {
    switch (outline.kind) {
    case WindowOutline::Kind::Ellipse:
        return {qrect_of(outline.bounds), QRegion::Ellipse};
    case WindowOutline::Kind::RoundedRect: {
        const QRect bounds = qrect_of(outline.bounds);
        if (outline.corner_width <= 0 || outline.corner_height <= 0) return {bounds};
        // The corner ellipse's width and height are twice Qt's radii.
        QPainterPath path;
        path.addRoundedRect(bounds, outline.corner_width / 2.0, outline.corner_height / 2.0);
        return {path.toFillPolygon().toPolygon(), Qt::WindingFill};
    }
    case WindowOutline::Kind::Runs:
        break;
    }
    QRegion region;
    if (!outline.runs.empty()) {
        std::vector<QRect> rects;
        rects.reserve(outline.runs.size());
        for (const OutlineRect& run : outline.runs)
            rects.push_back(qrect_of(run));
        // The runs come banded by row and column, as QRegion wants them.
        region.setRects(rects.data(), static_cast<int>(rects.size()));
    }
    if (!outline.polygon.empty()) {
        QPolygon polygon;
        polygon.reserve(static_cast<qsizetype>(outline.polygon.size()));
        for (const OutlinePoint& point : outline.polygon)
            polygon << QPoint(point.x, point.y);
        region |= QRegion(polygon, Qt::WindingFill);
    }
    return region;
}

// A mask with nothing in it: an empty region would give the whole rectangle back.
QRegion nothing_shown() {
    return {QRect(-1, -1, 1, 1)};
}

} // namespace

bool QtForm::set_outline(const WindowOutline* outline) {
    if (outline == nullptr) {
        m_outline = QRegion();
        m_has_outline = false;
    } else {
        m_outline = region_of(*outline);
        // An empty outline makes the window rectangular again.
        m_has_outline = !m_outline.isEmpty();
    }
    apply_mask();
    return true;
}

void QtForm::apply_mask() {
    m_key_pending = false;
    if (!m_key || m_canvas == nullptr) {
        if (m_has_outline)
            setMask(m_outline);
        else
            clearMask();
        return;
    }
    QRegion shown = m_has_outline ? m_outline : QRegion(rect());
    const std::optional<std::vector<OutlineRect>> keyed = key_colour_runs(m_canvas->rows(), *m_key);
    if (keyed && !keyed->empty()) {
        std::vector<QRect> rects;
        rects.reserve(keyed->size());
        for (const OutlineRect& run : *keyed)
            rects.push_back(qrect_of(run));
        QRegion cut;
        cut.setRects(rects.data(), static_cast<int>(rects.size()));
        shown -= cut;
    }
    setMask(shown.isEmpty() ? nothing_shown() : shown);
}

void QtForm::canvas_changed() {
    if (!m_key || m_key_pending) return;
    m_key_pending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_key_pending) apply_mask();
    });
}

void QtForm::set_colour_key(std::optional<Colour> key) {
    if (key) *key &= 0xFFFFFF;
    if (key == m_key) return;
    m_key = key;
    apply_mask();
}

bool QtForm::set_opacity(int alpha) {
    // Only the X11 platform carries a window's opacity (to a compositor, which draws it).
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
    return true;
}

void QtForm::set_click_through(bool on) {
    set_flag(Qt::WindowTransparentForInput, on);
}

} // namespace rova::platform
