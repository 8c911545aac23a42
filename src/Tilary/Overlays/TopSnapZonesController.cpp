/*
 * The zones dock's geometry and its drag state. dockRect places a fixed-size panel in the
 * display's visible frame, keepOpenRect grows it, and hitTestZone maps a root point to a zone of
 * the built-in templates through card columns and a vertical band. updateDrag opens the dock only
 * from the trigger strip, keeps it open while the pointer stays in the keep-open area, and moves
 * the shared preview when the hovered zone changes. commitIfHovered commits what the last
 * updateDrag recorded in hoveredZone_ and currentDisplay_, then closes through hide like every
 * other exit.
 */
#include "Tilary/Overlays/TopSnapZonesController.h"

#include "TilaryCore/SnapZoneTemplate.h"
#include "TilaryCore/WindowLayoutCalculator.h"

#include <algorithm>
#include <utility>

namespace tilary {

using platform::Point;

namespace {

// Containment as the AppKit space counts it (bottom edge there, top edge here, included), so the
// dock's edges behave as the description's numbers say.
bool containsFlipped(const Rect& r, Point p) {
    // The x range includes the left edge and excludes the right, but on y the top edge is excluded
    // and the bottom included: for a dock whose minY is 33, a pointer at y 33 is outside and one
    // at y 33.5 is inside.
    return p.x >= r.minX() && p.x < r.maxX() && p.y > r.minY() && p.y <= r.maxY();
}

} // namespace

TopSnapZonesController::TopSnapZonesController(SnapPreviewOverlayController& preview,
                                               SettingsProvider settingsProvider,
                                               LanguageProvider languageProvider)
    : preview_(preview), settingsProvider_(std::move(settingsProvider)),
      languageProvider_(std::move(languageProvider)) {
    // Seeded here so that the first updateDrag reports a language change only when the provider's
    // answer really differs.
    state_.language = language();
}

Rect TopSnapZonesController::dockRect(const DisplayGeometry& display) {
    const Rect& v = display.visibleFrameAX;
    // For a visible frame at x 0, y 25, width 1440, the dock is at x 720 - 328 = 392, y 33, size
    // 656 x 108.
    return {v.midX() - dockSize.width / 2, v.minY() + dockTopInset, dockSize.width, dockSize.height};
}

Rect TopSnapZonesController::keepOpenRect(const Rect& dockRectRoot) {
    // Negative insets grow the rectangle by 36 on each side and 28 above and below, so 656 x 108
    // becomes 728 x 164.
    return dockRectRoot.insetBy(-keepOpenHorizontal, -keepOpenVertical);
}

double TopSnapZonesController::cardWidth(double dockWidth) {
    const auto n = static_cast<double>(SnapZoneTemplate::builtInTemplates().size());
    // The width left after two cardsInset margins and n - 1 spacings is split evenly: with six
    // templates, (656 - 28 - 50) / 6 ≈ 96.33.
    return (dockWidth - 2 * cardsInset - cardSpacing * (n - 1)) / n;
}

const SnapZoneRect* TopSnapZonesController::hitTestZone(Point cursorRoot, const Rect& dockRectRoot) {
    if (!containsFlipped(dockRectRoot, cursorRoot)) return nullptr;
    const double dy = cursorRoot.y - dockRectRoot.minY();
    // dy is measured from the dock's top edge; outside 12..78, even inside the dock, nothing is
    // hit.
    if (dy < hitBandTop || dy > hitBandBottom) return nullptr;
    // v is 0 at the miniature's top (14) and 1 at its bottom (74). The band reaches 12 and 78, so
    // clamping makes points just outside the miniature count as its top or bottom edge.
    const double v = std::clamp((dy - miniatureTop) / miniatureHeight, 0.0, 1.0);

    const auto& templates = SnapZoneTemplate::builtInTemplates();
    const double w = cardWidth(dockRectRoot.width);
    // A dock too narrow for the cards would give a zero or negative width to divide by.
    if (w <= 0) return nullptr;
    const double dx = cursorRoot.x - dockRectRoot.minX();
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const double left = cardsInset + (w + cardSpacing) * static_cast<double>(i);
        // Points in the gap between two cards match neither card and end at the final null.
        if (dx < left || dx > left + w) continue;
        // u is the fraction across card i, in the same 0..1 units as the zone rectangles. Zone
        // edges are inclusive, so on a shared border the zone listed first wins.
        const double u = (dx - left) / w;
        for (const auto& zone : templates[i].zones)
            if (zone.x <= u && u <= zone.x + zone.width && zone.y <= v && v <= zone.y + zone.height)
                return &zone;
        // The pointer is on this card but on none of its zones, and no other card can contain it.
        return nullptr;
    }
    return nullptr;
}

