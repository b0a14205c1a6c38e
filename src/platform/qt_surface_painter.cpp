/*
 * Carries out the surface painter's drawing calls with QPainter directly on a surface's pixel
 * rows, which are wrapped as a QImage for the length of each call. Each call builds a fresh
 * painter through RowsPainter, turns the surface's DrawingState or FontState into a Qt pen, brush
 * or font, draws, and lets the painter end when the call returns. Coordinates are clamped with
 * near before they reach Qt, and the rectangle-like shapes leave out their right and bottom edge.
 * line_to is the only call that writes back into the state, by moving the pen position.
 */
#include "platform/qt_surface_painter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <vector>

#include "platform/qt_surface.h"
#include "platform/qt_text.h"

namespace rova::platform {

namespace {

// Coordinates far outside any surface are pulled in so the painter's own int arithmetic cannot
// overflow; what they draw is clipped away either way.
constexpr std::int64_t kFar = 1 << 24;

// Clamps into the range -2^24 to 2^24; for example 5,000,000,000 becomes 16,777,216.
int near(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, -kFar, kFar));
}

// The lowest byte is red, the next green and the third blue, and the top byte is ignored:
// 0x00FF8000 gives red 0, green 128, blue 255.
QColor colour_of(std::uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// Width 0 draws a one-pixel line, as the platform's pens always did.
QPen pen_of(const DrawingState& state) {
    // Round caps and joins only show on pens wider than one pixel.
    QPen pen(colour_of(state.pen_colour));
    pen.setWidth(std::max(state.pen_width, 1));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QBrush brush_of(const DrawingState& state) {
    if (state.brush_style == BrushStyle::Clear) return Qt::NoBrush;
    return QBrush(colour_of(state.brush_colour));
}

// Pixel sizes come from points at a fixed 96 dots per inch, so an object lays out alike everywhere.
QFont font_of(const FontState& state) {
    QFont font(shown_text(state.face));
    // A positive pixel height wins. Otherwise points round to the nearest pixel, so 10 points
    // gives (960 + 36) / 72 = 13, and points below 1 count as 1.
    if (state.pixel_height > 0)
        font.setPixelSize(state.pixel_height);
    else
        font.setPixelSize(std::max((std::max(state.points, 1) * 96 + 36) / 72, 1));
    // A positive weight is used on Qt's 1 to 1000 scale; zero or less falls back to the bold flag.
    if (state.weight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::clamp(state.weight, 1, 1000)));
    else
        font.setBold(state.bold);
    font.setItalic(state.italic);
    font.setUnderline(state.underline);
    font.setStrikeOut(state.strikeout);
    if (state.average_width > 0) {
        // The face's own average width is the stretch's 100 %.
        const QFontMetrics plain(font);
        const int natural = std::max(plain.averageCharWidth(), 1);
        // For example, an average width of 8 over a natural width of 6 gives a stretch of 133.
        font.setStretch(std::clamp(state.average_width * 100 / natural, 1, 4000));
    }
    // Text is drawn without smoothing, like the shapes.
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// A painter over the surface's rows; shapes are drawn without smoothing, pixel for pixel.
class RowsPainter {
  public:
    // m_image is declared before m_painter, so it is built first and outlives the painter. The
    // painter ends, and its drawing is done, when the RowsPainter leaves scope.
    explicit RowsPainter(Surface& surface) : m_image(wrap_surface(surface)), m_painter(&m_image) {
        m_painter.setRenderHint(QPainter::Antialiasing, false);
    }
    QPainter& operator*() { return m_painter; }
    QPainter* operator->() { return &m_painter; }

  private:
    QImage m_image;
    QPainter m_painter;
};

QPolygon polygon_of(std::span<const SurfacePoint> points) {
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const SurfacePoint& point : points)
        polygon << QPoint(near(point.x), near(point.y));
    return polygon;
}

// For example, (10, 10) to (20, 15) gives a QRect from (10, 10) to (19, 14), 10 wide and 5 high.
QRect box_of(SurfacePoint top_left, SurfacePoint bottom_right) {
    // Right and bottom are excluded, as the platform's shapes always had them.
    return QRect(QPoint(near(top_left.x), near(top_left.y)),
                 QPoint(near(bottom_right.x) - 1, near(bottom_right.y) - 1));
}

} // namespace

