/*
 * Computes window frames in AX space, in which minY is a frame's top edge. The frames come from
 * snap presets, smart tile layouts, zones, grid selections and stored rule fractions, and the file
 * also answers hit tests for edges, title bars, docks and displays. Most frames start from
 * paddedVisibleFrame and pass through integral, so they are whole points covering the computed
 * area. Functions ending in AppKit convert with primaryScreenHeight as their last step, and no
 * state is kept between calls.
 */
#include "TilaryCore/WindowLayoutCalculator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tilary::WindowLayoutCalculator {
namespace {

// Lays out one preset inside the padded area with g points between neighbours: halves split wv -
// g, and thirds split wv - 2g. With wv 1000 and g 10, halves are 495 wide and rightHalf starts at
// x0 + 505. Thirds are 326.67 wide, and rightThird starts at x0 + 673.33 and ends at x0 + 1000.
Rect presetFrame(WindowSnapPreset preset, const DisplayGeometry& display, double outerPadding, double g) {
    const Rect v = paddedVisibleFrame(display, outerPadding);
    // Minimum working area: on a tiny display the frame may run past the right or bottom edge,
    // but it keeps its top-left corner.
    const double x0 = v.minX();
    const double y0 = v.minY();
    const double wv = std::max(v.width, 200.0);
    const double hv = std::max(v.height, 160.0);
    const double halfW = (wv - g) / 2;
    const double halfH = (hv - g) / 2;
    const double thirdW = (wv - 2 * g) / 3;
    // Two thirds plus the gap between them, so leftTwoThirds ends exactly one gap before
    // rightThird: 2 × 326.67 + 10 = 663.33 in the example.
    const double twoThirdsW = 2 * thirdW + g;

    Rect r;
    switch (WindowSnapPreset::Case(preset)) {
    case WindowSnapPreset::leftHalf:
        r = {x0, y0, halfW, hv};
        break;
    case WindowSnapPreset::rightHalf:
        r = {x0 + halfW + g, y0, halfW, hv};
        break;
    case WindowSnapPreset::topHalf:
        r = {x0, y0, wv, halfH};
        break;
    case WindowSnapPreset::bottomHalf:
        r = {x0, y0 + halfH + g, wv, halfH};
        break;
    case WindowSnapPreset::leftThird:
        r = {x0, y0, thirdW, hv};
        break;
    case WindowSnapPreset::centerThird:
        r = {x0 + thirdW + g, y0, thirdW, hv};
        break;
    case WindowSnapPreset::rightThird:
        r = {x0 + 2 * (thirdW + g), y0, thirdW, hv};
        break;
    case WindowSnapPreset::leftTwoThirds:
        r = {x0, y0, twoThirdsW, hv};
        break;
    case WindowSnapPreset::rightTwoThirds:
        r = {x0 + thirdW + g, y0, twoThirdsW, hv};
        break;
    case WindowSnapPreset::topLeftQuarter:
        r = {x0, y0, halfW, halfH};
        break;
    case WindowSnapPreset::topRightQuarter:
        r = {x0 + halfW + g, y0, halfW, halfH};
        break;
    case WindowSnapPreset::bottomLeftQuarter:
        r = {x0, y0 + halfH + g, halfW, halfH};
        break;
    case WindowSnapPreset::bottomRightQuarter:
        r = {x0 + halfW + g, y0 + halfH + g, halfW, halfH};
        break;
    case WindowSnapPreset::centerLarge:
        // 72 % of the width and 80 % of the height, centred: with wv 1000 the frame is 720 wide
        // and starts 140 in.
        r = {x0 + (wv - 0.72 * wv) / 2, y0 + (hv - 0.8 * hv) / 2, 0.72 * wv, 0.8 * hv};
        break;
    case WindowSnapPreset::almostMaximize:
        // 90 % on both axes, centred, which leaves 5 % of the area on every side.
        r = {x0 + (wv - 0.9 * wv) / 2, y0 + (hv - 0.9 * hv) / 2, 0.9 * wv, 0.9 * hv};
        break;
    case WindowSnapPreset::maximize:
    // Display moves are handled by the caller; the whole area is a harmless answer here.
    case WindowSnapPreset::nextDisplay:
    case WindowSnapPreset::previousDisplay:
        r = {x0, y0, wv, hv};
        break;
    }
    // Rounding happens once at the end, so fractional thirds still meet the padded edges.
    return integral(r);
}

// Moves the window to the next or previous display in list order, wrapping around, and keeps its
// place and size as fractions of the source display's visible frame. Without a current frame, the
// source's whole visible frame is moved. The frame comes back unchanged when only one display is
// known or the source display's id is not in the list.
Rect displayMoveFrame(WindowSnapPreset preset, const DisplayGeometry& display,
                      std::span<const DisplayGeometry> allDisplays, const std::optional<Rect>& currentFrameAX,
                      double outerPadding) {
    const Rect f = currentFrameAX.value_or(display.visibleFrameAX);
    // An empty list means only the given display is known, which leads to the single-display
    // return below.
    const std::span<const DisplayGeometry> list = allDisplays.empty() ? std::span(&display, 1) : allDisplays;
    if (list.size() < 2) return f;
    const auto it =
        std::find_if(list.begin(), list.end(), [&](const DisplayGeometry& d) { return d.id == display.id; });
    if (it == list.end()) return f;

    const std::size_t n = list.size();
    const std::size_t i = static_cast<std::size_t>(it - list.begin());
    // Adding n before subtracting keeps the unsigned index from wrapping below zero: with three
    // displays, previous from index 0 gives (0 + 2) % 3 = 2.
    const std::size_t target = preset == WindowSnapPreset::nextDisplay ? (i + 1) % n : (i + n - 1) % n;
    // normalize measures against the unpadded visible frame and clamps the fractions. frameForRule
    // then places them inside the target's padded area with its minimum size, so proportions can
    // shift slightly.
    return frameForRule(normalize(f, display), list[target], outerPadding);
}

// The tolerance is inclusive on each of the four values; framesDiffer below is the exact negation.
bool framesMatch(const Rect& a, const Rect& b, double tolerance) {
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
           std::abs(a.width - b.width) <= tolerance && std::abs(a.height - b.height) <= tolerance;
}

// Printed as a decimal integer; values no display can have print as 0 rather than overflow.
std::string roundedInteger(double v) {
    // A kept magnitude is at most 1e15, well within long long, so the cast cannot overflow.
    const double r = roundHalfAwayFromZero(v);
    if (!std::isfinite(r) || std::abs(r) > 1e15) return "0";
    return std::to_string(static_cast<long long>(r));
}

// Primary first; then by left edge, or by top edge when the left edges are within 2 points.
bool signatureOrderBefore(const DisplayGeometry& a, const DisplayGeometry& b) {
    if (a.isPrimary != b.isPrimary) return a.isPrimary;
    // Left edges within 2 points count as one column and are then ordered top to bottom.
    if (std::abs(a.fullFrameAX.minX() - b.fullFrameAX.minX()) > 2)
        return a.fullFrameAX.minX() < b.fullFrameAX.minX();
    return a.fullFrameAX.minY() < b.fullFrameAX.minY();
}

} // namespace

