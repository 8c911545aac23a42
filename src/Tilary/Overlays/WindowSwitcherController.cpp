/*
 * Builds the switcher panel's state and acts on it. show assembles a fresh WindowSwitcherUIState
 * from the window service, the per-application icon cache and the workspace, and publish swaps it
 * in, notifying only on a real change; setQuery and select edit state_ in place and notify
 * directly. The filtered list is recomputed from query and windows on every filteredWindows call,
 * so selectedIndex can point past it and is clamped wherever it is used. close keeps the panel
 * open and schedules a reload on the loop, which the destructor ends.
 */
#include "Tilary/Overlays/WindowSwitcherController.h"

#include "KelKit/Localization/KelCodePoints.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace tilary {

namespace {

// Lower case of every code point; plain ASCII is copied byte by byte.
void appendLowered(std::string& out, std::string_view s) {
    // The buffer is cleared first, so one string can be reused from call to call without
    // leftovers.
    out.clear();
    out.reserve(s.size());
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s.front());
        if (c < 0x80) {
            // ASCII capitals are shifted by hand; every other byte below 0x80 is copied unchanged.
            out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : static_cast<char>(c));
            s.remove_prefix(1);
            continue;
        }
        // A byte of 0x80 or more starts a multi-byte sequence: decodeFirst gives its code point
        // and how many bytes to skip.
        const auto d = kel::codepoints::decodeFirst(s);
        kel::codepoints::appendLowercased(out, d.codePoint);
        s.remove_prefix(d.length);
    }
}

bool containsLowered(std::string_view text, std::string_view loweredQuery, std::string& scratch) {
    // The same scratch string serves all three fields of a window, so its buffer is allocated once
    // per match.
    appendLowered(scratch, text);
    return scratch.find(loweredQuery) != std::string::npos;
}

} // namespace

std::string WindowSwitcherController::normalizedQuery(std::string_view query) {
    std::string out;
    // Trimming before lowering makes a query of only spaces empty, and an empty query matches
    // every window.
    appendLowered(out, kel::codepoints::trimmed(query));
    return out;
}

bool WindowSwitcherController::matches(const ManagedWindowInfo& window, std::string_view loweredQuery) {
    if (loweredQuery.empty()) return true;
    std::string scratch;
    return containsLowered(window.appName, loweredQuery, scratch) ||
           containsLowered(window.title, loweredQuery, scratch) ||
           containsLowered(window.bundleID, loweredQuery, scratch);
}

std::vector<ManagedWindowInfo> WindowSwitcherUIState::filteredWindows() const {
    // Normalised once per call, not once per window.
    const std::string q = WindowSwitcherController::normalizedQuery(query);
    std::vector<ManagedWindowInfo> out;
    for (const auto& w : windows) {
        // The application filter applies before the query; a window must pass both.
        if (applicationFilter && w.pid != *applicationFilter) continue;
        if (WindowSwitcherController::matches(w, q)) out.push_back(w);
    }
    return out;
}

std::optional<ManagedWindowInfo> WindowSwitcherUIState::selectedWindow() const {
    auto filtered = filteredWindows();
    if (filtered.empty()) return std::nullopt;
    // With 3 filtered windows and selectedIndex 7, the third one is returned; a negative index
    // gives the first.
    const int i = std::clamp(selectedIndex, 0, static_cast<int>(filtered.size()) - 1);
    return std::move(filtered[static_cast<std::size_t>(i)]);
}

WindowSwitcherController::WindowSwitcherController(const platform::Desktop& desktop,
                                                   AccessibilityWindowService& windowService,
                                                   LanguageProvider languageProvider)
    : desktop_(desktop), windowService_(windowService), languageProvider_(std::move(languageProvider)) {}

WindowSwitcherController::~WindowSwitcherController() {
    // The refresh closure captures this; its guard is ended and its timer cancelled before the
    // members go away.
    lifetime_.end();
    refresh_.cancel();
}

