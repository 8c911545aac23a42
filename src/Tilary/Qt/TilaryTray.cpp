#include "Tilary/Qt/TilaryTray.h"

#include "Tilary/Qt/TilaryTrayIconArt.h"

#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QSystemTrayIcon>

namespace tilary::qt {

namespace {

// Menu texts treat "&" as a mnemonic marker; names such as a profile's are shown as written.
QString menuText(const std::string& title) {
    return QString::fromStdString(title).replace('&', "&&");
}

} // namespace

void fillMenu(QMenu& menu, const std::vector<TilaMenuItem>& items) {
    // The old actions may be running (a rebuild triggered from an item): release them later.
    for (QAction* old : menu.actions()) {
        menu.removeAction(old);
        if (old->parent() == &menu) old->deleteLater();
    }
    for (QMenu* sub : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        sub->deleteLater();
    for (const TilaMenuItem& item : items) {
        QAction* action = nullptr;
        switch (item.kind) {
        case TilaMenuItemKind::separator:
            action = menu.addSeparator();
            break;
        case TilaMenuItemKind::submenu: {
            auto* sub = new QMenu(menuText(item.title), &menu);
            fillMenu(*sub, item.children);
            action = menu.addMenu(sub);
            break;
        }
        case TilaMenuItemKind::action:
            action = menu.addAction(menuText(item.title));
            if (item.action)
                QObject::connect(action, &QAction::triggered, &menu, [run = item.action] { run(); });
            break;
        }
        action->setObjectName(QString::fromStdString(item.id));
        if (!item.keyEquivalent.empty())
            action->setShortcut(QKeySequence::fromString(QString::fromStdString(item.keyEquivalent),
                                                         QKeySequence::PortableText));
        action->setVisible(item.visible);
    }
}

TilaryTray::TilaryTray(Describe describe)
    : describe_(std::move(describe)), menu_(std::make_unique<QMenu>()),
      icon_(std::make_unique<QSystemTrayIcon>(tilaryTrayIcon())) {
    icon_->setToolTip(
        QString::fromUtf8(menuBarExtraTitle.data(), static_cast<qsizetype>(menuBarExtraTitle.size())));
    menu_->setTitle(icon_->toolTip());
    // Qt's xcb plugin publishes the menu's window type only when the attribute changes on an
    // existing native window; without this the menu is typed NORMAL, and window managers,
    // compositors and tests cannot tell it from an ordinary window.
    menu_->winId();
    menu_->setAttribute(Qt::WA_X11NetWmWindowTypePopupMenu, false);
    menu_->setAttribute(Qt::WA_X11NetWmWindowTypePopupMenu, true);
    QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), [this] { rebuild(); });
    icon_->setContextMenu(menu_.get());
    // A click opens the menu too, like a menu-bar extra; the context-menu request is Qt's own.
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, menu_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger && !menu_->isVisible())
                             menu_->popup(QCursor::pos());
                     });
    rebuild();
}

TilaryTray::~TilaryTray() {
    icon_->hide();
    icon_->setContextMenu(nullptr);
}

void TilaryTray::show() {
    icon_->show();
}

void TilaryTray::rebuild() {
    if (describe_) fillMenu(*menu_, describe_());
}

} // namespace tilary::qt