// Rounds outward: the origin is floored and the far edge ceiled, so the result covers the input. x
// 673.33 with width 326.67 becomes x 673 with width ceil(1000) - 673 = 327.
Rect integral(const Rect& r) {
    const double x = std::floor(r.x);
    const double y = std::floor(r.y);
    return {x, y, std::ceil(r.x + r.width) - x, std::ceil(r.y + r.height) - y};
}

double roundHalfAwayFromZero(double v) {
    // std::round sends halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
    return std::round(v);
}

Rect paddedVisibleFrame(const DisplayGeometry& display, double outerPadding) {
    // Shrinks every side by outerPadding; this is the area the layouts below work in.
    return display.visibleFrameAX.insetBy(outerPadding, outerPadding);
}

// Flips y about the primary display's height: an AppKit rect at y 100 with height 200, under a
// height of 900, becomes AX y 900 - 300 = 600. The flip is its own inverse, so axToAppKit uses the
// same formula.
Rect appKitToAX(const Rect& rect, double primaryScreenHeight) {
    return {rect.x, primaryScreenHeight - (rect.y + rect.height), rect.width, rect.height};
}

Rect axToAppKit(const Rect& rect, double primaryScreenHeight) {
    return {rect.x, primaryScreenHeight - (rect.y + rect.height), rect.width, rect.height};
}