void WindowSwitcherController::reloadWindows(WindowSwitcherUIState& next) {
    next.windows = windowService_.listVisibleWindows();
    next.appIcons.clear();
    next.appIconImages.clear();
    // The processes that have listed windows. A cached entry is reused only while the process it
    // was read from is still among them.
    std::set<platform::ProcessId> listedPids;
    for (const auto& w : next.windows)
        listedPids.insert(w.pid);
    // One entry per listed process, from the cache where its application's entry still holds.
    std::vector<std::pair<const ManagedWindowInfo*, std::optional<ApplicationIcons>>> processes;
    std::vector<platform::ProcessId> unread;
    std::set<platform::ProcessId> seen;
    for (const auto& w : next.windows) {
        // Each process is handled once, at its first listed window.
        if (!seen.insert(w.pid).second) continue;
        const auto cached =
            w.bundleID.empty() ? iconsByApplication_.end() : iconsByApplication_.find(w.bundleID);
        if (cached != iconsByApplication_.end() && listedPids.count(cached->second.pid)) {
            processes.emplace_back(&w, cached->second);
        } else {
            processes.emplace_back(&w, std::nullopt);
            unread.push_back(w.pid);
        }
    }
    // The unread ones in one pass each: per process, every read waits for the server.
    std::map<platform::ProcessId, std::string> names;
    std::map<platform::ProcessId, platform::IconImage> images;
    // One unread process asks for just that application; several cost a single pass over all
    // running applications.
    if (unread.size() == 1) {
        if (const auto app = desktop_.workspace.runningApplication(unread.front()); app && app->iconName)
            names[app->pid] = *app->iconName;
    } else if (!unread.empty()) {
        for (auto& app : desktop_.workspace.runningApplications())
            if (app.iconName) names[app.pid] = *app.iconName;
    }
    // Read even beside a named icon: the name may not resolve in the icon theme.
    if (!unread.empty()) images = desktop_.workspace.applicationIconImages(unread, iconSide);

    std::map<std::string, ApplicationIcons> listed;
    for (auto& [w, cached] : processes) {
        ApplicationIcons icons;
        if (cached) {
            icons = std::move(*cached);
        } else {
            icons.pid = w->pid;
            // An empty icon name counts as no name.
            if (auto it = names.find(w->pid); it != names.end() && !it->second.empty())
                icons.name = it->second;
            if (auto it = images.find(w->pid); it != images.end()) icons.image = std::move(it->second);
        }
        if (icons.name) next.appIcons[w->pid] = *icons.name;
        if (icons.image) next.appIconImages[w->pid] = *icons.image;
        // The first process of an application keeps the entry; the others share it.
        if (!w->bundleID.empty()) listed.emplace(w->bundleID, std::move(icons));
    }
    // The cache is replaced wholesale, so applications with no listed windows this time drop out
    // of it.
    iconsByApplication_ = std::move(listed);
}

void WindowSwitcherController::show() {
    show({}, std::nullopt);
}

void WindowSwitcherController::show(std::string initialQuery,
                                    std::optional<platform::ProcessId> applicationFilter) {
    // A pending refresh from close would otherwise overwrite this fresh state with a copy of the
    // old one.
    refresh_.cancel();
    WindowSwitcherUIState next;
    next.visible = true;
    next.query = std::move(initialQuery);
    next.selectedIndex = 0;
    next.applicationFilter = applicationFilter;
    next.displays = windowService_.connectedDisplays();
    reloadWindows(next);
    next.language = languageProvider_ ? languageProvider_() : kel::KelLanguage(kel::KelLanguage::en);
    next.frame = hudFrame(next.displays, desktop_.input.pointerLocation());
    publish(std::move(next));
}

platform::Rect WindowSwitcherController::hudFrame(const std::vector<DisplayGeometry>& displays,
                                                  platform::Point pointerAX) {
    // With no displays, the panel is centred in 0, 0, 1440 x 900: x = 720 - 340 = 380, y = 450 -
    // 230 - 30 = 190.
    platform::Rect visible{0, 0, 1440, 900};
    if (!displays.empty()) {
        visible = displays.front().visibleFrameAX;
        for (const auto& d : displays)
            if (d.fullFrameAX.contains(pointerAX)) {
                visible = d.visibleFrameAX;
                break;
            }
    }
    const double midX = visible.x + visible.width / 2;
    const double midY = visible.y + visible.height / 2;
    // Rounded to whole points. For a visible frame at 0, 25, 1440 x 875, the panel is at x 380, y
    // round(462.5 - 260) = 203.
    return {std::round(midX - hudWidth / 2), std::round(midY - hudHeight / 2 - 30), hudWidth, hudHeight};
}

