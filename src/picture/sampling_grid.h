#pragma once
// Which destination pixels a scaled copy or a blend visits and which source pixel each one samples:
// rows and columns on the effect steps, the source position scaled from the destination position, and
// the deformation shift interpolated between the four corners. Only positions inside the destination
// are visited; the caller still checks each source position against the source picture.

#include <algorithm>
#include <cstdint>

#include "picture/effect_settings.h"
#include "picture/picture_area.h"
#include "picture/pixel_rows.h"

namespace rova {

// The smallest multiple of step (at least 0) that is not below begin.
inline std::int64_t first_on_step(std::int64_t begin, std::int64_t step) {
    if (begin <= 0) return 0;
    return (begin + step - 1) / step * step;
}

// A step as scripts give it: below 1 counts as 1; doubled pixels take one more.
inline std::int64_t effective_step(std::int32_t step, bool doubled) {
    return std::max<std::int64_t>(1, step) + (doubled ? 1 : 0);
}

// trunc(u * size / span) for u = begin, begin + step, ... without a division per pixel.
class ScaledWalk {
  public:
    ScaledWalk(std::int64_t size, std::int64_t span, std::int64_t begin, std::int64_t step)
        : m_negative(size < 0), m_size(size < 0 ? -size : size), m_span(span) {
        m_quotient = begin * m_size / m_span;
        m_remainder = begin * m_size % m_span;
        m_step_quotient = step * m_size / m_span;
        m_step_remainder = step * m_size % m_span;
    }
    std::int64_t value() const { return m_negative ? -m_quotient : m_quotient; }
    void advance() {
        m_quotient += m_step_quotient;
        m_remainder += m_step_remainder;
        if (m_remainder >= m_span) {
            m_remainder -= m_span;
            ++m_quotient;
        }
    }

  private:
    bool m_negative;
    std::int64_t m_size;
    std::int64_t m_span;
    std::int64_t m_quotient = 0;
    std::int64_t m_remainder = 0;
    std::int64_t m_step_quotient = 0;
    std::int64_t m_step_remainder = 0;
};

// The deformation shift along one destination row: T1 - T2 - T4 + T3, each term divided on its own.
class RowShift {
  public:
    RowShift(const DeformSettings& deform, const PictureArea& to, std::int64_t v)
        : m_width(to.w), m_area(static_cast<__int128>(to.w) * to.h) {
        const std::int64_t above = to.h - v; // rows from here to the bottom edge
        m_top_left = deform.corner[0] > 0 ? above * deform.corner[0] : 0;
        m_top_right = deform.corner[1] > 0 ? above * deform.corner[1] : 0;
        m_bottom_left = deform.corner[2] > 0 ? v * deform.corner[2] : 0;
        m_bottom_right = deform.corner[3] > 0 ? v * deform.corner[3] : 0;
    }
    std::int64_t at(std::int64_t u) const {
        const __int128 left = m_width - u;
        const __int128 t1 = left * m_top_left / m_area;
        const __int128 t2 = u * static_cast<__int128>(m_top_right) / m_area;
        const __int128 t4 = u * static_cast<__int128>(m_bottom_right) / m_area;
        const __int128 t3 = left * m_bottom_left / m_area;
        return static_cast<std::int64_t>(t1 - t2 - t4 + t3);
    }

  private:
    std::int64_t m_width;
    __int128 m_area;
    std::int64_t m_top_left = 0;
    std::int64_t m_top_right = 0;
    std::int64_t m_bottom_left = 0;
    std::int64_t m_bottom_right = 0;
};

struct SamplingGrid {
    PictureArea from;
    PictureArea to;
    std::int64_t x_step = 1;
    std::int64_t y_step = 1;
    std::int64_t v_begin = 0, v_end = 0; // destination rows v in [v_begin, v_end) on the y step
    std::int64_t u_begin = 0, u_end = 0; // destination columns u likewise on the x step

    // block: 2 when every sample fills a 2 x 2 block (its left and top neighbours may then start one
    // pixel outside); skip_negative: columns whose source or destination x is negative are skipped.
    SamplingGrid(const PictureArea& from_area, const PictureArea& to_area, const PixelRows& destination,
                 std::int64_t x_step_, std::int64_t y_step_, bool doubled, bool skip_negative)
        : from(from_area), to(to_area), x_step(x_step_), y_step(y_step_) {
        if (to.w <= 0 || to.h <= 0) return;
        const std::int64_t reach = doubled ? 1 : 0;
        v_begin = first_on_step(std::max(-from.y, -to.y), y_step);
        v_end = std::min(to.h, destination.height - to.y);
        const std::int64_t u_first = skip_negative ? std::max(-from.x, -to.x) : -to.x - reach;
        u_begin = first_on_step(u_first, x_step);
        u_end = std::min(to.w, destination.width - to.x);
    }

    bool empty() const { return v_begin >= v_end || u_begin >= u_end; }
    std::int64_t source_row(std::int64_t v) const { return from.y + v * from.h / to.h; }
    ScaledWalk columns() const { return ScaledWalk(from.w, to.w, u_begin, x_step); }
};

} // namespace rova
