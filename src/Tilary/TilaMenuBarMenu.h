#pragma once
// The tray menu as plain data: its items in order, with their texts in the view model's language,
// whether each is shown, and what each does. The shell turns it into real menu items each time the
// menu opens, so every text and rule follows the view model's state of that moment.

#include "Tilary/TilaViewModel.h"
#include "TilaryCore/WindowSnapPreset.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tilary {

enum class TilaMenuItemKind { action, submenu, separator };

struct TilaMenuItem {
    // Stable name of the item ("snapActiveWindow", "quit"); submenu entries are named by their
    // value ("leftHalf", "masterStack", a profile's id).
    std::string id;
    TilaMenuItemKind kind = TilaMenuItemKind::action;
    std::string title;
    bool visible = true;
    // A key sequence in portable text form ("Ctrl+Q"); empty for none.
    std::string keyEquivalent;
    // Runs the item's command; empty for submenus and separators. Does nothing once the view model
    // is gone.
    std::function<void()> action;
    std::vector<TilaMenuItem> children;
};

// What the shell does for the items that are not commands of the view model.
struct TilaMenuHooks {
    // Opens (or reopens) the studio window and brings the application forward.
    std::function<void()> openStudio;
    // Ends the application.
    std::function<void()> quit;
};

// Title and icon of the tray item.
inline constexpr std::string_view menuBarExtraTitle = "Tilary";
inline constexpr std::string_view menuBarExtraSymbol = "rectangle.split.2x2.fill";

// The presets of the snap submenu, in order.
inline constexpr std::array<WindowSnapPreset, 10> menuBarPresets = {
    WindowSnapPreset::leftHalf,    WindowSnapPreset::rightHalf,   WindowSnapPreset::topHalf,
    WindowSnapPreset::bottomHalf,  WindowSnapPreset::leftThird,   WindowSnapPreset::centerThird,
    WindowSnapPreset::rightThird,  WindowSnapPreset::centerLarge, WindowSnapPreset::maximize,
    WindowSnapPreset::nextDisplay,
};

std::vector<TilaMenuItem> buildMenuBarMenu(TilaViewModel& viewModel, const TilaMenuHooks& hooks);

} // namespace tilary
