/*
 * Watches left-button presses, drags and releases and turns them into snap previews and commits
 * for another application's window. A press records the frontmost eligible window in dragSession_.
 * Drags poll that window's frame at most once per frameCheckInterval until the session confirms a
 * window drag. After that, each drag event picks either the zones dock, through its hook, or an
 * edge preset on the display under the pointer. The release then commits whichever of the two is
 * live. activePreset_, activeDisplay_ and isTopDockOpen_ carry that choice from the last drag to
 * the release, and stop() clears all of it.
 */
#include "TilaryCore/DragSnapMonitor.h"

#include "TilaryCore/WindowLayoutCalculator.h"

#include <algorithm>
#include <utility>

namespace tilary {

using platform::MonitorScope;
using platform::MouseEvent;
using platform::MouseEventType;
namespace calc = WindowLayoutCalculator;

namespace {

// Fallback height, used only when no display is connected.
constexpr double kNoScreenHeight = 900;

// Height of the first screen, which the AppKit space hangs from.
double primaryHeight(const std::vector<DisplayGeometry>& displays) {
    return displays.empty() ? kNoScreenHeight : displays.front().fullFrameAX.height;
}

bool anyFeatureOn(const TilaSettings& s) {
    return s.enableDragToSnap || s.enableTopSnapZonesBar;
}

} // namespace

DragSnapMonitor::DragSnapMonitor(const platform::Desktop& desktop, AccessibilityWindowService& windowService,
                                 SettingsProvider settingsProvider)
    : desktop_(desktop), windowService_(windowService), settingsProvider_(std::move(settingsProvider)) {}

DragSnapMonitor::~DragSnapMonitor() {
    lifetime_.end();
    // No preview withdrawal is reported here, unlike stop().
    for (auto id : std::exchange(monitors_, {}))
        desktop_.input.removeMouseMonitor(id);
}

void DragSnapMonitor::start() {
    // Clears earlier monitors first, so repeated calls never stack duplicate handlers.
    stop();
    isRunning_ = true;
    auto add = [&](MonitorScope scope, MouseEventType type, auto handler) {
        // A monitor that fails to install is skipped without notice; monitors_ holds only
        // installed ids, and isRunning_ stays true.
        if (auto id = desktop_.input.addMouseMonitor(scope, platform::maskOf(type), lifetime_.guard(handler)))
            monitors_.push_back(*id);
    };
    add(MonitorScope::global, MouseEventType::leftMouseDown,
        [this](const MouseEvent& e) { handleMouseDown(e.locationAX); });
    add(MonitorScope::global, MouseEventType::leftMouseDragged,
        [this](const MouseEvent& e) { handleDrag(e.locationAX); });
    add(MonitorScope::global, MouseEventType::leftMouseUp, [this](const MouseEvent&) { handleMouseUp(); });
    // Releases over our own windows, such as the zones dock.
    add(MonitorScope::local, MouseEventType::leftMouseUp, [this](const MouseEvent&) { handleMouseUp(); });
}

void DragSnapMonitor::stop() {
    isRunning_ = false;
    for (auto id : std::exchange(monitors_, {}))
        desktop_.input.removeMouseMonitor(id);
    dragSession_.reset();
    activePreset_.reset();
    activeDisplay_.reset();
    isTopDockOpen_ = false;
    // Reported even when no preview was showing.
    reportPreview(std::nullopt, std::nullopt);
}

TilaSettings DragSnapMonitor::settings() const {
    // Without a provider, default settings apply.
    return settingsProvider_ ? settingsProvider_() : TilaSettings{};
}

std::optional<DragSnapMonitor::EligibleWindow>
DragSnapMonitor::currentEligibleFrontmostWindow(const std::vector<std::string>& excludedBundleIDs) {
    auto app = desktop_.workspace.frontmostApplication();
    // Only regular applications that have a non-empty id qualify. Our own application and excluded
    // ids never qualify, and neither does any window whose frame cannot be read.
    if (!app || app->activationPolicy != platform::ActivationPolicy::regular) return std::nullopt;
    if (!app->applicationId || app->applicationId->empty()) return std::nullopt;
    const std::string& bundleID = *app->applicationId;
    if (bundleID == desktop_.workspace.ownApplicationId()) return std::nullopt;
    if (std::find(excludedBundleIDs.begin(), excludedBundleIDs.end(), bundleID) != excludedBundleIDs.end())
        return std::nullopt;
    auto frame = windowService_.focusedWindowFrameAX(app->pid);
    if (!frame) return std::nullopt;
    return EligibleWindow{app->pid, *frame};
}

void DragSnapMonitor::handleMouseDown(Point cursorAX) {
    const auto s = settings();
    // With both features off, the session is dropped, and each drag event checks the settings
    // again and returns.
    if (!anyFeatureOn(s)) {
        dragSession_.reset();
        return;
    }
    const auto displays = windowService_.connectedDisplays();
    const auto index = calc::displayIndexContaining(cursorAX, displays);
    const auto window = currentEligibleFrontmostWindow(s.excludedBundleIDs);
    // A pointer off every display passes a null display, and no eligible window passes absent pid
    // and frame; this is the baseline later frames are compared with.
    dragSession_.beginMouseDown(cursorAX, index ? &displays[*index] : nullptr,
                                window ? std::optional(window->pid) : std::nullopt,
                                window ? std::optional(window->frameAX) : std::nullopt);
    // The first frame check waits a full interval after the press.
    lastFrameCheckTimestamp_ = desktop_.loop.now();
}

void DragSnapMonitor::handleDrag(Point cursorAX) {
    const auto s = settings();
    if (!anyFeatureOn(s) || dragSession_.isIgnoredSequence) return;

    if (!dragSession_.isConfirmedWindowDrag) {
        const double now = desktop_.loop.now();
        // Example: last check at 1.000 s, event at 1.020 s: 0.020 < 0.035, skipped; an event at
        // 1.040 s checks.
        if (now - lastFrameCheckTimestamp_ < frameCheckInterval) return;
        lastFrameCheckTimestamp_ = now;
        const auto window = currentEligibleFrontmostWindow(s.excludedBundleIDs);
        const bool confirmed = dragSession_.updateDrag(window ? std::optional(window->pid) : std::nullopt,
                                                       window ? std::optional(window->frameAX) : std::nullopt,
                                                       moveThreshold, sizeTolerance);
        if (!confirmed) return;
    }

    // From here on: screen geometry and arithmetic only, never the accessibility interface.
    const auto displays = windowService_.connectedDisplays();
    const auto index = calc::displayIndexContaining(cursorAX, displays);
    // Off every display the current preview is left as it is.
    if (!index) return;
    const DisplayGeometry& display = displays[*index];
    const double h = primaryHeight(displays);

    if (s.enableTopSnapZonesBar) {
        const bool inStrip = calc::isCursorInTopSnapDockTrigger(cursorAX, display);
        // Once open, the dock keeps receiving updates outside the strip until its hook returns
        // false.
        if (inStrip || isTopDockOpen_) {
            auto hook = onTopDockDragUpdate;
            // Converts to AppKit by flipping y against the primary height: y 100 on a 1080-point
            // primary screen becomes 980.
            isTopDockOpen_ = hook && hook(Point{cursorAX.x, h - cursorAX.y}, display, inStrip);
            if (isTopDockOpen_) {
                // The dock shows its own preview.
                activePreset_.reset();
                return;
            }
        }
    }

    std::optional<WindowSnapPreset> preset;
    // With drag-to-snap off, preset stays empty and any shown preview is withdrawn below.
    if (s.enableDragToSnap) preset = calc::detectEdgeSnapPreset(cursorAX, display, edgeThreshold, cornerSize);

    if (preset) {
        // The same preset on the same display is reported once, not on every drag event.
        if (activePreset_ == preset && activeDisplay_ && activeDisplay_->id == display.id) return;
        activePreset_ = preset;
        activeDisplay_ = display;
        const Rect target =
            calc::targetFrame(*preset, display, displays, std::nullopt, s.outerPadding, s.innerGap);
        reportPreview(preset, calc::axToAppKit(target, h));
        return;
    }
    // Withdraws once, when the pointer leaves all snap bands.
    if (activePreset_) {
        activePreset_.reset();
        activeDisplay_.reset();
        reportPreview(std::nullopt, std::nullopt);
    }
}

void DragSnapMonitor::handleMouseUp() {
    // Read before the reset clears it.
    const bool wasConfirmed = dragSession_.isConfirmedWindowDrag;
    dragSession_.reset();

    if (!wasConfirmed) {
        const bool hadPreview = activePreset_.has_value();
        activePreset_.reset();
        activeDisplay_.reset();
        isTopDockOpen_ = false;
        // An unconfirmed sequence commits nothing and withdraws only a preview that was showing.
        if (hadPreview) reportPreview(std::nullopt, std::nullopt);
        return;
    }

    if (isTopDockOpen_) {
        isTopDockOpen_ = false;
        auto commit = onTopDockCommitIfHovered;
        // A copy of the hook is called; when it declines, the edge preset check below decides.
        if (commit && commit()) {
            activePreset_.reset();
            activeDisplay_.reset();
            return;
        }
    }
    if (!activePreset_ || !activeDisplay_) return;
    const WindowSnapPreset preset = *activePreset_;
    // Moved out before the reset so the callback gets its own copy.
    const DisplayGeometry display = std::move(*activeDisplay_);
    activePreset_.reset();
    activeDisplay_.reset();
    // The preview goes before the window moves.
    reportPreview(std::nullopt, std::nullopt);
    // Calling a copy lets the handler reassign onCommitSnap while it runs.
    if (auto snap = onCommitSnap) snap(preset, display);
}

void DragSnapMonitor::reportPreview(std::optional<WindowSnapPreset> preset, std::optional<Rect> frameAppKit) {
    // Unset callback: nothing is reported.
    if (auto report = onPreviewChanged) report(preset, frameAppKit);
}

} // namespace tilary
