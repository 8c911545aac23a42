/*
 * Parks an application's focused window almost entirely beyond a display edge, shows a handle for
 * it, and brings it back on click, on quit or at the next start. stashWindow and unstashIndex
 * change parked_, and each change then runs rebuildHandles (UI state, published only when it
 * differs) and recordsChanged (records_, the state file, the callback). A repeating timer runs
 * tuckBackPass while anything is parked: it drops dead entries and tucks peeking windows back once
 * the pointer has left. recoverFromStateFile reads the file that persist keeps current, and the
 * file also lists windows whose restore failed, so they are tried again.
 */
#include "Tilary/Overlays/EdgeStashController.h"

#include "KelKit/KelFiles.h"
#include "TilaryCore/WindowLayoutCalculator.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <utility>

namespace tilary {

namespace calc = WindowLayoutCalculator;

namespace {

constexpr double kFallbackPrimaryHeight = 900;

// Rounds each coordinate to the nearest whole number, so a rect at 12.6, 40.2 with size 800.4 x
// 600 reads "(13, 40, 800 x 600)".
std::string describeRect(const Rect& r) {
    auto n = [](double v) { return std::to_string(static_cast<long long>(std::llround(v))); };
    return "(" + n(r.x) + ", " + n(r.y) + ", " + n(r.width) + " x " + n(r.height) + ")";
}

bool grownContains(const Rect& r, double margin, Point p) {
    // A negative inset widens the rect by the margin on every side, so a 34-wide handle with a 14
    // margin tests a 62-wide area.
    return r.insetBy(-margin, -margin).contains(p);
}

} // namespace

EdgeStashController::EdgeStashController(AccessibilityWindowService& windowService,
                                         const platform::Desktop& desktop, LanguageProvider languageProvider,
                                         std::optional<std::filesystem::path> stateFile)
    : windowService_(windowService), desktop_(desktop), languageProvider_(std::move(languageProvider)),
      stateFile_(std::move(stateFile)) {
    // On application termination every parked window is restored, with the callback wrapped by the
    // lifetime guard.
    terminateObserver_ = desktop_.workspace.addObserver(
        platform::WorkspaceEvent::willTerminate,
        lifetime_.guard([this](const platform::WorkspaceNotification&) { restoreAllStashedWindows(); }));
}

EdgeStashController::~EdgeStashController() {
    // The lifetime is ended first, before the timer is cancelled and the observer removed, since
    // both callbacks were wrapped by its guard.
    lifetime_.end();
    monitor_.cancel();
    if (terminateObserver_) desktop_.workspace.removeObserver(*terminateObserver_);
}

// ===== Parking =====

std::optional<EdgeStashController::ToggleOutcome>
EdgeStashController::toggleStash(ProcessId pid, std::optional<StashedWindowEdge> edge) {
    for (std::size_t i = 0; i < parked_.size(); ++i) {
        if (parked_[i].record.pid() != pid) continue;
        // The name is copied out because unstashIndex erases the entry it comes from.
        std::string name = parked_[i].record.appName();
        unstashIndex(i);
        return ToggleOutcome{"unstashed", std::move(name)};
    }
    // Reached only when the application has no record, so stashWindow's own unstash loop finds
    // nothing here.
    if (auto record = stashWindow(pid, edge)) return ToggleOutcome{"stashed", record->appName()};
    return std::nullopt;
}

std::optional<StashedWindowRecord> EdgeStashController::stashWindow(ProcessId pid,
                                                                    std::optional<StashedWindowEdge> edge) {
    // Gated by the permission: nothing without it. Resolved before an earlier window of the
    // application comes back, which refocuses the application.
    const auto window = windowService_.focusedWindowElement(pid);
    if (!window) return std::nullopt;
    // An application holds one record: its earlier window comes back first.
    for (std::size_t i = 0; i < parked_.size(); ++i)
        if (parked_[i].record.pid() == pid) {
            unstashIndex(i);
            break;
        }
    const auto frame = windowService_.frameOf(*window);
    if (!frame) return std::nullopt;
    const auto displays = windowService_.connectedDisplays();
    const auto display = calc::displayContaining(*frame, displays);
    if (!display) return std::nullopt;

    // Without an explicit edge, the calculator picks the one nearer to the current frame.
    const StashedWindowEdge chosen = edge.value_or(calc::nearestStashEdge(*frame, *display));
    // The target keeps visibleSliver (6 points) of the window on the display.
    const Rect target = calc::stashedWindowFrameAX(*frame, chosen, *display, visibleSliver);
    const auto app = desktop_.workspace.runningApplication(pid);
    // An application with no name, or an empty one, is labelled "App".
    std::string appName =
        app && app->localizedName && !app->localizedName->empty() ? *app->localizedName : "App";
    std::string bundleID = app && app->applicationId ? *app->applicationId : "";
    std::string iconName = app && app->iconName ? *app->iconName : "";
    // Written before the move: a process killed while the window travels still leaves its way back.
    persist(ParkedWindowEntry{
        StashedWindowRecord(pid, bundleID, appName, appName, chosen, *frame, target, display->id, false),
        window->id});
    // A refused move rewrites the file without the pending entry, leaving only the parked and
    // unrestored windows.
    if (!windowService_.setWindowFrame(*window, target)) {
        persist();
        return std::nullopt;
    }
    // Some window managers keep windows (mostly) on screen: the frame they accept is the parked
    // one, so that tucking back and the next start's recovery find the window where it really is.
    Rect parkedFrame = target;
    if (const auto landed = windowService_.frameOf(*window);
        landed && calc::framesDiffer(*landed, target, landingTolerance)) {
        parkedFrame = *landed;
        // Reported once per controller, not once per window.
        if (!clampReported_) {
            clampReported_ = true;
            notice("The window manager moved a parked window to " + describeRect(*landed) + " instead of " +
                   describeRect(target) + "; parked windows stay where it puts them, with their handle");
        }
    }

    // Built again with the frame actually reached; recordsChanged then replaces the pending entry
    // in the file, which still held the target.
    StashedWindowRecord record(pid, std::move(bundleID), appName, appName, chosen, *frame, parkedFrame,
                               display->id, false);
    parked_.push_back({record, *window, std::move(iconName), false});
    rebuildHandles();
    startMonitorIfNeeded();
    recordsChanged();
    return record;
}

void EdgeStashController::unstash(const std::string& recordID) {
    for (std::size_t i = 0; i < parked_.size(); ++i)
        if (parked_[i].record.id() == recordID) {
            unstashIndex(i);
            return;
        }
}

// Takes an index into parked_; callers pass one found by their own scan.
void EdgeStashController::unstashIndex(std::size_t index) {
    // Copied before erasing, because erase destroys the element.
    const Parked gone = parked_[index];
    // Removed before the move, so the handle and file no longer list it even if the move fails;
    // the results of focusing and moving are ignored.
    parked_.erase(parked_.begin() + static_cast<std::ptrdiff_t>(index));
    (void)windowService_.focusApplication(gone.record.pid());
    (void)windowService_.setWindowFrame(gone.window, gone.record.originalFrameAX());
    rebuildHandles();
    stopMonitorIfIdle();
    recordsChanged();
}

void EdgeStashController::restoreAllStashedWindows() {
    // A moved-from vector is left in a valid but unspecified state, hence the explicit clear.
    auto all = std::move(parked_);
    parked_.clear();
    for (const auto& p : all)
        if (!windowService_.setWindowFrame(p.window, p.record.originalFrameAX()))
            unrestored_.push_back({p.record, p.window.id});
    stopMonitorIfIdle();
    rebuildHandles();
    recordsChanged();
}

// ===== Peek and tuck back =====

void EdgeStashController::peek(const std::string& recordID) {
    Parked* p = find(recordID);
    if (!p || p->record.isPeeking()) return;
    // Marked as peeking before any move, so a second hover returns early at the check above.
    p->record.setPeeking(true);
    const StashedWindowRecord record = p->record;
    const platform::WindowRef window = p->window;
    // Updates records_ only; the file and onRecordsChanged are not touched by peeking.
    syncRecords();
    auto next = state_;
    for (auto& h : next.handles)
        if (h.recordID == recordID) h.isPeeking = true;
    publish(std::move(next));

    const auto display = displayFor(record.displayID(), windowService_.connectedDisplays());
    if (!display) return;
    const Rect& original = record.originalFrameAX();
    const Rect& visible = display->visibleFrameAX;
    // The window gets its original width and is placed peekInset (42) inside the edge. With a
    // right edge at 1440 and width 800, x is 1440 - 800 - 42 = 598; with a left edge at 0, x is
    // 42.
    const double x = record.edge() == StashedWindowEdge::left ? visible.minX() + peekInset
                                                              : visible.maxX() - original.width - peekInset;
    // The parked vertical position is kept, so the peeking window sits at the height of its
    // handle.
    const Rect peekFrame{std::round(x), record.stashedFrameAX().minY(), original.width, original.height};
    (void)windowService_.focusApplication(record.pid());
    (void)windowService_.setWindowFrame(window, peekFrame);
}

void EdgeStashController::setHandleHovered(const std::string& recordID, bool hovered) {
    Parked* p = find(recordID);
    if (!p) return;
    p->hovered = hovered;
    auto next = state_;
    for (auto& h : next.handles)
        if (h.recordID == recordID) h.isHovered = hovered;
    publish(std::move(next));
    // Leaving a handle does not tuck the window back here; tuckBackPass does that once the pointer
    // is off both the handle and the window.
    if (hovered) peek(recordID);
}

bool EdgeStashController::isGone(const Parked& parked) {
    const auto app = desktop_.workspace.runningApplication(parked.record.pid());
    // A missing or terminated application counts as gone, without reading any frame.
    if (!app || app->isTerminated) return true;
    // A closed window cannot be read any more; one on another desktop still can.
    return !windowService_.frameOf(parked.window).has_value();
}

void EdgeStashController::tuckBackPass() {
    const std::size_t before = parked_.size();
    // Dead entries are dropped without moving anything and without touching unrestored_.
    std::erase_if(parked_, [this](const Parked& p) { return isGone(p); });
    if (parked_.size() != before) {
        rebuildHandles();
        recordsChanged();
    }

    const bool anyPeeking =
        std::any_of(parked_.begin(), parked_.end(), [](const Parked& p) { return p.record.isPeeking(); });
    if (anyPeeking) {
        const Point pointer = desktop_.input.pointerLocation();
        auto next = state_;
        for (auto& p : parked_) {
            if (!p.record.isPeeking()) continue;
            const auto handle = std::find_if(next.handles.begin(), next.handles.end(),
                                             [&](const auto& h) { return h.recordID == p.record.id(); });
            const bool onHandle =
                handle != next.handles.end() && grownContains(handle->frameRoot, handleHoverMargin, pointer);
            // When the frame cannot be read, the original frame stands in for the hover test.
            const Rect windowFrame = windowService_.frameOf(p.window).value_or(p.record.originalFrameAX());
            const bool onWindow = grownContains(windowFrame, windowHoverMargin, pointer);
            // The pointer on either area keeps the window out.
            if (onHandle || onWindow) continue;
            p.record.setPeeking(false);
            if (handle != next.handles.end()) handle->isPeeking = false;
            (void)windowService_.setWindowFrame(p.window, p.record.stashedFrameAX());
        }
        // Runs after the peeking flags change, so records() matches; publish skips the
        // notification when no handle changed.
        syncRecords();
        publish(std::move(next));
    }
    // Stops the timer when the erase above emptied the list.
    stopMonitorIfIdle();
}

void EdgeStashController::startMonitorIfNeeded() {
    // Starting twice would replace a live timer, so an active one or an empty list is a no-op.
    if (monitor_.isActive() || parked_.empty()) return;
    monitor_ = desktop_.loop.every(tuckBackInterval, lifetime_.guard([this] { tuckBackPass(); }));
}

void EdgeStashController::stopMonitorIfIdle() {
    if (!parked_.empty()) return;
    monitor_.cancel();
    monitor_ = {};
}

// ===== Handles and state =====

EdgeStashController::Parked* EdgeStashController::find(const std::string& recordID) {
    for (auto& p : parked_)
        if (p.record.id() == recordID) return &p;
    return nullptr;
}

std::optional<DisplayGeometry>
EdgeStashController::displayFor(std::uint32_t displayID, const std::vector<DisplayGeometry>& displays) const {
    for (const auto& d : displays)
        if (d.id == displayID) return d;
    // The display it was parked on has gone: the first one takes its handle.
    if (!displays.empty()) return displays.front();
    return std::nullopt;
}

void EdgeStashController::rebuildHandles() {
    EdgeStashUIState next;
    if (!parked_.empty()) {
        const auto displays = windowService_.connectedDisplays();
        const double primaryHeight =
            displays.empty() ? kFallbackPrimaryHeight : displays.front().fullFrameAX.height;
        const kel::KelLanguage language =
            languageProvider_ ? languageProvider_() : kel::KelLanguage::current();
        // Each handle's slot is the number of earlier handles on the same display and edge: the
        // first left handle on a display gets slot 0 and the next gets slot 1, stacking them with
        // slotGap between.
        std::vector<std::pair<std::uint32_t, StashedWindowEdge>> slotsTaken;
        for (const auto& p : parked_) {
            const auto display = displayFor(p.record.displayID(), displays);
            // Skipped only when no display is connected; the record stays parked without a handle.
            if (!display) continue;
            const StashedWindowEdge edge = p.record.edge();
            const auto slot = std::count(slotsTaken.begin(), slotsTaken.end(), std::pair{display->id, edge});
            slotsTaken.emplace_back(display->id, edge);
            const Rect appKit = calc::stashHandleFrameAppKit(edge, static_cast<int>(slot), *display,
                                                             handleSize, slotGap, primaryHeight);
            const std::string& name = p.record.appName();
            next.handles.push_back(
                {p.record.id(), edge, calc::appKitToAX(appKit, primaryHeight), name, p.iconName,
                 kel::kelText(name + " (Parked) — Hover to peek, click to unstash",
                              name + " (Park Edildi) — Bakmak için üzerine gel, geri açmak için tıkla",
                              language),
                 p.hovered, p.record.isPeeking()});
        }
    }
    // An empty parked_ publishes an empty state, which removes every handle.
    publish(std::move(next));
}

void EdgeStashController::publish(EdgeStashUIState next) {
    // Equality on the whole state keeps repeated rebuilds from notifying listeners.
    if (next == state_) return;
    state_ = std::move(next);
    changed_.notify(state_);
}

void EdgeStashController::syncRecords() {
    records_.clear();
    for (const auto& p : parked_)
        records_.push_back(p.record);
}

void EdgeStashController::recordsChanged() {
    syncRecords();
    persist();
    // Always called after persist, so the file already matches when listeners hear of a change.
    if (onRecordsChanged) onRecordsChanged(records_);
}

void EdgeStashController::notice(const std::string& text) {
    if (onNotice) onNotice(text);
}

// ===== The file =====

bool EdgeStashController::stillParked(const Rect& frame, const StashedWindowRecord& record,
                                      const std::vector<DisplayGeometry>& displays) const {
    const Rect& parked = record.stashedFrameAX();
    // Within landingTolerance of the parked frame, the window counts as parked without any display
    // check.
    if (!calc::framesDiffer(frame, parked, landingTolerance)) return true;
    // Where the window manager had not settled the frame yet (the process ended mid-move), or
    // clamped it: the same size and height, and still mostly beyond the same edge.
    if (std::abs(frame.width - parked.width) > landingTolerance ||
        std::abs(frame.height - parked.height) > landingTolerance ||
        std::abs(frame.y - parked.y) > landingTolerance)
        return false;
    const auto display = displayFor(record.displayID(), displays);
    if (!display) return false;
    const Rect& visible = display->visibleFrameAX;
    // How far the window extends beyond the visible area on the record's edge.
    const double hidden = record.edge() == StashedWindowEdge::left ? visible.minX() - frame.minX()
                                                                   : frame.maxX() - visible.maxX();
    // With a left edge at 0, width 800 and minX -794, hidden is 794, which is at least 400, so the
    // window is still parked; if it had been dragged to minX -300, hidden 300 would fail the test.
    return hidden >= frame.width / 2;
}

void EdgeStashController::persist(std::optional<ParkedWindowEntry> pending) {
    if (!stateFile_) return;
    std::vector<ParkedWindowEntry> entries;
    for (const auto& p : parked_)
        entries.push_back({p.record, p.window.id});
    // Order in the file: parked windows, then failed restores, then the pending one.
    entries.insert(entries.end(), unrestored_.begin(), unrestored_.end());
    if (pending) entries.push_back(std::move(*pending));
    std::error_code ec;
    if (entries.empty()) {
        // An empty list removes the file rather than writing an empty one; the error code absorbs
        // a file that is already missing.
        std::filesystem::remove(*stateFile_, ec);
        return;
    }
    // encode gives nothing when a frame is not finite.
    const auto bytes = ParkedWindowsFile::encode(entries);
    std::string problem;
    if (!bytes) {
        problem = "a frame is not a finite number";
    } else {
        std::filesystem::create_directories(stateFile_->parent_path(), ec);
        // Written with owner-only permissions (0600).
        auto written = kel::writeFileAtomically(*stateFile_, *bytes, 0600);
        if (!written) problem = written.error().description();
    }
    if (problem.empty()) {
        // A success re-arms the report, so the next failure is reported again.
        writeFailureReported_ = false;
        return;
    }
    // Once per run of failures: the file is rewritten on every change.
    if (writeFailureReported_) return;
    writeFailureReported_ = true;
    notice("The list of parked windows could not be saved (" + problem +
           "); they come back at quit, but not after a crash");
}

EdgeStashController::Recovery EdgeStashController::recoverFromStateFile() {
    Recovery result;
    if (!stateFile_) return result;
    auto read = kel::readFile(*stateFile_, ParkedWindowsFile::maxFileBytes);
    std::optional<std::vector<ParkedWindowEntry>> entries;
    if (read) {
        entries = ParkedWindowsFile::decode(*read);
        if (!entries) result.problem = "the file is damaged";
    } else if (read.error().kind() == kel::KelFileError::Kind::missing) {
        // No file means nothing was parked, so the result is empty and has no problem.
        return result;
    } else {
        result.problem = read.error().description();
    }
    // Reached both when the read failed for another reason and when decoding failed.
    if (!entries) {
        // Kept for a person to look at, and out of the way of the next start.
        auto aside = *stateFile_;
        aside += ".damaged";
        std::error_code ec;
        std::filesystem::rename(*stateFile_, aside, ec);
        result.problem +=
            ec ? "; it could not be set aside (" + ec.message() + ")" : "; set aside as " + aside.string();
        return result;
    }
    std::vector<ParkedWindowEntry> failed;
    const auto displays = windowService_.connectedDisplays();
    for (const auto& e : *entries) {
        const platform::WindowRef window{e.record.pid(), e.windowID};
        const auto app = desktop_.workspace.runningApplication(e.record.pid());
        const auto frame = windowService_.frameOf(window);
        // A window that moved since was taken care of by someone else.
        if (!app || app->isTerminated || !frame || !stillParked(*frame, e.record, displays)) {
            ++result.dropped;
            continue;
        }
        if (windowService_.setWindowFrame(window, e.record.originalFrameAX()))
            ++result.restored;
        else
            failed.push_back(e);
    }
    // Replaces unrestored_ rather than appending, because recovery runs before anything is parked.
    unrestored_ = std::move(failed);
    // Rewrites the file with only the windows that failed; when there are none, the file is
    // removed.
    persist();
    return result;
}

} // namespace tilary