Rect targetFrame(WindowSnapPreset preset, const DisplayGeometry& display,
                 std::span<const DisplayGeometry> allDisplays, const std::optional<Rect>& currentFrameAX,
                 double outerPadding, double innerGap) {
    // Display moves need the display list and the current frame; every other preset depends only
    // on the target display, padding and gap.
    if (preset == WindowSnapPreset::nextDisplay || preset == WindowSnapPreset::previousDisplay)
        return displayMoveFrame(preset, display, allDisplays, currentFrameAX, outerPadding);
    return presetFrame(preset, display, outerPadding, innerGap);
}

Rect targetFrame(WindowSnapPreset preset, const DisplayGeometry& display, double outerPadding,
                 double innerGap) {
    // With no display list and no current frame, a display move here returns the display's visible
    // frame unchanged, since the list then holds only that display.
    return targetFrame(preset, display, {}, std::nullopt, outerPadding, innerGap);
}

// Repeated presses step through a cycle, and only leftHalf, rightHalf and centerLarge start one.
// Members are checked in order against the current frame, and the first match within
// matchTolerance selects the next member, wrapping from last to first. A window matching none, or
// any other preset, gets the preset itself. A window at leftHalf therefore goes to leftTwoThirds,
// and one at leftThird goes back to leftHalf.
WindowSnapPreset resolvedCyclicPreset(WindowSnapPreset preset, const Rect& currentFrameAX,
                                      const DisplayGeometry& display, double outerPadding, double innerGap,
                                      double matchTolerance) {
    using P = WindowSnapPreset;
    static constexpr P::Case leftCycle[] = {P::leftHalf, P::leftTwoThirds, P::leftThird};
    static constexpr P::Case rightCycle[] = {P::rightHalf, P::rightTwoThirds, P::rightThird};
    static constexpr P::Case centerCycle[] = {P::centerLarge, P::almostMaximize, P::maximize};

    std::span<const P::Case> cycle;
    switch (P::Case(preset)) {
    case P::leftHalf:
        cycle = leftCycle;
        break;
    case P::rightHalf:
        cycle = rightCycle;
        break;
    case P::centerLarge:
        cycle = centerCycle;
        break;
    default:
        return preset;
    }
    for (std::size_t k = 0; k < cycle.size(); ++k) {
        // Members are computed with the same padding and gap as the command, so a frame placed
        // under other settings does not match.
        const Rect member = presetFrame(cycle[k], display, outerPadding, innerGap);
        if (framesMatch(member, currentFrameAX, matchTolerance)) return cycle[(k + 1) % cycle.size()];
    }
    return preset;
}