kel::KelLanguage TopSnapZonesController::language() const {
    return languageProvider_ ? languageProvider_() : kel::KelLanguage::current();
}

Rect TopSnapZonesController::zoneFrame(const SnapZoneRect& zone, const DisplayGeometry& display) const {
    // Settings are read only when a zone is newly hovered or committed, so a padding change
    // applies from the next preview on.
    const TilaSettings settings = settingsProvider_ ? settingsProvider_() : TilaSettings{};
    return WindowLayoutCalculator::frameForZone(zone, display, settings.outerPadding, settings.innerGap);
}

bool TopSnapZonesController::updateDrag(Point cursorRoot, const DisplayGeometry& display,
                                        bool inTriggerStrip) {
    const Rect dock = dockRect(display);
    // Closes unless the pointer is in the strip, or the dock is already open and the pointer is
    // inside the keep-open area; hide notifies only if something was shown.
    if (!inTriggerStrip && (!state_.visible || !containsFlipped(keepOpenRect(dock), cursorRoot))) {
        hide();
        return false;
    }

    bool changed = false;
    if (!state_.visible) {
        // Whatever an edge showed would not be what a release over the dock does.
        preview_.hide();
        state_.visible = true;
        changed = true;
    }
    // Displays are compared by value, so a display whose geometry changed counts as a new one.
    if (!currentDisplay_ || *currentDisplay_ != display) {
        // A zone previewed on another display is a different target, even with the same id.
        if (currentDisplay_) hoveredZone_ = nullptr;
        currentDisplay_ = display;
    }
    if (state_.dockFrame != dock) {
        state_.dockFrame = dock;
        changed = true;
    }
    if (const auto lang = language(); state_.language != lang) {
        state_.language = lang;
        changed = true;
    }

    const SnapZoneRect* zone = hitTestZone(cursorRoot, dock);
    // Pointer identity is enough because zones point into the templates, which live forever; the
    // preview is re-shown only when the zone changes.
    if (zone && zone != hoveredZone_) {
        hoveredZone_ = zone;
        state_.hoveredZoneID = zone->id;
        changed = true;
        preview_.show(zoneFrame(*zone, display), zone->label(state_.language));
    } else if (!zone && state_.hoveredZoneID) {
        hoveredZone_ = nullptr;
        state_.hoveredZoneID.reset();
        changed = true;
        preview_.hide();
    }
    // At most one notification per event, whatever combination of fields changed.
    if (changed) changed_.notify(state_);
    return true;
}

bool TopSnapZonesController::commitIfHovered() {
    if (!hoveredZone_ || !currentDisplay_) {
        hide();
        return false;
    }
    // Frame and label are taken before hide, which clears hoveredZone_ and currentDisplay_.
    const Rect frame = zoneFrame(*hoveredZone_, *currentDisplay_);
    const std::string label = hoveredZone_->label(language());
    // Closed before the window moves, as an edge preview is withdrawn before its snap.
    hide();
    if (auto commit = onCommitZoneRect) commit(frame, label);
    return true;
}

void TopSnapZonesController::hide() {
    hoveredZone_ = nullptr;
    currentDisplay_.reset();
    // Read before the reset, so listeners hear of the close only if the dock was open or a zone
    // was hovered; the preview is withdrawn in either case.
    const bool changed = state_.visible || state_.hoveredZoneID;
    state_.visible = false;
    state_.hoveredZoneID.reset();
    preview_.hide();
    if (changed) changed_.notify(state_);
}

} // namespace tilary