void QtSurfacePainter::line_to(Surface& surface, std::int64_t x, std::int64_t y) {
    {
        RowsPainter painter(surface);
        painter->setPen(pen_of(surface.drawing));
        painter->drawLine(QPoint(near(surface.drawing.pen_x), near(surface.drawing.pen_y)),
                          QPoint(near(x), near(y)));
    }
    surface.drawing.pen_x = x;
    surface.drawing.pen_y = y;
}

void QtSurfacePainter::rounded_rect(Surface& surface, SurfacePoint top_left, SurfacePoint bottom_right, int rx, int ry) {
    RowsPainter painter(surface);
    const DrawingState& state = surface.drawing;
    QRectF box = box_of(top_left, bottom_right);
    if (state.pen_width > 0) {
        painter->setPen(pen_of(state));
    } else {
        painter->setPen(Qt::NoPen);
        box = QRectF(QPointF(near(top_left.x), near(top_left.y)),
                     QPointF(near(bottom_right.x), near(bottom_right.y)));
    }
    painter->setBrush(brush_of(state));
    // The radii are halved, so rx and ry act as the width and height of the corner ellipse. If
    // either is zero or less, the corners are square.
    if (rx > 0 && ry > 0)
        painter->drawRoundedRect(box, rx / 2.0, ry / 2.0);
    else
        painter->drawRect(box);
}

void QtSurfacePainter::ellipse(Surface& surface, SurfacePoint top_left, SurfacePoint bottom_right) {
    RowsPainter painter(surface);
    const DrawingState& state = surface.drawing;
    // A width of 0 still outlines the ellipse in the pen colour, with Qt's plain pen rather than
    // the round caps from pen_of.
    painter->setPen(state.pen_width > 0 ? pen_of(state) : QPen(colour_of(state.pen_colour)));
    painter->setBrush(brush_of(state));
    painter->drawEllipse(box_of(top_left, bottom_right));
}

void QtSurfacePainter::polyline(Surface& surface, std::span<const SurfacePoint> points) {
    // An empty list returns before any painter is made; polygon_of clamps each point.
    if (points.empty()) return;
    RowsPainter painter(surface);
    painter->setPen(pen_of(surface.drawing));
    painter->drawPolyline(polygon_of(points));
}

void QtSurfacePainter::polygon(Surface& surface, std::span<const SurfacePoint> points) {
    if (points.empty()) return;
    RowsPainter painter(surface);
    painter->setPen(pen_of(surface.drawing));
    painter->setBrush(brush_of(surface.drawing));
    painter->drawPolygon(polygon_of(points));
}

TextExtent QtSurfacePainter::measure_text(const FontState& font, std::string_view text) {
    // Both values come from the same font_of that text uses, so measured and drawn text agree; the
    // height is the font's line height.
    const QFontMetrics metrics(font_of(font));
    return {metrics.horizontalAdvance(shown_text(text)), metrics.height()};
}

void QtSurfacePainter::text(Surface& surface, std::int64_t x, std::int64_t y, std::string_view text) {
    const FontState& state = surface.drawing.font;
    const QFont font = font_of(state);
    RowsPainter painter(surface);
    painter->setFont(font);
    painter->setPen(colour_of(state.colour));
    const QFontMetrics metrics(font);
    // The origin moves to x, y first, so a rotation turns about that point. y is the text's top,
    // and the baseline lies one ascent below it. Angles are tenths of a degree: 900 rotates by -90
    // on Qt's downward y axis, which turns the text to run upward.
    painter->translate(near(x), near(y));
    if (state.angle_tenths != 0) painter->rotate(-state.angle_tenths / 10.0);
    painter->drawText(QPoint(0, metrics.ascent()), shown_text(text));
}

} // namespace rova::platform