// Returns frames for count windows in the given layout over the padded area, in window order. A
// count of zero or less gives none and a count of one gives the whole area. Later layouts divide
// by n - 1 or n, and n is at least 2 there.
std::vector<Rect> smartTileFrames(int count, SmartTileLayout layout, const DisplayGeometry& display,
                                  double outerPadding, double innerGap) {
    std::vector<Rect> frames;
    if (count <= 0) return frames;
    const Rect v = paddedVisibleFrame(display, outerPadding);
    if (count == 1) {
        frames.push_back(integral(v));
        return frames;
    }

    const double g = innerGap;
    const double w = v.width;
    const double h = v.height;
    const int n = count;
    frames.reserve(static_cast<std::size_t>(n));

    switch (SmartTileLayout::Case(layout)) {
    case SmartTileLayout::masterStack: {
        // The master takes 58 % of the width left after one gap, and the rest is stacked
        // vertically. With w 1000, h 800, g 10 and three windows, the master is 574.2 wide and the
        // stack starts at +584.2 with width 415.8. Each stacked window is (800 - 10) / 2 = 395
        // high.
        const double masterW = (w - g) * 0.58;
        frames.push_back(integral({v.minX(), v.minY(), masterW, h}));
        const double stackH = (h - g * (n - 2)) / (n - 1);
        for (int k = 1; k < n; ++k)
            frames.push_back(integral(
                {v.minX() + masterW + g, v.minY() + (g + stackH) * (k - 1), w - g - masterW, stackH}));
        break;
    }
    case SmartTileLayout::equalColumns: {
        // n equal columns with n - 1 gaps: four windows on 1000 with gap 10 give columns of 242.5.
        const double colW = (w - g * (n - 1)) / n;
        for (int k = 0; k < n; ++k)
            frames.push_back(integral({v.minX() + (g + colW) * k, v.minY(), colW, h}));
        break;
    }
    case SmartTileLayout::bentoGrid: {
        // Two columns for up to four windows and three beyond, with as many rows as needed: five
        // windows give 3 columns and (5 + 2) / 3 = 2 rows.
        const int c = n > 4 ? 3 : 2;
        const int r = (n + c - 1) / c;
        const double cellW = (w - g * (c - 1)) / c;
        const double cellH = (h - g * (r - 1)) / r;
        for (int k = 0; k < n; ++k) {
            const int row = k / c;
            const int column = k % c;
            // A last item alone on its row takes the full width rather than leaving a hole.
            const bool aloneOnLastRow = row == r - 1 && k == n - 1 && column == 0;
            // Only the last window can be alone. Three windows in two columns put window 2 at row
            // 1, column 0, so it spans w; seven in three columns do the same for window 6.
            frames.push_back(integral({v.minX() + (g + cellW) * column, v.minY() + (g + cellH) * row,
                                       aloneOnLastRow ? w : cellW, cellH}));
        }
        break;
    }
    case SmartTileLayout::focusCascade: {
        // Each window steps right and down from the previous one. The steps spread a quarter of
        // the width (22 % of the height) over the windows, but each step stays within 24 … 46
        // points (22 … 38 vertically). Three windows on 1000 give 250 / 2 = 125, clamped to 46.
        const double stepX = std::clamp(w * 0.25 / (n - 1), 24.0, 46.0);
        const double stepY = std::clamp(h * 0.22 / (n - 1), 22.0, 38.0);
        // Tiles are the area less all steps, but at least 480 by 360, so on a small display the
        // later tiles can run past the padded edge. In the example, tiles are 1000 - 92 = 908
        // wide.
        const double tileW = std::max(w - stepX * (n - 1), 480.0);
        const double tileH = std::max(h - stepY * (n - 1), 360.0);
        for (int k = 0; k < n; ++k)
            frames.push_back(integral({v.minX() + stepX * k, v.minY() + stepY * k, tileW, tileH}));
        break;
    }
    }
    return frames;
}

// Maps a zone given as fractions of the padded area to points. Half the gap comes off each side
// that is not on the area's edge, so adjacent zones end up one full gap apart. Fractions within
// 0.001 of 0 or 1 count as edges. A right-half zone (x 0.5, width 0.5) with gap 10 is inset 5 on
// the left only. The size never falls below 180 by 140.
Rect frameForZone(const SnapZoneRect& zone, const DisplayGeometry& display, double outerPadding,
                  double innerGap) {
    const Rect v = paddedVisibleFrame(display, outerPadding);
    const double hg = innerGap / 2;
    const double left = zone.x > 0.001 ? hg : 0;
    const double top = zone.y > 0.001 ? hg : 0;
    const double right = zone.x + zone.width < 0.999 ? hg : 0;
    const double bottom = zone.y + zone.height < 0.999 ? hg : 0;
    return integral({v.minX() + zone.x * v.width + left, v.minY() + zone.y * v.height + top,
                     std::max(v.width * zone.width - left - right, 180.0),
                     std::max(v.height * zone.height - top - bottom, 140.0)});
}

