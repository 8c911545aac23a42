/*
 * Turns the dock context menu controller's state into a QMenu tree. A new menu number rebuilds
 * every action and pops the menu up at the anchor; the same number only retitles the quit entries.
 * Item tags link the two sides: hovering reports a tag to highlight, triggering an action calls
 * choose, and actions_ maps tags back to actions. One event filter is shared by the menu and all
 * its submenus. A timer polls the Alt modifier while the menu is open, and hiding the menu stops
 * the timer and tells the controller.
 */
#include "Tilary/Qt/Overlays/DockContextMenuView.h"

#include "KelKit/Qt/KelQtConversions.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QTimer>

namespace tilary::qt {

namespace {

// "&" would be taken as a mnemonic marker; application and profile names are shown as written.
QString menuText(const std::string& title) {
    // For example "R&D" becomes "R&&D", which the menu shows as R&D.
    return QString::fromStdString(title).replace('&', "&&");
}

void markAsPopupMenu(QMenu& menu) {
    // Qt's xcb plugin publishes the window type only when the attribute changes on an existing
    // native window: without this the menu is typed NORMAL and cannot be told from a window.
    menu.winId();
    menu.setAttribute(Qt::WA_X11NetWmWindowTypePopupMenu, false);
    menu.setAttribute(Qt::WA_X11NetWmWindowTypePopupMenu, true);
}

} // namespace

class DockContextMenuView::MenuFilter : public QObject {
public:
    explicit MenuFilter(DockContextMenuController& controller) : controller_(controller) {}
    // True only while highlight is passing a hover to the controller.
    bool blockingClose = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (blockingClose && event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Pressing Alt turns the alternate entry on and releasing it turns it off; the event
            // is consumed, so the menu does not act on it.
            if (key->key() == Qt::Key_Alt || key->key() == Qt::Key_AltGr) {
                controller_.setAlternate(event->type() == QEvent::KeyPress);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    DockContextMenuController& controller_;
};

DockContextMenuView::DockContextMenuView(DockContextMenuController& controller)
    : controller_(controller), menu_(std::make_unique<QMenu>()), modifierWatch_(std::make_unique<QTimer>()),
      filter_(std::make_unique<MenuFilter>(controller)) {
    menu_->setObjectName("dockContextMenu");
    markAsPopupMenu(*menu_);
    menu_->installEventFilter(filter_.get());
    // aboutToHide fires on every hide, including those done by apply and rebuild, so the
    // controller hears menuClosed each time.
    QObject::connect(menu_.get(), &QMenu::aboutToHide, menu_.get(), [this] {
        modifierWatch_->stop();
        controller_.menuClosed();
    });
    modifierWatch_->setInterval(modifierPollMilliseconds);
    // While running, the system's current Alt state is read every modifierPollMilliseconds,
    // whether or not key events reach the filter.
    QObject::connect(modifierWatch_.get(), &QTimer::timeout, menu_.get(), [this] {
        controller_.setAlternate(QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier));
    });
    changes_ = controller_.onChange([this](const DockContextMenuUIState& state) { apply(state); });
    apply(controller_.state());
}

DockContextMenuView::~DockContextMenuView() {
    // The subscription is dropped first so no state change reaches a view being torn down. The
    // disconnect removes the menu's own connections (aboutToHide, hovered), whose lambdas capture
    // this.
    changes_ = {};
    modifierWatch_->stop();
    QObject::disconnect(menu_.get(), nullptr, menu_.get(), nullptr);
}

QAction* DockContextMenuView::action(int tag) const {
    auto it = actions_.find(tag);
    // QPointer reads null once its action is deleted, so a tag whose action is gone also gives
    // null.
    return it == actions_.end() ? nullptr : it->second.data();
}

void DockContextMenuView::apply(const DockContextMenuUIState& state) {
    if (!state.visible) {
        modifierWatch_->stop();
        if (menu_->isVisible()) menu_->hide();
        return;
    }
    // Any difference from the last built number, up or down, rebuilds the whole menu.
    if (state.menuNumber != builtNumber_) {
        rebuild(state);
        return;
    }
    // Same menu: only the quit entry changes (Alt).
    for (const auto& item : state.items)
        if (item.command == DockMenuCommand::quitApp || item.command == DockMenuCommand::forceQuitApp)
            updateItem(item);
}

void DockContextMenuView::rebuild(const DockContextMenuUIState& state) {
    builtNumber_ = state.menuNumber;
    if (menu_->isVisible()) menu_->hide();
    // The old actions may be running (a new menu asked for from an item): released later.
    for (QAction* old : menu_->actions()) {
        menu_->removeAction(old);
        // Only actions the menu owns are deleted; a submenu's actions go with that submenu, which
        // is scheduled below.
        if (old->parent() == menu_.get()) old->deleteLater();
    }
    for (QMenu* sub : menu_->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    // Until fill registers the new tags, old tags resolve to null.
    actions_.clear();
    menu_->setTitle(menuText(state.title));
    fill(*menu_, state.items);

    // The root anchor becomes a logical point using the primary screen's ratio, or 1 when there is
    // no screen.
    QScreen* screen = QGuiApplication::primaryScreen();
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    auto at =
        kel::qt::rootRectToLogical({state.anchorRoot.x, state.anchorRoot.y, 0, 0}, ratio).topLeft().toPoint();
    menu_->popup(at);
    modifierWatch_->start();
}

void DockContextMenuView::fill(QMenu& menu, const std::vector<DockMenuItem>& items) {
    // Every menu in the tree, submenus included, reports its hovers to highlight.
    QObject::connect(&menu, &QMenu::hovered, &menu, [this](QAction* hovered) { highlight(hovered); });
    for (const DockMenuItem& item : items) {
        QAction* action = nullptr;
        switch (item.kind) {
        case DockMenuItemKind::separator:
            action = menu.addSeparator();
            break;
        case DockMenuItemKind::title:
        // Titles and section headers are disabled bold labels. A title's symbol is looked up first
        // as a theme icon name and, failing that, as a file path.
        case DockMenuItemKind::sectionHeader: {
            action = menu.addAction(menuText(item.title));
            action->setEnabled(false);
            QFont font = action->font();
            font.setBold(true);
            action->setFont(font);
            if (item.kind == DockMenuItemKind::title && !item.symbol.empty()) {
                QIcon icon = QIcon::fromTheme(QString::fromStdString(item.symbol));
                if (icon.isNull()) icon = QIcon(QString::fromStdString(item.symbol));
                action->setIcon(icon);
            }
            break;
        }
        case DockMenuItemKind::submenu: {
            // Parented to its menu so it is deleted with it. It gets the same popup typing and the
            // shared filter, and is filled recursively.
            auto* sub = new QMenu(menuText(item.title), &menu);
            sub->setObjectName(QString::fromStdString("dockMenu." + item.id + ".menu"));
            markAsPopupMenu(*sub);
            sub->installEventFilter(filter_.get());
            fill(*sub, item.children);
            action = menu.addMenu(sub);
            break;
        }
        case DockMenuItemKind::action: {
            action = menu.addAction(menuText(item.title));
            // The tag is captured by value; the top menu as context ends the connection when that
            // menu is destroyed.
            QObject::connect(action, &QAction::triggered, menu_.get(),
                             [this, tag = item.tag] { controller_.choose(tag); });
            break;
        }
        }
        action->setObjectName(QString::fromStdString("dockMenu." + item.id));
        action->setData(item.tag);
        // Tag 0 marks an untagged item: it is not registered, and highlight reports no tag for it.
        if (item.tag != 0) actions_[item.tag] = action;
    }
}

void DockContextMenuView::highlight(QAction* hovered) {
    bool ok = false;
    // A null action, data that is not an int, or tag 0 all reach the controller as nullopt.
    int tag = hovered ? hovered->data().toInt(&ok) : 0;
    // Closes are refused only for the length of the controller's highlight call.
    filter_->blockingClose = true;
    controller_.highlight(ok && tag != 0 ? std::optional<int>(tag) : std::nullopt);
    filter_->blockingClose = false;
    // The preview raised itself; the open menus go back above it.
    std::vector<QMenu*> open{menu_.get()};
    // findChildren searches recursively, so nested submenus are raised as well.
    for (QMenu* sub : menu_->findChildren<QMenu*>())
        open.push_back(sub);
    for (QMenu* m : open)
        if (m->isVisible()) m->raise();
}

void DockContextMenuView::updateItem(const DockMenuItem& item) {
    QAction* a = action(item.tag);
    // Items whose tag has no live action are skipped.
    if (!a) return;
    a->setText(menuText(item.title));
    a->setObjectName(QString::fromStdString("dockMenu." + item.id));
}

} // namespace tilary::qt
