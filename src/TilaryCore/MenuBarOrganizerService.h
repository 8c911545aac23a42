#pragma once
// Tidies the status area with two items of its own: a thin divider and, to its right, a toggle.
// The user moves the icons to hide to the left of the divider; collapsing widens the divider so
// far that it pushes them out of view, expanding shrinks it back so they return. Knows nothing of
// settings: the owner installs it and listens to onToggle. Main thread only.

#include "Platform/Lifetime.h"
#include "Platform/StatusItemPort.h"

#include <functional>
#include <memory>
#include <optional>

namespace tilary {

class MenuBarOrganizerService {
public:
    static constexpr double expandedDividerLength = 14;
    static constexpr double collapsedDividerLength = 10'000;
    // U+2502 (box drawings light vertical): escaped because on screen it passes for the ASCII bar.
    static constexpr const char* dividerTitle = "\u2502";
    static constexpr const char* expandedToggleSymbol = "chevron.right.2";
    static constexpr const char* collapsedToggleSymbol = "chevron.left.2";
    static constexpr const char* installedToggleDescription = "Tilary Menu Bar Toggle";
    static constexpr const char* toggleDescription = "Toggle Menu Bar";
    static constexpr const char* toggleToolTip =
        "Tilary: Click to hide/show Menu Bar icons to the left of the divider";
    static constexpr const char* dividerToolTip =
        "Tilary Divider (⌘-drag icons left of this bar to auto-hide)";

    explicit MenuBarOrganizerService(platform::StatusItemPort& statusItems);
    // Removes both items without a report.
    ~MenuBarOrganizerService();
    MenuBarOrganizerService(const MenuBarOrganizerService&) = delete;
    MenuBarOrganizerService& operator=(const MenuBarOrganizerService&) = delete;

    // Creates the toggle, then the divider (which the status area shows to the toggle's left), and
    // applies the initial state with a report. Does nothing when installed. False when the status
    // area is unavailable: then nothing is kept and a later call tries again.
    bool install(bool collapsedInitially);
    // Removes both items and forgets the collapsed state, without a report.
    void uninstall();
    void setEnabled(bool enabled, bool collapsedInitially);
    // Does nothing (and reports nothing) unless installed.
    void setCollapsed(bool collapsed);
    // The toggle's action.
    void handleToggleClick() { setCollapsed(!isCollapsed_); }

    bool isCollapsed() const { return isCollapsed_; }
    bool isInstalled() const { return isInstalled_; }
    std::optional<platform::StatusItemId> toggleItem() const { return toggleItem_; }
    std::optional<platform::StatusItemId> spacerItem() const { return spacerItem_; }

    // Called after every change made by setCollapsed, with the new state.
    std::function<void(bool collapsed)> onToggle;

private:
    platform::StatusItemPort& statusItems_;
    std::optional<platform::StatusItemId> toggleItem_;
    std::optional<platform::StatusItemId> spacerItem_;
    bool isCollapsed_ = false;
    bool isInstalled_ = false;
    platform::Lifetime lifetime_; // last: dies first
};

} // namespace tilary