// Returns the frame of a cell range on a grid over the padded area, with the gap between cells.
// Column or row counts below 2, zero and negative included, mean one. The ends may come in either
// order and are clamped onto the grid.
Rect customGridFrame(int columns, int rows, int startCol, int endCol, int startRow, int endRow,
                     const DisplayGeometry& display, double outerPadding, double innerGap) {
    const int cols = columns < 2 ? 1 : columns;
    const int rowCount = rows < 2 ? 1 : rows;
    const int lastCol = cols - 1;
    const int lastRow = rowCount - 1;
    // Both ends stay on the grid, so a selection past its edge still yields a frame on the display.
    const int c0 = std::clamp(std::min(startCol, endCol), 0, lastCol);
    const int c1 = std::clamp(std::max(startCol, endCol), 0, lastCol);
    const int r0 = std::clamp(std::min(startRow, endRow), 0, lastRow);
    const int r1 = std::clamp(std::max(startRow, endRow), 0, lastRow);

    const Rect v = paddedVisibleFrame(display, outerPadding);
    const double g = innerGap;
    // Three columns on 1000 with gap 10 give cells of 326.67; columns 1 to 2 start at +336.67 and
    // span 10 + 2 × 326.67 = 663.33, never less than 180 by 140.
    const double cellW = (v.width - g * lastCol) / cols;
    const double cellH = (v.height - g * lastRow) / rowCount;
    return integral({v.minX() + (g + cellW) * c0, v.minY() + (g + cellH) * r0,
                     std::max(g * (c1 - c0) + cellW * (c1 - c0 + 1), 180.0),
                     std::max(g * (r1 - r0) + cellH * (r1 - r0 + 1), 140.0)});
}

// Expresses a frame as fractions of the display's unpadded visible frame. Offsets are clamped to 0
// … 0.95 and sizes to 0.1 … 1, so the origin stays within the area. A visible frame of a point or
// less in either direction gives the whole display rather than dividing by it. A frame 500 points
// from the left of a 1000-wide area has x 0.5.
NormalizedFrame normalize(const Rect& frameAX, const DisplayGeometry& display) {
    const Rect& s = display.visibleFrameAX;
    if (s.width <= 1 || s.height <= 1) return {0, 0, 1, 1};
    return {std::clamp((frameAX.minX() - s.minX()) / s.width, 0.0, 0.95),
            std::clamp((frameAX.minY() - s.minY()) / s.height, 0.0, 0.95),
            std::clamp(frameAX.width / s.width, 0.1, 1.0), std::clamp(frameAX.height / s.height, 0.1, 1.0)};
}

// Projects fractions onto the display's padded area. The fractions are clamped again, offsets to 0
// … 1 and sizes to 0.1 … 1, whatever their source, and the result is never smaller than 220 by
// 160.
Rect frameForRule(const NormalizedFrame& fractions, const DisplayGeometry& display, double outerPadding) {
    const Rect v = paddedVisibleFrame(display, outerPadding);
    return integral({v.minX() + v.width * std::clamp(fractions.x, 0.0, 1.0),
                     v.minY() + v.height * std::clamp(fractions.y, 0.0, 1.0),
                     std::max(v.width * std::clamp(fractions.width, 0.1, 1.0), 220.0),
                     std::max(v.height * std::clamp(fractions.height, 0.1, 1.0), 160.0)});
}

// Only the rule's four fractions are used.
Rect frameForRule(const WorkspaceWindowRule& rule, const DisplayGeometry& display, double outerPadding) {
    return frameForRule(
        NormalizedFrame{rule.normalizedX, rule.normalizedY, rule.normalizedWidth, rule.normalizedHeight},
        display, outerPadding);
}

// Moves a window past one edge of the visible frame so that only visibleSliver points stay on
// screen, keeping its size. Vertically it keeps its top unless its bottom would come within 12
// points of the visible bottom, and it never sits higher than 12 below the visible top. That last
// limit is applied second, so it wins for windows taller than the area. With a visible area 0 …
// 1000, a window 400 high at y 800 moves up to 588.
Rect stashedWindowFrameAX(const Rect& originalFrameAX, StashedWindowEdge edge, const DisplayGeometry& display,
                          double visibleSliver) {
    const Rect& s = display.visibleFrameAX;
    const Rect& f = originalFrameAX;
    const double x =
        edge == StashedWindowEdge::right ? s.maxX() - visibleSliver : s.minX() - f.width + visibleSliver;
    double y = std::min(f.minY(), s.maxY() - std::min(s.height, f.height) - 12);
    y = std::max(y, s.minY() + 12);
    return {roundHalfAwayFromZero(x), roundHalfAwayFromZero(y), f.width, f.height};
}

