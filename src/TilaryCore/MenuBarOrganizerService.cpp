/*
 * Creates, decorates and removes the toggle and the divider through the status item port. It
 * switches the divider between its two lengths. setCollapsed is reached from install, from the
 * toggle's action and from the owner, and each call is reported through onToggle.
 */
#include "TilaryCore/MenuBarOrganizerService.h"

namespace tilary {

using platform::StatusItemPort;

MenuBarOrganizerService::MenuBarOrganizerService(StatusItemPort& statusItems) : statusItems_(statusItems) {}

MenuBarOrganizerService::~MenuBarOrganizerService() {
    uninstall();
}

bool MenuBarOrganizerService::install(bool collapsedInitially) {
    if (isInstalled_) return true;
    auto toggle = statusItems_.createStatusItem(StatusItemPort::variableLength);
    if (!toggle) return false;
    auto spacer = statusItems_.createStatusItem(expandedDividerLength);
    if (!spacer) {
        // Without a divider, the toggle is removed again, so a failed install leaves no item
        // behind.
        statusItems_.removeStatusItem(*toggle);
        return false;
    }

    // An item without a button refuses these; it is kept all the same, only undecorated.
    statusItems_.setImage(*toggle, expandedToggleSymbol, installedToggleDescription);
    statusItems_.setAction(*toggle, lifetime_.guard([this] { handleToggleClick(); }));
    statusItems_.setToolTip(*toggle, toggleToolTip);

    statusItems_.setTitle(*spacer, dividerTitle);
    statusItems_.setAppearsDisabled(*spacer, true);
    statusItems_.setToolTip(*spacer, dividerToolTip);

    toggleItem_ = toggle;
    spacerItem_ = spacer;
    isInstalled_ = true;
    // Runs after isInstalled_ is set, since setCollapsed does nothing before that.
    setCollapsed(collapsedInitially);
    return true;
}

// Also works when nothing is installed: each id is removed only if present.
void MenuBarOrganizerService::uninstall() {
    if (spacerItem_) statusItems_.removeStatusItem(*spacerItem_);
    if (toggleItem_) statusItems_.removeStatusItem(*toggleItem_);
    spacerItem_.reset();
    toggleItem_.reset();
    isInstalled_ = false;
    isCollapsed_ = false;
}

void MenuBarOrganizerService::setEnabled(bool enabled, bool collapsedInitially) {
    if (enabled)
        install(collapsedInitially);
    else
        uninstall();
}

void MenuBarOrganizerService::setCollapsed(bool collapsed) {
    if (!isInstalled_) return;
    isCollapsed_ = collapsed;
    if (spacerItem_) {
        statusItems_.setLength(*spacerItem_, collapsed ? collapsedDividerLength : expandedDividerLength);
        // The glyph is hidden while collapsed and restored on expansion.
        statusItems_.setTitle(*spacerItem_, collapsed ? "" : dividerTitle);
    }
    if (toggleItem_)
        statusItems_.setImage(*toggleItem_, collapsed ? collapsedToggleSymbol : expandedToggleSymbol,
                              toggleDescription);
    // Reports even when the state did not change: setCollapsed(true) twice reports twice.
    if (onToggle) onToggle(collapsed);
}

} // namespace tilary
