/*
 * Turns the view model into the studio's display state. Each build function reads TilaViewModel
 * and returns plain structs of labels, tooltips and StudioControl entries for the header,
 * permission banner, language menu, sidebar, Snap Layouts tab and Live Windows tab. Every
 * control's action is a lambda passed to vm.weakAction; the lambda acts on the model it receives
 * as m and never captures vm. Shortcut hints come from studioShortcutText, and symbol names become
 * font glyphs through the glyphs table. Texts are chosen by vm.t from English and Turkish pairs.
 */
#include "Tilary/Studio/StudioRows.h"

#include "KelKit/KelFeedbackService.h"
#include "KelKit/KelLanguage.h"
#include "Platform/HotKeyPort.h"
#include "Platform/KeyCodes.h"
#include "Tilary/TilaViewModel.h"
#include "TilaryCore/StashedWindowEdge.h"

#include <array>
#include <cmath>
#include <utility>

namespace tilary {
namespace {

namespace key = platform::keyCode;
using Shortcut = kel::KelHotkeyDescriptor;

// Each descriptor pairs a key code with one of the view model's modifier masks; here they only
// feed studioShortcutText for label hints.
constexpr Shortcut switcherShortcut{key::w, TilaViewModel::commandOption};
constexpr Shortcut swapShortcut{key::s, TilaViewModel::controlOption};
constexpr Shortcut radialShortcut{key::space, TilaViewModel::commandOption};
constexpr Shortcut tileShortcut{key::m, TilaViewModel::controlOption};
constexpr Shortcut undoShortcut{key::z, TilaViewModel::controlOption};
constexpr Shortcut parkShortcut{key::h, TilaViewModel::controlOption};

// Maps a symbol name to the glyph that studioIconGlyph returns. The array's declared size of 37
// must be at least the entry count, and lookup is a linear scan in which the first matching symbol
// wins.
struct Glyph {
    std::string_view symbol;
    std::string_view glyph;
};
// Shapes the bundled fonts draw; the look's symbol names have no font of their own here.
constexpr std::array<Glyph, 37> glyphs{{
    {"rectangle.lefthalf.filled", "◧"},
    {"rectangle.righthalf.filled", "◨"},
    {"rectangle.tophalf.filled", "⬒"},
    {"rectangle.bottomhalf.filled", "⬓"},
    {"rectangle.leadingthird.inset.filled", "▌"},
    {"rectangle.center.inset.filled", "▮"},
    {"rectangle.trailingthird.inset.filled", "▐"},
    {"sidebar.left", "◧"},
    {"sidebar.right", "◨"},
    // Parking at a screen edge (the look names it "sidebar.right" as well).
    {"park", "⇥"},
    {"square.grid.2x2.fill", "▦"},
    {"macwindow", "▢"},
    {"rectangle.inset.filled", "▣"},
    {"arrow.up.left.and.arrow.down.right", "⤢"},
    {"display.2", "⇉"},
    {"display", "▭"},
    {"magnifyingglass", "⌕"},
    {"arrow.left.arrow.right", "⇄"},
    {"dial.high.fill", "◔"},
    {"rectangle.split.2x2", "▦"},
    {"arrow.uturn.backward", "↶"},
    {"hand.raised.fill", "⚠"},
    {"wand.and.stars", "✦"},
    {"macwindow.on.rectangle", "❐"},
    {"square.stack.3d.up", "☰"},
    {"menubar.dock.rectangle", "⚙"},
    {"doc.text.magnifyingglass", "☷"},
    {"tag.fill", "◆"},
    {"clock.arrow.circlepath", "↺"},
    {"arrow.clockwise", "↻"},
    {"doc.on.doc", "❐"},
    {"folder", "▤"},
    {"trash", "✕"},
    {"globe", "◍"},
    {"bubble.left.and.exclamationmark.bubble.right", "✉"},
    {"checkmark", "✓"},
    {"xmark.circle.fill", "✕"},
}};

// A tab's English and Turkish titles and its icon symbol, shared by studioTabTitle and
// buildStudioSidebar.
struct TabLook {
    TilaTab tab;
    std::string_view en;
    std::string_view tr;
    std::string_view symbol;
};
// Entry order sets the sidebar's button order, which is the index tabButtonCentreY counts by; a
// tab missing here gets no button and an empty title.
constexpr std::array<TabLook, 6> tabLooks{{
    {TilaTab::snapGrid, "Snap Layouts", "Pencere Izgarası", "rectangle.split.2x2"},
    {TilaTab::smartTileAndRules, "Auto-Tile & Rules", "Akıllı Diz & Kurallar", "wand.and.stars"},
    {TilaTab::workspaces, "Workspaces", "Çalışma Alanları", "macwindow.on.rectangle"},
    {TilaTab::windows, "Live Windows", "Açık Pencereler", "square.stack.3d.up"},
    {TilaTab::menuBarSettings, "Badge & Settings", "İkon & Ayarlar", "menubar.dock.rectangle"},
    {TilaTab::versionLogs, "Version & Logs", "Sürüm & Loglar", "doc.text.magnifyingglass"},
}};

// Arrow and return keys get fixed text before the platform key table is consulted; a code the
// table doesn't know falls back to its number, so 999 gives "#999".
std::string keyText(std::uint32_t code) {
    switch (code) {
    case key::leftArrow:
        return "←";
    case key::rightArrow:
        return "→";
    case key::upArrow:
        return "↑";
    case key::downArrow:
        return "↓";
    case key::returnKey:
        return "Enter";
    default:
        break;
    }
    if (const auto info = platform::keyCodeInfo(code)) return std::string(info->name);
    return "#" + std::to_string(code);
}

// Gives the whole number toward zero as text, or "0" when the value is not finite: 12.9 gives
// "12", and -3.2 gives "-3".
std::string wholePoints(double v) {
    if (!std::isfinite(v)) return "0";
    return std::to_string(static_cast<long long>(std::trunc(v)));
}

// The icon is set only for a non-empty symbol; an unknown symbol still gets the fallback bullet
// from studioIconGlyph. A null action is stored as it is.
StudioControl control(std::string id, std::string label, std::string_view symbol,
                      std::function<void()> action) {
    StudioControl c;
    c.id = std::move(id);
    c.label = std::move(label);
    if (!symbol.empty()) c.icon = std::string(studioIconGlyph(symbol));
    c.action = std::move(action);
    return c;
}

} // namespace

// Modifier names are always written in the order Super, Ctrl, Alt, Shift, each followed by a plus,
// and then the key: control and option with the left arrow give "Ctrl+Alt+←".
std::string studioShortcutText(const kel::KelHotkeyDescriptor& descriptor) {
    namespace mod = platform::carbonModifier;
    std::string text;
    const std::pair<std::uint32_t, const char*> modifiers[] = {
        {mod::command, "Super"}, {mod::control, "Ctrl"}, {mod::option, "Alt"}, {mod::shift, "Shift"}};
    for (const auto& [mask, name] : modifiers)
        if (descriptor.carbonModifiers & mask) text += std::string(name) + "+";
    return text + keyText(descriptor.keyCode);
}

// Every preset shortcut is shown with the control-option modifiers; a preset absent from
// presetShortcuts gets an empty string.
std::string studioPresetShortcut(WindowSnapPreset preset) {
    for (const auto& row : TilaViewModel::presetShortcuts)
        if (row.preset == preset) return studioShortcutText({row.keyCode, TilaViewModel::controlOption});
    return {};
}

// An unlisted symbol, including an empty one, falls back to a bullet, so a new symbol name still
// shows something.
std::string_view studioIconGlyph(std::string_view symbolName) {
    for (const auto& g : glyphs)
        if (g.symbol == symbolName) return g.glyph;
    return "•";
}

// Width by height in whole points: 1440.5 and 900 give "1440×900".
std::string studioSizeText(double width, double height) {
    return wholePoints(width) + "×" + wholePoints(height);
}

// Returns an empty string for a tab not listed in tabLooks.
std::string studioTabTitle(TilaViewModel& vm, TilaTab tab) {
    for (const auto& look : tabLooks)
        if (look.tab == tab) return vm.t(look.en, look.tr);
    return {};
}

// Reloads even when the tab is already selected, so clicking the current tab also refreshes state.
void selectStudioTab(TilaViewModel& vm, TilaTab tab) {
    vm.setSelectedTab(tab);
    vm.reloadState();
}

// Builds a fresh header on each call; the version badge switches to the Version & Logs tab through
// selectStudioTab.
StudioHeaderState buildStudioHeader(TilaViewModel& vm) {
    StudioHeaderState h;
    h.title = std::string(TilaViewModel::appName);
    h.versionBadge =
        control("versionBadge", vm.appVersion().detailedDisplay(), "tag.fill",
                vm.weakAction([](TilaViewModel& m) { selectStudioTab(m, TilaTab::versionLogs); }));
    h.versionBadge.tooltip =
        vm.t("View release history & runtime logs", "Sürüm geçmişi ve uygulama loglarını gör");
    h.paletteName = "Deep Abyss";

    // Each shortcut text is computed once and spliced into the English label and, where it
    // appears, the Turkish one.
    const std::string sw = studioShortcutText(switcherShortcut);
    const std::string swap = studioShortcutText(swapShortcut);
    const std::string radial = studioShortcutText(radialShortcut);
    const std::string tile = studioShortcutText(tileShortcut);
    const std::string undo = studioShortcutText(undoShortcut);
    h.buttons.push_back(control("headerSwitch", vm.t("Switch (" + sw + ")", "Pencere Bul (" + sw + ")"),
                                "magnifyingglass",
                                vm.weakAction([](TilaViewModel& m) { m.toggleWindowSwitcher(); })));
    h.buttons.push_back(control("headerSwap", vm.t("Swap (" + swap + ")", "Takas (" + swap + ")"),
                                "arrow.left.arrow.right",
                                vm.weakAction([](TilaViewModel& m) { m.swapTopTwoWindows(); })));
    h.buttons.push_back(control("headerRadial", vm.t("Radial (" + radial + ")", "Çark (" + radial + ")"),
                                "dial.high.fill",
                                vm.weakAction([](TilaViewModel& m) { m.toggleRadialWheel(); })));
    h.buttons.push_back(
        control("headerAutoTile", vm.t("Auto-Tile (" + tile + ")", "Masaüstünü Diz"), "rectangle.split.2x2",
                vm.weakAction([](TilaViewModel& m) { m.smartTileDesktop(SmartTileLayout::masterStack); })));
    h.buttons.push_back(control("headerUndo", vm.t("Undo (" + undo + ")", "Geri Al"), "arrow.uturn.backward",
                                vm.weakAction([](TilaViewModel& m) { m.undoLastSnap(); })));

    // The language button has no action of its own; its label is the current language's short
    // code.
    h.languageButton = control("languageButton", vm.language().shortCode(), "globe", nullptr);
    h.languageButton.tooltip = vm.t("Language", "Dil");

    // Opens feedback in the browser as a feature request, tagged with the app name and the short
    // version and language read from m at click time.
    h.feedbackButton =
        control("feedbackButton", "", "bubble.left.and.exclamationmark.bubble.right",
                vm.weakAction([](TilaViewModel& m) {
                    kel::KelFeedbackService::openInBrowser(m.desktop().system, TilaViewModel::appName,
                                                           m.appVersion().shortVersion,
                                                           kel::KelFeedbackKind::feature, m.language());
                }));
    h.feedbackButton.tooltip = vm.t("Listening to you — Report a bug or share an idea",
                                    "Sizi dinliyoruz — Hata bildir veya fikir paylaş");
    return h;
}

// Returns nothing while accessibility is granted, so no banner is shown; otherwise the banner says
// a window manager is required.
std::optional<StudioPermissionBanner> buildPermissionBanner(TilaViewModel& vm) {
    if (vm.accessibilityGranted()) return std::nullopt;
    // On X11 the "permission" is a window manager that speaks EWMH: there is nothing to grant and no
    // stale entry to reset, only something to start.
    StudioPermissionBanner b;
    b.text = vm.t("Tilary needs a window manager that supports EWMH to show the on-window layout icon and "
                  "arrange windows.",
                  "Tilary'in pencere üzeri yerleşim ikonunu göstermesi ve pencereleri hizalaması için EWMH "
                  "destekleyen bir pencere yöneticisi gerekir.");
    b.hint = vm.t("Tilary checks again every second and starts working as soon as one runs.",
                  "Tilary her saniye yeniden denetler ve biri çalışır çalışmaz devreye girer.");
    // The reset button is built with no action and kept disabled, and its disabledReason doubles
    // as its tooltip.
    b.resetStaleEntry =
        control("resetStaleEntry", vm.t("Reset Stale Entry", "Eski İzni Sıfırla"), "", nullptr);
    b.resetStaleEntry.enabled = false;
    b.resetStaleEntry.disabledReason = vm.t("X11 keeps no permission entries, so there is nothing to reset.",
                                            "X11 izin kaydı tutmaz; sıfırlanacak bir şey yok.");
    b.resetStaleEntry.tooltip = b.resetStaleEntry.disabledReason;
    // The grant button calls requestAccessibility, and its tooltip presents this as checking again
    // now.
    b.grant = control("grantAccessibility", vm.t("Grant Accessibility", "İzin Ver"), "",
                      vm.weakAction([](TilaViewModel& m) { m.requestAccessibility(); }));
    b.grant.tooltip = vm.t("Check again now", "Şimdi yeniden denetle");
    return b;
}

// The menu holds the system entry, then an empty entry, then one entry per language in sortedCases
// order. The system entry is checked while the system language is followed; otherwise the entry
// equal to the current language is checked.
std::vector<StudioLanguageMenuEntry> buildStudioLanguageMenu(TilaViewModel& vm) {
    std::vector<StudioLanguageMenuEntry> menu;
    auto& preference = vm.languagePreference();
    const bool following = preference.isFollowingSystem();
    // The system language is resolved when the menu is built and captured by value, so choosing
    // the entry applies that value and not one resolved at click time.
    const kel::KelLanguage system = kel::KelLanguage::systemResolved();
    menu.push_back({"system",
                    kel::kelText("System Language", "Sistem Dili", vm.language()) + " (" +
                        std::string(system.nativeName()) + ")",
                    following, vm.weakAction([system](TilaViewModel& m) {
                        m.languagePreference().applyFollowSystem([&] { m.setLanguage(system); });
                    })});
    // This entry has an empty id and label, is unchecked and has no action, and sits between the
    // system entry and the language list.
    menu.push_back({"", "", false, nullptr});
    for (const kel::KelLanguage language : kel::KelLanguage::sortedCases())
        menu.push_back({std::string(language.code()), language.displayName(),
                        !following && language == vm.language(),
                        vm.weakAction([language](TilaViewModel& m) { m.setLanguage(language); })});
    return menu;
}

// Each tab button's id is "tab_" plus the tab's raw value, and the button is marked selected when
// its tab matches vm.selectedTab(); each display is listed with its visible frame size.
StudioSidebarState buildStudioSidebar(TilaViewModel& vm) {
    StudioSidebarState s;
    for (const auto& look : tabLooks) {
        const TilaTab tab = look.tab;
        s.tabs.push_back({tab,
                          control("tab_" + std::string(tab.rawValue()), vm.t(look.en, look.tr), look.symbol,
                                  vm.weakAction([tab](TilaViewModel& m) { selectStudioTab(m, tab); })),
                          vm.selectedTab() == tab});
    }
    s.displaysTitle = vm.t("Connected Displays", "Bağlı Ekranlar");
    for (const auto& d : vm.displays())
        s.displays.push_back({d.name, studioSizeText(d.visibleFrameAX.width, d.visibleFrameAX.height)});
    return s;
}

// Builds one card per preset in allCases order; each card snaps the frontmost window and carries
// its shortcut text, or an empty string when it has none.
StudioSnapLayoutsState buildSnapLayoutsTab(TilaViewModel& vm) {
    StudioSnapLayoutsState s;
    s.headline =
        vm.t("Instant Window Snap & Global Shortcuts", "Anlık Pencere Hizalama ve Global Kısayollar");
    s.caption =
        vm.t("Use global shortcuts from any app, drag windows to screen edges/corners, or click a "
             "layout below.",
             "Herhangi bir uygulamadan global kısayolları kullanın, pencereleri ekran kenar/köşelerine "
             "sürükleyin veya aşağıdan seçin.");
    for (const WindowSnapPreset preset : WindowSnapPreset::allCases())
        s.cards.push_back({preset,
                           control("preset_" + std::string(preset.rawValue()), preset.title(vm.language()),
                                   preset.symbolName(),
                                   vm.weakAction([preset](TilaViewModel& m) { m.snapFrontmost(preset); })),
                           studioPresetShortcut(preset)});
    return s;
}

StudioLiveWindowsState buildLiveWindowsTab(TilaViewModel& vm) {
    StudioLiveWindowsState s;
    const std::string count = std::to_string(vm.windows().size());
    s.heading =
        vm.t("Visible Desktop Windows (" + count + ")", "Görünür Masaüstü Pencereleri (" + count + ")");
    const std::string swap = studioShortcutText(swapShortcut);
    s.swap =
        control("liveSwapTopTwo", vm.t("Swap Top 2 (" + swap + ")", "Öndeki 2'yi Takas Et"),
                "arrow.left.arrow.right", vm.weakAction([](TilaViewModel& m) { m.swapTopTwoWindows(); }));
    s.refresh = control("liveRefresh", vm.t("Refresh", "Yenile"), "arrow.clockwise",
                        vm.weakAction([](TilaViewModel& m) { m.reloadState(); }));

    // The parked section is built only when some windows are stashed; otherwise s.parked is left
    // untouched.
    if (!vm.stashedWindows().empty()) {
        StudioParkedSection parked;
        const std::string n = std::to_string(vm.stashedWindows().size());
        parked.heading = vm.t("Parked to Screen Edge (" + n + ")", "Kenara Park Edilenler (" + n + ")");
        parked.restoreAll = control("restoreAllParked", vm.t("Restore All", "Tümünü Geri Aç"), "park",
                                    vm.weakAction([](TilaViewModel& m) { m.restoreAllStashedWindows(); }));
        for (const auto& record : vm.stashedWindows()) {
            // The stash id is copied into the lambda, so each Unstash button carries its own id
            // string.
            const std::string id = record.id();
            parked.rows.push_back({id, record.appName() + " · " + record.edge().title(vm.language()),
                                   control("unstash_" + id, vm.t("Unstash", "Geri Aç"), "",
                                           vm.weakAction([id](TilaViewModel& m) { m.unstashWindow(id); }))});
        }
        s.parked = std::move(parked);
    }

    struct WindowAction {
        std::string_view name;
        std::string_view symbol;
        WindowSnapPreset preset;
    };
    // These are the per-window quick snaps in button order; each name becomes part of the control
    // id, as in "window_<id>_leftHalf".
    static constexpr std::array<WindowAction, 5> snaps{{
        {"leftHalf", "rectangle.lefthalf.filled", WindowSnapPreset::leftHalf},
        {"rightHalf", "rectangle.righthalf.filled", WindowSnapPreset::rightHalf},
        {"centerLarge", "macwindow", WindowSnapPreset::centerLarge},
        {"maximize", "arrow.up.left.and.arrow.down.right", WindowSnapPreset::maximize},
        {"nextDisplay", "display.2", WindowSnapPreset::nextDisplay},
    }};
    const std::string park = studioShortcutText(parkShortcut);
    for (const auto& w : vm.windows()) {
        StudioWindowRow row;
        row.id = w.id;
        row.appName = w.appName;
        row.title = w.title;
        // The frame reads "x,y · w×h" in whole points: x 10.7, y -3.2 and size 800×600 give "10,-3
        // · 800×600".
        row.frameText = wholePoints(w.frameAX.x) + "," + wholePoints(w.frameAX.y) + " · " +
                        studioSizeText(w.frameAX.width, w.frameAX.height);
        // The actions capture the process id, not the window id, and act through snapWindowPID and
        // toggleStashPID on that process.
        const platform::ProcessId pid = w.pid;
        for (const auto& a : snaps) {
            const WindowSnapPreset preset = a.preset;
            auto c = control("window_" + w.id + "_" + std::string(a.name), "", a.symbol,
                             vm.weakAction([pid, preset](TilaViewModel& m) {
                                 m.snapWindowPID(pid, preset, std::nullopt);
                             }));
            c.tooltip = preset.title(vm.language());
            row.actions.push_back(std::move(c));
        }
        // The park toggle comes after the five snaps, giving six controls per row.
        auto parkControl =
            control("window_" + w.id + "_park", "", "park",
                    vm.weakAction([pid](TilaViewModel& m) { m.toggleStashPID(pid, std::nullopt); }));
        parkControl.tooltip = vm.t("Park to Screen Edge (" + park + ")", "Kenara Park Et (" + park + ")");
        row.actions.push_back(std::move(parkControl));
        s.rows.push_back(std::move(row));
    }
    return s;
}

} // namespace tilary