// A window centred exactly on the display's middle goes to the left edge.
StashedWindowEdge nearestStashEdge(const Rect& frameAX, const DisplayGeometry& display) {
    return frameAX.midX() <= display.visibleFrameAX.midX() ? StashedWindowEdge::left
                                                           : StashedWindowEdge::right;
}

// Places the handle for a slot against the chosen edge, inside the visible frame. Slot 0 starts 22
// % of the height (at least 80 points) below the visible top, and each later slot is one handle
// height plus slotGap lower. Negative slots count as 0. A handle's bottom never comes within 20
// points of the visible bottom, so surplus slots pile up there. The result is converted to AppKit
// coordinates.
Rect stashHandleFrameAppKit(StashedWindowEdge edge, int slotIndex, const DisplayGeometry& display,
                            Size handleSize, double slotGap, double primaryScreenHeight) {
    const Rect& s = display.visibleFrameAX;
    const double hw = handleSize.width;
    const double hh = handleSize.height;
    const double x = edge == StashedWindowEdge::right ? s.maxX() - hw : s.minX();
    double topAX = s.minY() + std::max(s.height * 0.22, 80.0) + (hh + slotGap) * std::max(slotIndex, 0);
    topAX = roundHalfAwayFromZero(std::min(topAX, s.maxY() - hh - 20));
    return {roundHalfAwayFromZero(x), primaryScreenHeight - (hh + topAX), hw, hh};
}

// Places the layout pill on the title bar in AX terms and returns it in AppKit coordinates. With
// the zoom button's frame known, the pill is centred on it vertically and, for the left anchor,
// starts 6 points to its right. Without that frame, it sits 12 below the window top and 84 from
// the left. The right anchor keeps 14 points to the right edge.
Rect titlebarBadgeFrameAppKit(const Rect& windowFrameAX, const std::optional<Rect>& zoomButtonFrameAX,
                              WindowBadgeAnchor anchor, Size badgeSize, double primaryScreenHeight) {
    const Rect& f = windowFrameAX;
    const double bw = badgeSize.width;
    const double bh = badgeSize.height;
    const double top = zoomButtonFrameAX ? roundHalfAwayFromZero(zoomButtonFrameAX->midY() - bh / 2)
                                         : roundHalfAwayFromZero(f.minY() + 12);
    double x = 0;
    switch (WindowBadgeAnchor::Case(anchor)) {
    case WindowBadgeAnchor::topLeftAfterTrafficLights:
        x = zoomButtonFrameAX ? roundHalfAwayFromZero(zoomButtonFrameAX->maxX() + 6)
                              : roundHalfAwayFromZero(f.minX() + 84);
        break;
    case WindowBadgeAnchor::topCenter:
        x = roundHalfAwayFromZero(f.midX() - bw / 2);
        break;
    case WindowBadgeAnchor::topRight:
        x = roundHalfAwayFromZero(f.maxX() - bw - 14);
        break;
    }
    // The left limit is applied last so that it wins on a window narrower than the pill.
    x = std::min(x, f.maxX() - bw - 8);
    x = std::max(x, f.minX() + 8);
    return {x, primaryScreenHeight - (bh + top), bw, bh};
}

// True when the point lies within edgeMargin of the window's border or in its title bar. The title
// bar band starts one margin above the top, spans the widened width and reaches titlebarHeight
// below the top, capped at the window's height. A window no larger than twice the margin has no
// interior, so every point of it counts.
bool isPointInTitlebarOrResizeEdge(Point pointAX, const Rect& windowFrameAX, double titlebarHeight,
                                   double edgeMargin) {
    const Rect& f = windowFrameAX;
    const double m = edgeMargin;
    if (!f.insetBy(-m, -m).contains(pointAX)) return false;
    const Rect titlebar{f.minX() - m, f.minY() - m, f.width + 2 * m,
                        std::min(titlebarHeight + m, f.height + m)};
    if (titlebar.contains(pointAX)) return true;
    const Rect interior = f.insetBy(m, m);
    if (interior.isEmpty()) return true;
    return !interior.contains(pointAX);
}

