#pragma once
// The pure geometry of the product: target frames for presets, layouts, zones, grid selections
// and stored rules; conversion between the two coordinate spaces; classification of pointer
// positions; the display topology signature. No state and no platform calls: these run on every
// pointer event of a drag, so the per-event functions neither allocate nor copy displays.
//
// AX space: origin at the primary display's top-left corner, y down. AppKit space: origin at its
// bottom-left corner, y up. "V" below is a display's visible frame inset by the outer padding.

#include "Platform/Geometry.h"
#include "TilaryCore/DisplayGeometry.h"
#include "TilaryCore/SmartTileLayout.h"
#include "TilaryCore/SnapZoneRect.h"
#include "TilaryCore/StashedWindowEdge.h"
#include "TilaryCore/WindowBadgeAnchor.h"
#include "TilaryCore/WindowSnapPreset.h"
#include "TilaryCore/WorkspaceWindowRule.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tilary {

// A frame as fractions of a display's visible frame.
struct NormalizedFrame {
    double x = 0;
    double y = 0;
    double width = 1;
    double height = 1;

    friend bool operator==(const NormalizedFrame&, const NormalizedFrame&) = default;
};

namespace WindowLayoutCalculator {

// --- Helpers every frame goes through -----------------------------------------------------------

// The smallest rectangle with integer origin and size that contains r.
Rect integral(const Rect& r);
// To the nearest integer, halves away from zero.
double roundHalfAwayFromZero(double v);
// V: the visible frame inset by the padding on all four sides (a negative padding grows it).
Rect paddedVisibleFrame(const DisplayGeometry& display, double outerPadding);

// --- Coordinate spaces ---------------------------------------------------------------------------

// Both keep x and the size and set y' = H - (y + height).
Rect appKitToAX(const Rect& rect, double primaryScreenHeight);
Rect axToAppKit(const Rect& rect, double primaryScreenHeight);

// --- Presets -------------------------------------------------------------------------------------

// The frame of a preset inside V, made integral. nextDisplay / previousDisplay keep the window's
// relative place on the neighbouring display of allDisplays (wrapping around); with fewer than two
// displays, or when display is not in the list, they return the current frame (or the visible
// frame) unchanged. An empty allDisplays counts as the list of display alone.
Rect targetFrame(WindowSnapPreset preset, const DisplayGeometry& display,
                 std::span<const DisplayGeometry> allDisplays, const std::optional<Rect>& currentFrameAX,
                 double outerPadding, double innerGap);
// For presets that do not move between displays.
Rect targetFrame(WindowSnapPreset preset, const DisplayGeometry& display, double outerPadding,
                 double innerGap);

// Size cycling: when the window already sits (within the tolerance, inclusive) at a member of the
// pressed preset's cycle, the next member; otherwise the pressed preset.
WindowSnapPreset resolvedCyclicPreset(WindowSnapPreset preset, const Rect& currentFrameAX,
                                      const DisplayGeometry& display, double outerPadding, double innerGap,
                                      double matchTolerance);

// --- Multi-window layouts, zones and grids -------------------------------------------------------

// One frame per window, front window first; empty for a count of 0 or less.
std::vector<Rect> smartTileFrames(int count, SmartTileLayout layout, const DisplayGeometry& display,
                                  double outerPadding, double innerGap);

// A zone of a snap-zone template: half a gap on inner edges, none on the outer ones.
Rect frameForZone(const SnapZoneRect& zone, const DisplayGeometry& display, double outerPadding,
                  double innerGap);

// The cells from (startCol, startRow) to (endCol, endRow) of a columns × rows grid over V; the ends
// may come in either order.
Rect customGridFrame(int columns, int rows, int startCol, int endCol, int startRow, int endRow,
                     const DisplayGeometry& display, double outerPadding, double innerGap);

// --- Stored rules --------------------------------------------------------------------------------

// The frame as clamped fractions of the visible frame (no padding); (0, 0, 1, 1) on a degenerate
// display.
NormalizedFrame normalize(const Rect& frameAX, const DisplayGeometry& display);
// The inverse, inside V, with minimum sizes, made integral.
Rect frameForRule(const WorkspaceWindowRule& rule, const DisplayGeometry& display, double outerPadding);
Rect frameForRule(const NormalizedFrame& fractions, const DisplayGeometry& display, double outerPadding);

// --- Parking at an edge --------------------------------------------------------------------------

// The window pushed off the edge so that visibleSliver points stay on screen.
Rect stashedWindowFrameAX(const Rect& originalFrameAX, StashedWindowEdge edge, const DisplayGeometry& display,
                          double visibleSliver);
StashedWindowEdge nearestStashEdge(const Rect& frameAX, const DisplayGeometry& display);
// The handle of the slotIndex-th parked window on an edge, in AppKit space.
Rect stashHandleFrameAppKit(StashedWindowEdge edge, int slotIndex, const DisplayGeometry& display,
                            Size handleSize, double slotGap, double primaryScreenHeight);

// --- Title-bar pill and hit tests ----------------------------------------------------------------

Rect titlebarBadgeFrameAppKit(const Rect& windowFrameAX, const std::optional<Rect>& zoomButtonFrameAX,
                              WindowBadgeAnchor anchor, Size badgeSize, double primaryScreenHeight);
bool isPointInTitlebarOrResizeEdge(Point pointAX, const Rect& windowFrameAX, double titlebarHeight,
                                   double edgeMargin);
// True when any of the four components differs by strictly more than the tolerance.
bool framesDiffer(const Rect& a, const Rect& b, double tolerance);

// --- Pointer classification ----------------------------------------------------------------------

// The preset a drag released at the cursor would snap to, by edge and corner bands.
std::optional<WindowSnapPreset> detectEdgeSnapPreset(Point cursorAX, const DisplayGeometry& display,
                                                     double edgeThreshold, double cornerSize);
// The strip at the top centre of the visible frame that opens the zones dock.
bool isCursorInTopSnapDockTrigger(Point cursorAX, const DisplayGeometry& display);
// The area a dock occupies: the reserved strip when it is visible, the edge bands when it hides.
bool isPointInDockRegion(Point pointAX, const DisplayGeometry& display, double autoHideMargin);
// Where a menu for a dock icon opens, in AppKit space.
Point dockMenuAnchorAppKit(const Rect& iconFrameAX, Point cursorAX, double primaryScreenHeight);
// The wheel sector of a pointer offset (AppKit space, dy up); maximize inside the dead zone.
// Nothing for a non-finite offset.
std::optional<WindowSnapPreset> radialPreset(double dx, double dy, double deadzoneRadius);

// --- Displays ------------------------------------------------------------------------------------

// Index of the first display whose full frame contains the point, else of the first primary one,
// else 0; nothing for an empty list. Allocation-free: use it on per-event paths.
std::optional<std::size_t> displayIndexContaining(Point pointAX, std::span<const DisplayGeometry> displays);
// Looks up the rectangle's centre.
std::optional<std::size_t> displayIndexContaining(const Rect& rectAX,
                                                  std::span<const DisplayGeometry> displays);
// The same lookups returning a copy of the display.
std::optional<DisplayGeometry> displayContaining(Point pointAX, std::span<const DisplayGeometry> displays);
std::optional<DisplayGeometry> displayContaining(const Rect& rectAX,
                                                 std::span<const DisplayGeometry> displays);

// "2d:1512x982+2560x1440": count, then full-frame sizes, primary first, then left to right (top to
// bottom for displays whose left edges are within 2 points). "0d" for no displays.
std::string displayTopologySignature(std::span<const DisplayGeometry> displays);

} // namespace WindowLayoutCalculator
} // namespace tilary
