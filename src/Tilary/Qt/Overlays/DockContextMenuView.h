#pragma once
// The Arrange menu on screen: a Qt menu built from the controller's items, popped up at the
// anchor. Highlights and choices go back to the controller by tag; while the menu is open the Alt
// key is watched so that the quit entry can turn into "Force Quit" (Qt menus have no alternate
// items).

#include "Platform/Subscription.h"
#include "Tilary/Overlays/DockContextMenuController.h"

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QTimer;

namespace tilary::qt {

class DockContextMenuView {
public:
    static constexpr int modifierPollMilliseconds = 50;

    // The controller must outlive the view.
    explicit DockContextMenuView(DockContextMenuController& controller);
    ~DockContextMenuView();
    DockContextMenuView(const DockContextMenuView&) = delete;
    DockContextMenuView& operator=(const DockContextMenuView&) = delete;

    QMenu* menu() const { return menu_.get(); }
    // The action of a tag in the current menu; null when none.
    QAction* action(int tag) const;

private:
    void apply(const DockContextMenuUIState& state);
    void rebuild(const DockContextMenuUIState& state);
    void fill(QMenu& menu, const std::vector<DockMenuItem>& items);
    void updateItem(const DockMenuItem& item);
    void highlight(QAction* hovered);

    // Watches every menu of the tree. Qt closes every open popup when another top-level window
    // shows; the preview is one, shown from a highlight: while it shows, the menus refuse that
    // close. And a menu closes on Alt, which here swaps Quit for Force Quit instead.
    class MenuFilter;

    DockContextMenuController& controller_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QTimer> modifierWatch_;
    std::unique_ptr<MenuFilter> filter_;
    std::uint64_t builtNumber_ = 0;
    std::map<int, QPointer<QAction>> actions_;
    platform::Subscription changes_;
};

} // namespace tilary::qt