bool framesDiffer(const Rect& a, const Rect& b, double tolerance) {
    return std::abs(a.x - b.x) > tolerance || std::abs(a.y - b.y) > tolerance ||
           std::abs(a.width - b.width) > tolerance || std::abs(a.height - b.height) > tolerance;
}

// Chooses a preset from the cursor's position against the visible frame's edges; the cursor must
// lie inside the display's full frame. Side bands are edgeThreshold wide, and within cornerSize of
// the top or bottom they give a quarter instead of a half. The left corners are tested first. Near
// the top edge alone the result is maximize, near the bottom alone it is bottomHalf, and away from
// every edge there is no result.
std::optional<WindowSnapPreset> detectEdgeSnapPreset(Point cursorAX, const DisplayGeometry& display,
                                                     double edgeThreshold, double cornerSize) {
    const Rect& r = display.fullFrameAX;
    const Rect& s = display.visibleFrameAX;
    const Point c = cursorAX;
    if (!r.contains(c)) return std::nullopt;

    const bool left = c.x <= s.minX() + edgeThreshold;
    const bool right = c.x >= s.maxX() - edgeThreshold;
    const bool nearTop = c.y <= s.minY() + cornerSize;
    const bool nearBottom = c.y >= s.maxY() - cornerSize;

    if (left && nearTop) return WindowSnapPreset::topLeftQuarter;
    if (left && nearBottom) return WindowSnapPreset::bottomLeftQuarter;
    if (right) {
        // Both bands overlap only on a display narrower than two thresholds.
        if (left) return WindowSnapPreset::leftHalf;
        if (nearTop) return WindowSnapPreset::topRightQuarter;
        if (nearBottom) return WindowSnapPreset::bottomRightQuarter;
        return WindowSnapPreset::rightHalf;
    }
    if (left) return WindowSnapPreset::leftHalf;
    if (c.y <= s.minY() + edgeThreshold) return WindowSnapPreset::maximize;
    if (c.y >= s.maxY() - edgeThreshold) return WindowSnapPreset::bottomHalf;
    return std::nullopt;
}

// A band from 6 points above to 26 below the visible top, over the middle of the width from 24 %
// to 76 %; on a 1000-wide area that is 240 … 760 from its left.
bool isCursorInTopSnapDockTrigger(Point cursorAX, const DisplayGeometry& display) {
    const Rect& s = display.visibleFrameAX;
    const Point c = cursorAX;
    return s.minY() - 6 <= c.y && c.y <= s.minY() + 26 && s.minX() + 0.24 * s.width <= c.x &&
           c.x <= s.minX() + 0.76 * s.width;
}

// Anything outside the full frame, or above the visible top, is excluded. Below that, a point
// outside the visible frame counts, as does one within autoHideMargin of the display's bottom,
// left or right edge.
bool isPointInDockRegion(Point pointAX, const DisplayGeometry& display, double autoHideMargin) {
    const Rect& r = display.fullFrameAX;
    const Rect& s = display.visibleFrameAX;
    const Point p = pointAX;
    if (!r.contains(p)) return false;
    if (p.y < s.minY()) return false;
    if (!s.contains(p)) return true;
    return p.y >= r.maxY() - autoHideMargin || p.x <= r.minX() + autoHideMargin ||
           p.x >= r.maxX() - autoHideMargin;
}

// Returns an anchor in AppKit coordinates, 6 points above the icon's top edge and centred on it.
// When the icon frame is under 16 points in either direction, the anchor is 8 points above the
// cursor instead.
Point dockMenuAnchorAppKit(const Rect& iconFrameAX, Point cursorAX, double primaryScreenHeight) {
    const Rect& i = iconFrameAX;
    const double h = primaryScreenHeight;
    if (i.width < 16 || i.height < 16)
        return {roundHalfAwayFromZero(cursorAX.x), roundHalfAwayFromZero(h - cursorAX.y + 8)};
    return {roundHalfAwayFromZero(i.midX()), roundHalfAwayFromZero(h - (i.minY() + i.height) + i.height + 6)};
}

