#pragma once
// The tray item: the grid icon with the tooltip "Tilary" and a menu that is rebuilt from the view
// model's menu description each time it is about to open, so its texts, visibility and language
// follow the state of that moment.

#include "Tilary/TilaMenuBarMenu.h"

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QSystemTrayIcon;

namespace tilary::qt {

// Replaces the contents of `menu` with `items`: submenus, separators and actions in order, hidden
// items kept but not shown.
void fillMenu(QMenu& menu, const std::vector<TilaMenuItem>& items);

class TilaryTray {
public:
    using Describe = std::function<std::vector<TilaMenuItem>()>;

    explicit TilaryTray(Describe describe);
    ~TilaryTray();
    TilaryTray(const TilaryTray&) = delete;
    TilaryTray& operator=(const TilaryTray&) = delete;

    // Shows the item (a tray host that starts later picks it up).
    void show();
    // Rebuilds the menu from a fresh description.
    void rebuild();

    QSystemTrayIcon& icon() { return *icon_; }
    QMenu& menu() { return *menu_; }

private:
    Describe describe_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

} // namespace tilary::qt
