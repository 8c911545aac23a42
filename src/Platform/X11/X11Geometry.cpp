/*
 * Turns raw 32-bit property values into strut and size-hint records, then computes from them the
 * usable area of a monitor and the client size a window manager would grant. Missing trailing
 * values read as zero through at(), so short properties from old clients parse without going out
 * of bounds. The rest is plain arithmetic on doubles.
 */
#include "Platform/X11/X11Geometry.h"

#include <algorithm>
#include <cmath>

namespace platform::x11 {

namespace {

double at(std::span<const std::uint32_t> v, std::size_t i) {
    return i < v.size() ? static_cast<double>(v[i]) : 0.0;
}

// Whether [a0, a1] and [b0, b1) overlap.
bool overlaps(double a0, double a1, double b0, double b1) {
    // Example: a band spanning [0, 1079] and a monitor spanning [1080, 2160) give 0 < 2160 but
    // 1079 >= 1080 is false, so they do not overlap.
    return a0 < b1 && a1 >= b0;
}

// Example: requested 105, minimum 20, base 10, increment 20 gives v = 105, then 10 + floor(95 /
// 20) * 20 = 90. A maximum of 0 counts as none, and the result is never below 1.
double fitAxis(double requested, double minimum, std::optional<double> maximum, double base,
               double increment) {
    double v = std::max(requested, minimum);
    if (maximum && *maximum > 0) v = std::min(v, *maximum);
    if (increment > 1 && v > base) v = base + std::floor((v - base) / increment) * increment;
    return std::max(v, 1.0);
}

} // namespace

Strut Strut::fromPartial(std::span<const std::uint32_t> v) {
    Strut s;
    s.left = at(v, 0);
    s.right = at(v, 1);
    s.top = at(v, 2);
    s.bottom = at(v, 3);
    s.leftStartY = at(v, 4);
    s.leftEndY = at(v, 5);
    s.rightStartY = at(v, 6);
    s.rightEndY = at(v, 7);
    s.topStartX = at(v, 8);
    s.topEndX = at(v, 9);
    s.bottomStartX = at(v, 10);
    s.bottomEndX = at(v, 11);
    return s;
}

Strut Strut::fromFull(std::span<const std::uint32_t> v, Size root) {
    Strut s;
    s.left = at(v, 0);
    s.right = at(v, 1);
    s.top = at(v, 2);
    s.bottom = at(v, 3);
    // Span ends are inclusive, so a 1920 x 1080 root gives leftEndY 1079 and topEndX 1919. The max
    // with 0 keeps an empty root from producing negative ends.
    s.leftEndY = s.rightEndY = std::max(root.height - 1, 0.0);
    s.topEndX = s.bottomEndX = std::max(root.width - 1, 0.0);
    return s;
}

Rect visibleFrame(const Rect& m, Size root, std::span<const Strut> struts) {
    double minX = m.minX(), maxX = m.maxX(), minY = m.minY(), maxY = m.maxY();
    for (const auto& s : struts) {
        // Each band is [edge, edge + width) from its root edge; it counts for this monitor only when
        // its inner edge falls inside the monitor.
        if (s.left > 0 && overlaps(s.leftStartY, s.leftEndY, m.minY(), m.maxY()) && s.left > m.minX() &&
            s.left < m.maxX())
            minX = std::max(minX, s.left);
        // Example: root 3840 wide, right strut 40, so the edge is at 3800. That edge is not below
        // 1920, so it is ignored for a monitor at x 0..1920. For the monitor at 1920..3840 it cuts
        // maxX to 3800.
        double rightEdge = root.width - s.right;
        if (s.right > 0 && overlaps(s.rightStartY, s.rightEndY, m.minY(), m.maxY()) && rightEdge > m.minX() &&
            rightEdge < m.maxX())
            maxX = std::min(maxX, rightEdge);
        if (s.top > 0 && overlaps(s.topStartX, s.topEndX, m.minX(), m.maxX()) && s.top > m.minY() &&
            s.top < m.maxY())
            minY = std::max(minY, s.top);
        double bottomEdge = root.height - s.bottom;
        if (s.bottom > 0 && overlaps(s.bottomStartX, s.bottomEndX, m.minX(), m.maxX()) &&
            bottomEdge > m.minY() && bottomEdge < m.maxY())
            maxY = std::min(maxY, bottomEdge);
    }
    // Struts that would leave no area give back the whole monitor rather than an empty rect.
    if (maxX <= minX || maxY <= minY) return m;
    return {minX, minY, maxX - minX, maxY - minY};
}

SizeHints parseSizeHints(std::span<const std::uint32_t> v) {
    constexpr std::uint32_t minFlag = 16, maxFlag = 32, incFlag = 64, baseFlag = 256;
    SizeHints h;
    if (v.empty()) return h;
    std::uint32_t flags = v[0];
    // Each pair is read only when its flag bit is set and the array holds both words; otherwise
    // that hint stays empty.
    if ((flags & minFlag) && v.size() > 6) h.minimum = Size{at(v, 5), at(v, 6)};
    if ((flags & maxFlag) && v.size() > 8) h.maximum = Size{at(v, 7), at(v, 8)};
    if ((flags & incFlag) && v.size() > 10) h.increment = Size{at(v, 9), at(v, 10)};
    if ((flags & baseFlag) && v.size() > 16) h.base = Size{at(v, 15), at(v, 16)};
    return h;
}

Size grantedClientSize(Size requested, const SizeHints& h) {
    // Example: minimum 100 x 50, no base, increment 8 x 16, request 205 x 90. The base becomes 100
    // x 50, so the result is 100 + 13 * 8 = 204 by 50 + 2 * 16 = 82.
    Size base = h.base.value_or(h.minimum.value_or(Size{0, 0}));
    Size minimum = h.minimum.value_or(h.base.value_or(Size{0, 0}));
    Size increment = h.increment.value_or(Size{1, 1});
    std::optional<double> maxW, maxH;
    if (h.maximum) {
        maxW = h.maximum->width;
        maxH = h.maximum->height;
    }
    return {fitAxis(requested.width, minimum.width, maxW, base.width, increment.width),
            fitAxis(requested.height, minimum.height, maxH, base.height, increment.height)};
}

} // namespace platform::x11