// Maps a drag offset to a preset. Inside the deadzone the result is maximize. Otherwise the angle
// picks one of eight 45° sectors centred on the axes, counted counter-clockwise from positive x
// with positive dy meaning up (topHalf at 90°). An offset of (10, 10) lies at 45° and gives
// topRightQuarter, and an infinite or NaN offset gives nothing.
std::optional<WindowSnapPreset> radialPreset(double dx, double dy, double deadzoneRadius) {
    if (!std::isfinite(dx) || !std::isfinite(dy)) return std::nullopt;
    if (std::hypot(dx, dy) < deadzoneRadius) return WindowSnapPreset::maximize;
    double a = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
    // atan2 gives −180 … 180 degrees; shifting negatives by 360 makes the range 0 … 360, with the
    // rightHalf sector wrapping around 0.
    if (a < 0) a += 360;

    if ((a >= 337.5 && a <= 360) || (a >= 0 && a < 22.5)) return WindowSnapPreset::rightHalf;
    if (a >= 22.5 && a < 67.5) return WindowSnapPreset::topRightQuarter;
    if (a >= 67.5 && a < 112.5) return WindowSnapPreset::topHalf;
    if (a >= 112.5 && a < 157.5) return WindowSnapPreset::topLeftQuarter;
    if (a >= 157.5 && a < 202.5) return WindowSnapPreset::leftHalf;
    if (a >= 202.5 && a < 247.5) return WindowSnapPreset::bottomLeftQuarter;
    if (a >= 247.5 && a < 292.5) return WindowSnapPreset::bottomHalf;
    return WindowSnapPreset::bottomRightQuarter;
}

// Returns the first display whose full frame holds the point, failing that the first primary, and
// failing that index 0, so only an empty list yields nothing.
std::optional<std::size_t> displayIndexContaining(Point pointAX, std::span<const DisplayGeometry> displays) {
    if (displays.empty()) return std::nullopt;
    for (std::size_t i = 0; i < displays.size(); ++i)
        if (displays[i].fullFrameAX.contains(pointAX)) return i;
    for (std::size_t i = 0; i < displays.size(); ++i)
        if (displays[i].isPrimary) return i;
    return 0;
}

std::optional<std::size_t> displayIndexContaining(const Rect& rectAX,
                                                  std::span<const DisplayGeometry> displays) {
    // A rectangle belongs to the display that holds its centre.
    return displayIndexContaining(rectAX.center(), displays);
}

std::optional<DisplayGeometry> displayContaining(Point pointAX, std::span<const DisplayGeometry> displays) {
    const auto i = displayIndexContaining(pointAX, displays);
    if (!i) return std::nullopt;
    return displays[*i];
}

std::optional<DisplayGeometry> displayContaining(const Rect& rectAX,
                                                 std::span<const DisplayGeometry> displays) {
    return displayContaining(rectAX.center(), displays);
}

// Describes the arrangement as "Nd:" followed by each display's rounded width x height, joined
// with "+", or "0d" when there are no displays. A primary 1512 × 982 with a second 1920 × 1080 to
// its right gives "2d:1512x982+1920x1080". Positions only decide the order, so moving a display
// without changing that order keeps the signature.
std::string displayTopologySignature(std::span<const DisplayGeometry> displays) {
    if (displays.empty()) return "0d";

    // Insertion sort: stable, and well defined even though the 2-point tolerance makes the order
    // not strictly transitive.
    std::vector<const DisplayGeometry*> order;
    order.reserve(displays.size());
    // Each display is inserted after every earlier one it does not sort before, so displays that
    // compare equal keep their input order.
    for (const DisplayGeometry& d : displays) {
        auto pos = order.end();
        while (pos != order.begin() && signatureOrderBefore(d, **(pos - 1)))
            --pos;
        order.insert(pos, &d);
    }

    std::string out = std::to_string(displays.size()) + "d:";
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (i > 0) out += '+';
        out += roundedInteger(order[i]->fullFrameAX.width);
        out += 'x';
        out += roundedInteger(order[i]->fullFrameAX.height);
    }
    return out;
}

} // namespace tilary::WindowLayoutCalculator
