/*
 * Shows the layout popover as a keyboard-taking panel driven by the title-bar badge controller.
 * Each controller state arrives in apply, which rebuilds the hit-test layout for the state's
 * display count and repaints. When the popover opens, apply places and presents the panel; when it
 * closes, apply hides it. Pointer motion is hit-tested into hovered_ and reported to the
 * controller together with the previous hit, and presses and releases turn the pressed part into a
 * click.
 */
#include "Tilary/Qt/Overlays/TitlebarLayoutPopoverView.h"

#include "KelKit/KelLanguage.h"
#include "KelKit/Qt/KelQtConversions.h"
#include "Tilary/Qt/Overlays/TitlebarBadgePainter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace tilary::qt {

using Part = TitlebarPopoverLayout::Part;

TitlebarLayoutPopoverView::TitlebarLayoutPopoverView(WindowTitlebarBadgeController& controller)
    : controller_(controller), layout_(TitlebarPopoverLayout::make(1)) {
    setObjectName("titlebarLayoutPopover");
    setWindowTitle(QStringLiteral("Tilary"));
    setMouseTracking(true);
    const auto size = WindowTitlebarBadgeController::popoverSize;
    setFixedSize(static_cast<int>(size.width), static_cast<int>(size.height));
    // The rounded corners stay clear also where no compositor blends the translucent background.
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, size.width, size.height), TitlebarBadgeLook::popoverRadius,
                        TitlebarBadgeLook::popoverRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
    setKeyHandler([this](kel::KelPanelKey key) { return controller_.popoverKeyPressed(key); });
    setDeactivationHandler([this] { controller_.popoverDeactivated(); });
    changes_ = controller.onChange([this](const TitlebarBadgeUIState& state) { apply(state); });
    apply(controller.state());
}

void TitlebarLayoutPopoverView::apply(const TitlebarBadgeUIState& state) {
    const bool wasOpen = state_.isPopoverOpen;
    state_ = state;
    layout_ = TitlebarPopoverLayout::make(state_.displayCount);
    if (!state_.isPopoverOpen) {
        // Hover and press are forgotten on close, so a stale hit cannot be clicked when the
        // popover next opens.
        hovered_ = pressed_ = {};
        if (isVisible()) hide();
        return;
    }
    update();
    // The panel is moved and presented when it opens, or when the state says open but the panel is
    // not visible. The frame is given in root coordinates and is converted to logical ones with
    // the device pixel ratio.
    if (!wasOpen || !isVisible()) {
        hovered_ = pressed_ = {};
        const QRectF logical = kel::qt::rootRectToLogical(state_.popoverFrame, devicePixelRatioF());
        move(logical.topLeft().toPoint());
        present();
    }
}

TitlebarPopoverLayout::Hit TitlebarLayoutPopoverView::hitAt(const QPointF& p) const {
    return layout_.hitTest({p.x(), p.y()}, state_);
}

void TitlebarLayoutPopoverView::hoverTo(const TitlebarPopoverLayout::Hit& hit) {
    const auto from = hovered_;
    hovered_ = hit;
    titlebarPopoverHover(controller_, from, hit);
    // Only a menu-item hover changes what paintEvent draws from hovered_, so only then is a
    // repaint needed here.
    if (from.part == Part::menuItem || hit.part == Part::menuItem) update();
    // The tooltip is shown once, on entering the hide button, anchored at that button's
    // bottom-left corner.
    if (hit.part == Part::hide && from.part != Part::hide)
        QToolTip::showText(
            mapToGlobal(
                QPoint(static_cast<int>(layout_.hideButton.x), static_cast<int>(layout_.hideButton.maxY()))),
            QString::fromStdString(kel::kelText("Hide layout icon on this app",
                                                "Bu uygulamada yerleşim ikonunu gizle", state_.language)),
            this);
}

void TitlebarLayoutPopoverView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const std::optional<int> menuItem =
        hovered_.part == Part::menuItem ? std::optional<int>(hovered_.index) : std::nullopt;
    paintTitlebarLayoutPopover(painter, QRectF(rect()), state_, layout_, kel::KelProductPalette::deepAbyss,
                               menuItem);
}

void TitlebarLayoutPopoverView::mouseMoveEvent(QMouseEvent* event) {
    hoverTo(hitAt(event->position()));
    event->accept();
}

void TitlebarLayoutPopoverView::leaveEvent(QEvent* event) {
    KeyPanelWindow::leaveEvent(event);
    // A default Hit, the same value pressed_ is reset to, clears the hover and reports the move
    // away from the last part.
    hoverTo({});
}

void TitlebarLayoutPopoverView::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    pressed_ = hitAt(event->position());
    // A grid cell is painted on the press: the press fixes a corner, as on a canvas.
    if (pressed_.part == Part::cell) titlebarPopoverClick(controller_, std::exchange(pressed_, {}));
}

// The click is the part pressed. Neither the release's position nor motion while the button is
// down is asked: the toolkit may deliver the pointer's next motion before a quick release, or
// make the release up from it, which would lose clicks that were made.
void TitlebarLayoutPopoverView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // pressed_ is emptied before the controller call, so a state change caused by that call starts
    // with no press.
    const auto pressed = std::exchange(pressed_, {});
    event->accept();
    if (pressed.part != Part::none) titlebarPopoverClick(controller_, pressed);
}

} // namespace tilary::qt
