/*
 * Builds a running application's dock-button menu as a tree of tagged items and runs the menu's
 * life. The interceptor's right-click handler calls presentMenu, which dismisses any earlier menu
 * and builds and tags the tree. It then publishes the tree at once, or holds it in pending_ until
 * the swallowed release arrives or releaseWaitLimit passes. Every state change goes through
 * publish, which drops equal states. The view reports highlights, Alt, choices and closing by tag.
 * choose turns a tag into a report to the owner or a direct workspace call, using activeHit_ and
 * activeDockItem_, which stay set after the menu closes until the next presentMenu or dismiss.
 */
#include "Tilary/Overlays/DockContextMenuController.h"

#include "KelKit/KelTextUtil.h"
#include "TilaryCore/WindowLayoutCalculator.h"

#include <utility>

namespace tilary {

using kel::KelLanguage;
using kel::kelText;
namespace calc = WindowLayoutCalculator;

namespace {

// A separator carries only its kind, and assignTags leaves its tag at 0, so find can never return
// it.
DockMenuItem separator() {
    return DockMenuItem{.kind = DockMenuItemKind::separator};
}

DockMenuItem sectionHeader(std::string id, std::string title) {
    return DockMenuItem{
        .id = std::move(id), .kind = DockMenuItemKind::sectionHeader, .title = std::move(title)};
}

DockMenuItem action(std::string id, std::string title, std::string_view symbol, DockMenuCommand command,
                    DockMenuPayload payload = {}) {
    return DockMenuItem{.id = std::move(id),
                        .kind = DockMenuItemKind::action,
                        .title = std::move(title),
                        .symbol = std::string(symbol),
                        .command = command,
                        .payload = std::move(payload)};
}

DockMenuItem submenu(std::string id, std::string title, std::string_view symbol,
                     std::vector<DockMenuItem> children) {
    return DockMenuItem{.id = std::move(id),
                        .kind = DockMenuItemKind::submenu,
                        .title = std::move(title),
                        .symbol = std::string(symbol),
                        .children = std::move(children)};
}

// The preset's raw value becomes the id, so the same id repeats in every display submenu; only
// tags tell these items apart.
DockMenuItem snapItem(const DockAppHit& hit, WindowSnapPreset preset, int displayIndex,
                      const DisplayGeometry& display, const std::string& displayLabel, KelLanguage lang) {
    return action(std::string(preset.rawValue()), preset.title(lang), preset.symbolName(),
                  DockMenuCommand::snap,
                  DockSnapMenuPayload{hit.pid, preset, displayIndex, display, displayLabel});
}

} // namespace

DockContextMenuController::DockContextMenuController(AccessibilityWindowService& windowService,
                                                     const platform::Desktop& desktop, PreviewAccess preview,
                                                     SettingsProvider settingsProvider,
                                                     LanguageProvider languageProvider,
                                                     ProfilesProvider profilesProvider)
    : windowService_(windowService), desktop_(desktop), preview_(std::move(preview)),
      settingsProvider_(std::move(settingsProvider)), languageProvider_(std::move(languageProvider)),
      profilesProvider_(std::move(profilesProvider)), interceptor_(windowService, desktop) {
    // Both handlers are wrapped by lifetime_, which the destructor ends before anything else.
    interceptor_.onRightClickRunningDockApp =
        lifetime_.guard([this](const DockAppHit& hit, platform::ElementRef item, platform::Point point) {
            presentMenu(hit, item, point);
        });
    // Ignored unless a menu is pending; a release with no pending menu does nothing.
    interceptor_.onSwallowedRelease = lifetime_.guard([this] {
        if (pending_) open();
    });
}

DockContextMenuController::~DockContextMenuController() {
    // The pending release wait is cancelled too, so that timer cannot open a menu once destruction
    // has begun.
    lifetime_.end();
    pendingLimit_.cancel();
}

// ===== the menu as data =====

std::string DockContextMenuController::displayTitle(int index, const DisplayGeometry& display,
                                                    KelLanguage lang) {
    // Numbered from 1 for the user: index 1 with the name " Studio " gives "Display 2 · Studio";
    // with a blank name, just "Display 2".
    auto number = std::to_string(index + 1);
    std::string title = kelText("Display " + number, "Ekran " + number, lang);
    auto name = kel::textutil::trimWhitespace(display.name);
    if (!name.empty()) title += " · " + std::string(name);
    return title;
}

std::vector<DockMenuItem> DockContextMenuController::buildDisplayLayoutsSubmenu(
    const DockAppHit& hit, int displayIndex, const DisplayGeometry& display, const std::string& displayLabel,
    KelLanguage lang) const {
    using P = WindowSnapPreset;
    std::vector<DockMenuItem> out;
    // Each preset in the list becomes a snap item bound to this display and its plain label.
    auto add = [&](std::initializer_list<P::Case> presets) {
        for (auto p : presets)
            out.push_back(snapItem(hit, p, displayIndex, display, displayLabel, lang));
    };
    out.push_back(sectionHeader("halvesAndFull", kelText("Halves & Full", "Yarımlar & Tam Ekran", lang)));
    add({P::leftHalf, P::rightHalf, P::topHalf, P::bottomHalf, P::centerLarge, P::almostMaximize,
         P::maximize});
    out.push_back(separator());
    out.push_back(sectionHeader("thirds", kelText("Thirds", "Üçte Birler", lang)));
    add({P::leftThird, P::centerThird, P::rightThird, P::leftTwoThirds, P::rightTwoThirds});
    out.push_back(separator());
    out.push_back(sectionHeader("quarters", kelText("Quarters (Corners)", "Köşeler (Dörtte Birler)", lang)));
    add({P::topLeftQuarter, P::topRightQuarter, P::bottomLeftQuarter, P::bottomRightQuarter});
    return out;
}

std::vector<DockMenuItem>
DockContextMenuController::buildPlaceSubmenu(const DockAppHit& hit,
                                             const std::vector<DisplayGeometry>& displays,
                                             int currentDisplayIndex, KelLanguage lang) const {
    using P = WindowSnapPreset;
    std::vector<DockMenuItem> out;
    out.push_back(sectionHeader("displays", kelText("Displays", "Ekranlar", lang)));
    for (int i = 0; i < static_cast<int>(displays.size()); ++i) {
        const auto& d = displays[static_cast<std::size_t>(i)];
        auto label = displayTitle(i, d, lang);
        // The marker goes only on the submenu title; the unmarked label is passed to the children,
        // so preview captions never show the marker.
        auto title = i == currentDisplayIndex ? label + std::string(currentDisplayMarker) : label;
        out.push_back(submenu("display." + std::to_string(i), title,
                              d.isPrimary ? "laptopcomputer" : "display",
                              buildDisplayLayoutsSubmenu(hit, i, d, label, lang)));
    }
    // Quick Place appears only for an index within the display list, so no displays, or an index
    // of -1, leaves out this section and its separator.
    if (currentDisplayIndex >= 0 && currentDisplayIndex < static_cast<int>(displays.size())) {
        const auto& d = displays[static_cast<std::size_t>(currentDisplayIndex)];
        auto label = displayTitle(currentDisplayIndex, d, lang);
        out.push_back(separator());
        out.push_back(sectionHeader("quickPlace", kelText("Quick Place", "Hızlı Yerleşim", lang)));
        for (auto p : {P::leftHalf, P::rightHalf, P::centerLarge, P::maximize}) {
            auto item = snapItem(hit, p, currentDisplayIndex, d, label, lang);
            // The prefix keeps these ids apart from the display submenu's items for the same
            // preset, for example "quick.leftHalf" against "leftHalf".
            item.id = "quick." + item.id;
            out.push_back(std::move(item));
        }
    }
    out.push_back(separator());

    std::vector<DockMenuItem> groups;
    for (auto layout : SmartTileLayout::allCases())
        groups.push_back(action(std::string(layout.rawValue()), layout.title(lang), layout.symbolName(),
                                DockMenuCommand::smartTile, DockSmartTilePayload{layout}));
    out.push_back(submenu("smartGroups", kelText("Smart Desktop Groups", "Akıllı Masaüstü Dizilimi", lang),
                          "sparkles.rectangle.stack", std::move(groups)));

    // With no provider, or no profiles, the Workspaces submenu is left out entirely.
    auto profiles = profilesProvider_ ? profilesProvider_() : std::vector<WorkspaceProfile>{};
    if (!profiles.empty()) {
        std::vector<DockMenuItem> workspaces;
        for (const auto& profile : profiles)
            workspaces.push_back(action("workspace." + profile.id.uuidString(),
                                        profile.name + " (" + std::to_string(profile.rules.size()) + ")",
                                        profile.symbolName, DockMenuCommand::applyWorkspace,
                                        DockWorkspacePayload{profile}));
        out.push_back(submenu("workspaces", kelText("Workspaces", "Çalışma Alanları", lang),
                              "square.stack.3d.up", std::move(workspaces)));
    }

    std::vector<DockMenuItem> rules;
    for (int i = 0; i < static_cast<int>(displays.size()); ++i) {
        // Headers only when there are two or more displays; with one display the submenu is just
        // the six presets.
        if (displays.size() >= 2)
            rules.push_back(sectionHeader("rules.display." + std::to_string(i),
                                          displayTitle(i, displays[static_cast<std::size_t>(i)], lang)));
        for (auto p :
             {P::leftHalf, P::rightHalf, P::leftTwoThirds, P::rightThird, P::centerLarge, P::maximize}) {
            WindowSnapPreset preset = p;
            // Ids carry the display index, as in "rule.1.leftHalf", so each display's copy stays
            // distinct.
            rules.push_back(action("rule." + std::to_string(i) + "." + std::string(preset.rawValue()),
                                   preset.title(lang), preset.symbolName(), DockMenuCommand::pinAutoRule,
                                   DockRuleMenuPayload{hit.bundleID, hit.appName, preset, i}));
        }
    }
    out.push_back(submenu("pinAutoRule", kelText("Pin Auto-Rule", "Otomatik Kural Sabitle", lang), "pin",
                          std::move(rules)));
    // Parking carries no payload; choose takes the pid from activeHit_ instead.
    out.push_back(action("parkLeft", kelText("Park to Left Edge", "Sol Kenara Park Et", lang), "sidebar.left",
                         DockMenuCommand::stashLeft));
    out.push_back(action("parkRight", kelText("Park to Right Edge", "Sağ Kenara Park Et", lang),
                         "sidebar.right", DockMenuCommand::stashRight));
    out.push_back(action(
        "swapTopTwo",
        kelText("Swap Top Two Windows (Ctrl+Alt+S)", "Öndeki İki Pencereyi Takas Et (Ctrl+Alt+S)", lang),
        "arrow.left.arrow.right", DockMenuCommand::swapTopTwo));
    out.push_back(action("undo", kelText("Undo Last Placement", "Son Yerleşimi Geri Al", lang),
                         "arrow.uturn.backward", DockMenuCommand::undo));
    return out;
}

// The tag is passed in so that setAlternate can swap the entry in place and the view's tag still
// finds it.
DockMenuItem DockContextMenuController::quitItem(bool alternate, int tag, KelLanguage lang) const {
    auto item = alternate
                    ? action("forceQuit", kelText("Force Quit", "Zorla Çık", lang), "xmark.octagon",
                             DockMenuCommand::forceQuitApp)
                    : action("quit", kelText("Quit", "Çık", lang), "xmark.circle", DockMenuCommand::quitApp);
    item.tag = tag;
    return item;
}

std::vector<DockMenuItem> DockContextMenuController::buildRootMenu(const DockAppHit& hit,
                                                                   KelLanguage lang) const {
    std::vector<DockMenuItem> out;
    // A title item is not selectable; its symbol is the running application's icon name, set only
    // when one is known.
    DockMenuItem title{.id = "appName", .kind = DockMenuItemKind::title, .title = hit.appName};
    if (auto app = desktop_.workspace.runningApplication(hit.pid); app && app->iconName)
        title.symbol = *app->iconName;
    out.push_back(std::move(title));
    out.push_back(separator());
    auto displays = windowService_.connectedDisplays();
    // An application whose display is unknown is treated as being on display 0.
    int current = windowService_.currentDisplayIndex(hit.pid).value_or(0);
    out.push_back(submenu("arrangePlace", kelText("Arrange / Place", "Yerleştir", lang),
                          "rectangle.split.2x2.fill", buildPlaceSubmenu(hit, displays, current, lang)));
    out.push_back(separator());
    out.push_back(action("bringToFront", kelText("Bring to Front", "Öne Getir", lang), "macwindow",
                         DockMenuCommand::focusApp));
    out.push_back(action("showAllWindows", kelText("Show All Windows", "Tüm Pencereleri Göster", lang),
                         "rectangle.3.group", DockMenuCommand::appExpose));
    out.push_back(
        hit.isHidden
            ? action("show", kelText("Show", "Göster", lang), "eye", DockMenuCommand::toggleHideApp)
            : action("hide", kelText("Hide", "Gizle", lang), "eye.slash", DockMenuCommand::toggleHideApp));
    out.push_back(quitItem(false, 0, lang));
    out.push_back(separator());
    out.push_back(action("panelMenu",
                         kelText("Panel Menu (Alt+Right-Click)", "Panel Menüsü (Alt+Sağ Tık)", lang),
                         "ellipsis.circle", DockMenuCommand::showNativeDockMenu));
    return out;
}

// Depth-first, parent before children, counting from the caller's value. Starting at 1: title 1,
// separator 0, arrangePlace 2, then its "displays" header 3 and "display.0" submenu 4, before the
// root's later items.
void DockContextMenuController::assignTags(std::vector<DockMenuItem>& items, int& next) {
    for (auto& item : items) {
        if (item.kind != DockMenuItemKind::separator) item.tag = next++;
        assignTags(item.children, next);
    }
}

const DockMenuItem* DockContextMenuController::find(const std::vector<DockMenuItem>& items, int tag) {
    for (const auto& item : items) {
        // A tag of 0 never matches, so the separators' shared 0 cannot be looked up.
        if (item.tag == tag && tag != 0) return &item;
        if (const auto* inner = find(item.children, tag)) return inner;
    }
    return nullptr;
}

const DockMenuItem* DockContextMenuController::item(int tag) const {
    return find(state_.items, tag);
}

// ===== presenting =====

void DockContextMenuController::presentMenu(const DockAppHit& hit, platform::ElementRef dockItem,
                                            platform::Point cursorAX) {
    // Hides the preview, drops any menu still waiting for its release, and publishes the old menu
    // as hidden.
    dismiss();
    activeHit_ = hit;
    activeDockItem_ = dockItem;
    auto lang = languageProvider_ ? languageProvider_() : KelLanguage::current();

    DockContextMenuUIState next;
    next.visible = true;
    // Counted when built, so a pending menu dismissed before it opens still uses up its number.
    next.menuNumber = ++menuCount_;
    next.title = hit.appName;
    next.items = buildRootMenu(hit, lang);
    int tag = 1;
    assignTags(next.items, tag);
    const double h = windowService_.primaryScreenHeight();
    auto anchor = calc::dockMenuAnchorAppKit(hit.iconFrameAX, cursorAX, h);
    // The anchor's y is flipped against the primary screen's height: with height 1080, an anchor
    // at y 80 lands at 1000 in root coordinates.
    next.anchorRoot = {anchor.x, h - anchor.y};
    pending_ = std::move(next);

    // When no release is being held back, none will arrive, so the menu opens straight away.
    if (!interceptor_.isSuppressingRelease()) {
        open();
        return;
    }
    // A release that never comes (a lost event) must not keep the menu away for good.
    pendingLimit_ = desktop_.loop.after(releaseWaitLimit, lifetime_.guard([this] {
        if (pending_) open();
    }));
}

void DockContextMenuController::open() {
    // Whichever comes first, the release or the timer, consumes pending_; the later one then finds
    // nothing and returns.
    pendingLimit_.cancel();
    if (!pending_) return;
    auto next = std::move(*pending_);
    pending_.reset();
    publish(std::move(next));
}

void DockContextMenuController::dismiss() {
    hidePreview();
    pendingLimit_.cancel();
    pending_.reset();
    activeHit_.reset();
    activeDockItem_.reset();
    // A menu that was only pending was never shown, so nothing is published for it.
    if (state_.visible) {
        auto next = state_;
        next.visible = false;
        publish(std::move(next));
    }
}

void DockContextMenuController::hidePreview() {
    // preview_(false) never creates the overlay, so hiding costs nothing when no preview was ever
    // shown.
    if (auto* preview = preview_ ? preview_(false) : nullptr) preview->hide();
}

void DockContextMenuController::publish(DockContextMenuUIState next) {
    // Equal states are dropped, so subscribers hear only real changes.
    if (next == state_) return;
    state_ = std::move(next);
    changed_.notify(state_);
}

// ===== from the view =====

void DockContextMenuController::highlight(std::optional<int> tag) {
    const DockMenuItem* it = tag ? item(*tag) : nullptr;
    const auto* payload = it ? std::get_if<DockSnapMenuPayload>(&it->payload) : nullptr;
    // An empty highlight, an unknown tag, or any item that is not a snap entry hides the preview.
    if (!payload) {
        hidePreview();
        return;
    }
    // Without a provider, default settings give the padding and gap used for the previewed frame.
    auto settings = settingsProvider_ ? settingsProvider_() : TilaSettings{};
    auto displays = windowService_.connectedDisplays();
    auto frame = calc::targetFrame(payload->preset, payload->display, displays, std::nullopt,
                                   settings.outerPadding, settings.innerGap);
    auto lang = languageProvider_ ? languageProvider_() : KelLanguage::current();
    // preview_(true) may create the overlay. The caption joins the stored label and preset title,
    // as in "Display 1 · Left Half".
    if (auto* preview = preview_ ? preview_(true) : nullptr)
        preview->show(frame, payload->displayLabel + " · " + payload->preset.title(lang));
}

void DockContextMenuController::menuClosed() {
    if (!state_.visible) return;
    hidePreview();
    // Only visibility changes: the items stay in state_, so a choose reported after closing still
    // resolves its tag.
    auto next = state_;
    next.visible = false;
    publish(std::move(next));
}

void DockContextMenuController::setAlternate(bool held) {
    if (!state_.visible || state_.alternate == held) return;
    auto lang = languageProvider_ ? languageProvider_() : KelLanguage::current();
    auto next = state_;
    next.alternate = held;
    // Only root items are scanned, where buildRootMenu places the quit entry; the replacement
    // keeps its tag.
    for (auto& it : next.items)
        if (it.command == DockMenuCommand::quitApp || it.command == DockMenuCommand::forceQuitApp)
            it = quitItem(held, it.tag, lang);
    publish(std::move(next));
}

void DockContextMenuController::choose(int tag) {
    const DockMenuItem* found = item(tag);
    if (!found) return;
    // Copied: a report may lead to a new menu, which replaces the items.
    const DockMenuItem chosen = *found;
    auto& workspace = desktop_.workspace;
    switch (chosen.command) {
    case DockMenuCommand::none:
        return;
    case DockMenuCommand::snap:
        // Each window-placing command hides the preview first, since the last highlight may have
        // left it showing.
        hidePreview();
        if (const auto* p = std::get_if<DockSnapMenuPayload>(&chosen.payload); p && onSnapAppToDisplay)
            onSnapAppToDisplay(p->pid, p->preset, p->displayIndex);
        return;
    case DockMenuCommand::smartTile:
        hidePreview();
        if (const auto* p = std::get_if<DockSmartTilePayload>(&chosen.payload); p && onSmartTile)
            onSmartTile(p->layout);
        return;
    case DockMenuCommand::applyWorkspace:
        hidePreview();
        if (const auto* p = std::get_if<DockWorkspacePayload>(&chosen.payload); p && onApplyWorkspace)
            onApplyWorkspace(p->profile);
        return;
    case DockMenuCommand::pinAutoRule:
        hidePreview();
        if (const auto* p = std::get_if<DockRuleMenuPayload>(&chosen.payload); p && onPinAutoRule)
            onPinAutoRule(p->bundleID, p->appName, p->preset, p->displayIndex);
        return;
    case DockMenuCommand::stashLeft:
    case DockMenuCommand::stashRight:
        hidePreview();
        // Parking acts on the application the menu was opened for, taken from activeHit_ rather
        // than from a payload.
        if (activeHit_ && onStashApp)
            onStashApp(activeHit_->pid, chosen.command == DockMenuCommand::stashLeft
                                            ? StashedWindowEdge::left
                                            : StashedWindowEdge::right);
        return;
    case DockMenuCommand::swapTopTwo:
        hidePreview();
        if (onSwapTopTwo) onSwapTopTwo();
        return;
    case DockMenuCommand::undo:
        hidePreview();
        if (onUndo) onUndo();
        return;
    case DockMenuCommand::focusApp:
        if (activeHit_) windowService_.focusApplication(activeHit_->pid);
        return;
    case DockMenuCommand::toggleHideApp: {
        if (!activeHit_) return;
        auto app = workspace.runningApplication(activeHit_->pid);
        // An application that has gone or is terminating is left alone.
        if (!app || app->isTerminated) return;
        if (app->isHidden) {
            // Unhidden and then activated, so the shown application also comes to the front.
            workspace.unhideApplication(app->pid);
            workspace.activateApplication(app->pid);
        } else {
            workspace.hideApplication(app->pid);
        }
        return;
    }
    case DockMenuCommand::quitApp:
    case DockMenuCommand::forceQuitApp: {
        if (!activeHit_) return;
        auto app = workspace.runningApplication(activeHit_->pid);
        // Nothing happens for an application that has already quit or is no longer running.
        if (!app || app->isTerminated) return;
        if (chosen.command == DockMenuCommand::quitApp)
            workspace.terminateApplication(app->pid);
        else
            workspace.forceTerminateApplication(app->pid);
        return;
    }
    case DockMenuCommand::appExpose:
        if (!activeHit_ || !activeDockItem_) return;
        // Copies of the hit and the dock item are captured, so a later menu or dismiss cannot
        // change them. If the desktop's own window view cannot be shown, the owner shows the
        // windows instead.
        desktop_.loop.after(
            appExposeDelay, lifetime_.guard([this, hit = *activeHit_, item = *activeDockItem_] {
                if (DockRightClickInterceptor::showNativeAppExpose(desktop_.accessibility, item)) return;
                if (onShowAppWindows) onShowAppWindows(hit);
            }));
        return;
    case DockMenuCommand::showNativeDockMenu:
        if (!activeDockItem_) return;
        desktop_.loop.after(nativeMenuDelay, lifetime_.guard([this, item = *activeDockItem_] {
            if (DockRightClickInterceptor::showNativeDockMenu(desktop_.accessibility, item)) return;
            // When the native menu cannot be opened, the next right press is let through to the
            // dock, and the owner is told.
            interceptor_.passNextRightPress();
            if (onNativeMenuUnavailable) onNativeMenuUnavailable();
        }));
        return;
    }
}

} // namespace tilary