void WindowSwitcherController::hide() {
    // Hiding copies the current state, so query, list and filter survive until the next show
    // replaces them.
    if (!state_.visible) return;
    WindowSwitcherUIState next = state_;
    next.visible = false;
    publish(std::move(next));
}

// Per keystroke and per arrow key the state changes in place: no copy of the window list.
void WindowSwitcherController::setQuery(std::string query) {
    // The same query with a moved selection still resets the selection to the first row.
    if (query == state_.query && state_.selectedIndex == 0) return;
    state_.query = std::move(query);
    state_.selectedIndex = 0;
    changed_.notify(state_);
}

void WindowSwitcherController::select(int index) {
    // No range check here: an out-of-range index is stored and clamped where it is used.
    if (index == state_.selectedIndex) return;
    state_.selectedIndex = index;
    changed_.notify(state_);
}

bool WindowSwitcherController::handleKey(kel::KelPanelKey key) {
    if (!state_.visible) return false;
    using kel::KelPanelKey;
    switch (key) {
    case KelPanelKey::up:
    case KelPanelKey::down: {
        const int count = static_cast<int>(state_.filteredWindows().size());
        if (count == 0) return true;
        // A stale index is clamped before wrapping. With 4 rows, Up from 0 gives 3 and Down from 3
        // gives 0.
        const int current = std::clamp(state_.selectedIndex, 0, count - 1);
        select(key == KelPanelKey::up ? (current + count - 1) % count : (current + 1) % count);
        return true;
    }
    case KelPanelKey::escape:
        hide();
        return true;
    case KelPanelKey::enter: {
        const auto selected = state_.selectedWindow();
        // Nothing is hidden in this case, and false lets the key go on.
        if (!selected || !onFocusWindow) return false;
        hide();
        onFocusWindow(*selected);
        return true;
    }
    default:
        return false;
    }
}

void WindowSwitcherController::hoverRow(int index) {
    // A negative row is ignored; one past the end is stored and clamped later.
    if (!state_.visible || index < 0) return;
    select(index);
}

// Each action works on a copy: hiding may replace the list the reference points into.
void WindowSwitcherController::focus(const ManagedWindowInfo& window) {
    const ManagedWindowInfo w = window;
    hide();
    if (onFocusWindow) onFocusWindow(w);
}

void WindowSwitcherController::snap(const ManagedWindowInfo& window, WindowSnapPreset preset,
                                    std::optional<int> displayIndex) {
    const ManagedWindowInfo w = window;
    hide();
    if (onSnapWindow) onSnapWindow(w, preset, displayIndex);
}

void WindowSwitcherController::swapWithFrontmost(const ManagedWindowInfo& window) {
    const ManagedWindowInfo w = window;
    hide();
    if (onSwapWithFrontmost) onSwapWithFrontmost(w);
}

void WindowSwitcherController::stash(const ManagedWindowInfo& window) {
    const ManagedWindowInfo w = window;
    hide();
    if (onStashWindow) onStashWindow(w);
}

void WindowSwitcherController::close(const ManagedWindowInfo& window) {
    const ManagedWindowInfo w = window;
    // Unlike the other actions, the panel stays open and the callback runs first.
    if (onCloseWindow) onCloseWindow(w);
    // A second close within the delay replaces the first refresh, so only one reload runs,
    // closeRefreshDelay after the last close.
    refresh_.cancel();
    // The window goes away asynchronously; the list is read again once it has.
    refresh_ = desktop_.loop.after(closeRefreshDelay, lifetime_.guard([this] {
        // Copied when the timer fires, so the query, selection, filter and frame in effect then
        // are kept.
        WindowSwitcherUIState next = state_;
        reloadWindows(next);
        publish(std::move(next));
    }));
}

void WindowSwitcherController::publish(WindowSwitcherUIState next) {
    // The whole state is compared, windows and icons included, so a reload that finds nothing new
    // stays silent.
    if (next == state_) return;
    state_ = std::move(next);
    changed_.notify(state_);
}

} // namespace tilary
