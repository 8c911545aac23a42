/*
 * Opens the wheel at the pointer, fixes the target process and display at that moment, follows the
 * pointer through mouse monitors, and ends with commit() or hide(). show() picks the target from
 * the focused window, or else from the frontmost application when that is not this one, or else
 * from the external provider. It then publishes the open state, schedules the first preview and
 * installs the monitors. pointerMoved() maps the pointer's offset to a preset and moves the shared
 * preview. Every deferred callback is made through lifetime_.guard, and publish() drops repeats of
 * the same state.
 */
#include "Tilary/Overlays/RadialSnapWheelController.h"

#include "TilaryCore/WindowLayoutCalculator.h"

#include <utility>

namespace tilary {

RadialSnapWheelController::RadialSnapWheelController(const platform::Desktop& desktop,
                                                     AccessibilityWindowService& windowService,
                                                     SnapPreviewOverlayController& preview,
                                                     SettingsProvider settingsProvider,
                                                     LanguageProvider languageProvider,
                                                     TargetProvider externalTarget)
    : desktop_(desktop), windowService_(windowService), preview_(preview),
      settingsProvider_(std::move(settingsProvider)), languageProvider_(std::move(languageProvider)),
      externalTarget_(std::move(externalTarget)) {}

RadialSnapWheelController::~RadialSnapWheelController() {
    // The lifetime the guarded timer and monitor callbacks were made from ends before the timer is
    // cancelled and the monitors are removed.
    lifetime_.end();
    initialPreview_.cancel();
    removeMonitors();
}

WindowSnapPreset RadialSnapWheelController::presetAt(platform::Point centerAX, platform::Point pointAX) {
    // The y difference is taken as centre minus pointer so that up is positive: with the centre at
    // (500,400) and the pointer at (500,300), radialPreset gets dx 0 and dy 100. When it gives no
    // preset, the choice is maximize, the preset the wheel opens with.
    return WindowLayoutCalculator::radialPreset(pointAX.x - centerAX.x, centerAX.y - pointAX.y,
                                                deadzoneRadius)
        .value_or(WindowSnapPreset::maximize);
}

void RadialSnapWheelController::show() {
    const auto displays = windowService_.connectedDisplays();
    const platform::Point pointer = desktop_.input.pointerLocation();
    // Without a provider, default settings apply, so excludedBundleIDs and the paddings take their
    // default values.
    const TilaSettings settings = settingsProvider_ ? settingsProvider_() : TilaSettings{};

    // Cleared on every opening so that a target from an earlier opening is never reused when no
    // window is found now.
    targetPID_.reset();
    targetDisplay_.reset();
    // A focused window outside the excluded bundles gives both the process and the display the
    // preview is drawn on.
    if (const auto snapshot = windowService_.focusedWindowSnapshot(settings.excludedBundleIDs)) {
        targetPID_ = snapshot->pid;
        targetDisplay_ = snapshot->display;
    } else {
        const auto front = desktop_.workspace.frontmostApplication();
        // An application with no id is never taken for this one.
        const bool ownFront =
            front && front->applicationId && front->applicationId == desktop_.workspace.ownApplicationId();
        // Our own panel in front is never the target: the application before it is.
        if (front && !ownFront)
            targetPID_ = front->pid;
        else if (externalTarget_)
            targetPID_ = externalTarget_();
        // Without a focused window, the display comes from the pointer; when none contains it, the
        // target display stays empty and showPreview() draws nothing.
        targetDisplay_ = WindowLayoutCalculator::displayContaining(pointer, displays);
    }

    // Cached here so that showPreview() reads no screens during pointer moves.
    displays_ = displays;
    previewShown_ = false;
    center_ = pointer;
    RadialWheelUIState next;
    next.visible = true;
    // Centred on the pointer: a pointer at (1000,500) gives the frame (876,376,248,248).
    next.frame = {pointer.x - wheelSize / 2, pointer.y - wheelSize / 2, wheelSize, wheelSize};
    next.activePreset = WindowSnapPreset::maximize;
    next.language = languageProvider_ ? languageProvider_() : kel::KelLanguage(kel::KelLanguage::en);
    publish(next);
    // The preview follows once the wheel is on screen: making its window (as large as a display)
    // takes longer than the wheel's own first paint, which would otherwise wait for it.
    initialPreview_.cancel();
    // Skipped when a pointer move already showed a preview, or when the wheel closed within the
    // delay.
    initialPreview_ = desktop_.loop.after(initialPreviewDelay, lifetime_.guard([this] {
        if (state_.visible && !previewShown_) showPreview(state_.activePreset);
    }));

    // Monitors from an earlier show() are removed first, so re-centring an open wheel does not
    // double them.
    removeMonitors();
    using platform::MouseEventType;
    // Filters by type because the global handler below forwards its events here as well.
    const auto moved = lifetime_.guard([this](const platform::MouseEvent& e) {
        if (e.type == MouseEventType::mouseMoved || e.type == MouseEventType::leftMouseDragged)
            pointerMoved(e.locationAX);
    });
    // A monitor that could not be added is simply not recorded, so removeMonitors() only removes
    // ids that exist.
    if (auto id = desktop_.input.addMouseMonitor(platform::MonitorScope::local,
                                                 platform::maskOf(MouseEventType::mouseMoved), moved))
        monitors_.push_back(*id);
    // A press anywhere commits; it is acted on from the loop so that the monitor is not removed
    // from inside its own call.
    const auto global = lifetime_.guard([this, moved](const platform::MouseEvent& e) {
        // commit() runs later from the loop and removes this very monitor, which must not happen
        // while the monitor is calling us.
        if (e.type == MouseEventType::leftMouseDown) {
            desktop_.loop.post(lifetime_.guard([this] { commit(); }));
            return;
        }
        // Any other event the global monitor delivers is treated as a move.
        moved(e);
    });
    if (auto id = desktop_.input.addMouseMonitor(platform::MonitorScope::global,
                                                 platform::maskOf(MouseEventType::mouseMoved) |
                                                     platform::maskOf(MouseEventType::leftMouseDown),
                                                 global))
        monitors_.push_back(*id);
}

void RadialSnapWheelController::hide() {
    // Monitors and the pending preview are dropped even when the wheel is already closed.
    removeMonitors();
    initialPreview_.cancel();
    if (!state_.visible) return;
    RadialWheelUIState next = state_;
    next.visible = false;
    publish(next);
    // The preview is shared, so this withdraws whatever any producer is showing at the moment.
    preview_.hide();
}

void RadialSnapWheelController::pointerMoved(platform::Point pointAX) {
    if (!state_.visible) return;
    const WindowSnapPreset preset = presetAt(center_, pointAX);
    // An unchanged sector neither republishes nor redraws the preview.
    if (preset == state_.activePreset) return;
    RadialWheelUIState next = state_;
    next.activePreset = preset;
    publish(next);
    showPreview(preset);
}

void RadialSnapWheelController::commit() {
    if (!state_.visible) return;
    const WindowSnapPreset preset = state_.activePreset;
    // The preset and the target are read before hide(), and onCommitSnap runs only after the wheel
    // is closed and its monitors are gone.
    const auto pid = targetPID_;
    hide();
    // With no target or no handler installed, the wheel closes and nothing is reported.
    if (pid && onCommitSnap) onCommitSnap(*pid, preset);
}

bool RadialSnapWheelController::handleEscape() {
    if (!state_.visible) return false;
    hide();
    return true;
}

void RadialSnapWheelController::showPreview(WindowSnapPreset preset) {
    // Without a target display, previewShown_ stays false.
    if (!targetDisplay_) return;
    const TilaSettings settings = settingsProvider_ ? settingsProvider_() : TilaSettings{};
    // Settings are read again here, so the preview uses the current outer padding and inner gap.
    const Rect frame = WindowLayoutCalculator::targetFrame(preset, *targetDisplay_, displays_, std::nullopt,
                                                           settings.outerPadding, settings.innerGap);
    preview_.show(frame, preset.title(state_.language));
    previewShown_ = true;
}

void RadialSnapWheelController::removeMonitors() {
    for (auto id : monitors_)
        desktop_.input.removeMouseMonitor(id);
    monitors_.clear();
}

void RadialSnapWheelController::publish(RadialWheelUIState next) {
    // An equal state notifies no one, so subscribers see only real changes.
    if (next == state_) return;
    state_ = std::move(next);
    changed_.notify(state_);
}

} // namespace tilary
