#include "KelKit/Qt/KelFloatingPanelController.h"

#include "KelKit/Glass/KelPanelPlacement.h"
#include "KelKit/Qt/KelQtConversions.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace kel::qt {

namespace {

// The screen under the pointer, else the primary screen, else the first; nullptr without screens.
QScreen* activeScreen() {
    if (QScreen* under = QGuiApplication::screenAt(QCursor::pos())) return under;
    if (QScreen* primary = QGuiApplication::primaryScreen()) return primary;
    const auto screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

} // namespace

KelFloatingPanelController::KelFloatingPanelController(QSize size, bool dismissOnResignKey,
                                                       DismissHandler onDismiss)
    : size_(size), dismissOnResignKey_(dismissOnResignKey), onDismiss_(std::move(onDismiss)) {}

KelFloatingPanelController::~KelFloatingPanelController() {
    // Hiding the panel while it dies may deactivate it: no dismissal from a half-destroyed owner.
    lifetime_.end();
    // Destroyed from onDismiss inside the panel's own key or activation handler: the panel is still
    // in its event function, so it goes once the event loop is back.
    if (panel_ && panelHandlerDepth_ > 0) {
        panel_->hide();
        panel_.release()->deleteLater();
    }
}

bool KelFloatingPanelController::isVisible() const {
    return panel_ && panel_->isVisible();
}

KeyPanelWindow& KelFloatingPanelController::ensurePanel() {
    if (panel_) return *panel_;
    panel_ = std::make_unique<KeyPanelWindow>();
    panel_->setObjectName(QStringLiteral("kelFloatingPanel"));
    auto* layout = new QVBoxLayout(panel_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    panel_->setKeyHandler(lifetime_.guard([this](KelPanelKey key) {
        if (key != KelPanelKey::escape) return false;
        dismissFromPanel();
        return true;
    }));
    panel_->setDeactivationHandler(lifetime_.guard([this] {
        if (dismissOnResignKey_) dismissFromPanel();
    }));
    return *panel_;
}

void KelFloatingPanelController::show(bool centeredOnActiveScreen, std::optional<platform::Rect> anchorFrame,
                                      const ContentFactory& content) {
    KeyPanelWindow& panel = ensurePanel();
    QWidget* fresh = content ? content() : nullptr;
    if (content_) {
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
    if (fresh) {
        panel.layout()->addWidget(fresh);
        content_ = fresh;
    }
    panel.setFixedSize(size_);
    position(centeredOnActiveScreen, anchorFrame);
    panel.present();
}

void KelFloatingPanelController::position(bool centeredOnActiveScreen,
                                          const std::optional<platform::Rect>& anchorFrame) {
    const platform::Size panelSize{static_cast<double>(size_.width()), static_cast<double>(size_.height())};
    if (anchorFrame) {
        // Qt's logical space is y down like root space: the root rule applies after the conversion.
        const QRectF anchor = rootRectToLogical(*anchorFrame, panel_->devicePixelRatioF());
        const auto frame = KelPanelPlacement::anchoredFrameRoot(
            {anchor.x(), anchor.y(), anchor.width(), anchor.height()}, panelSize);
        panel_->move(qRound(frame.x), qRound(frame.y));
        return;
    }
    if (!centeredOnActiveScreen) return;
    QScreen* screen = activeScreen();
    if (!screen) return;
    const QRect visible = screen->availableGeometry();
    const auto frame = KelPanelPlacement::centredFrameRoot(
        {double(visible.x()), double(visible.y()), double(visible.width()), double(visible.height())},
        panelSize);
    panel_->move(qRound(frame.x), qRound(frame.y));
}

void KelFloatingPanelController::toggle(bool centeredOnActiveScreen,
                                        std::optional<platform::Rect> anchorFrame,
                                        const ContentFactory& content) {
    if (isVisible())
        dismiss();
    else
        show(centeredOnActiveScreen, anchorFrame, content);
}

void KelFloatingPanelController::hide() {
    dismiss();
}

void KelFloatingPanelController::dismissFromPanel() {
    // onDismiss may destroy this controller: nothing of it is touched afterwards unless it lives on.
    const auto alive = lifetime_.guard([this] { --panelHandlerDepth_; });
    ++panelHandlerDepth_;
    dismiss();
    alive();
}

void KelFloatingPanelController::dismiss() {
    if (!isVisible()) return;
    // Hidden first: the deactivation that hiding causes then finds nothing to dismiss.
    panel_->hide();
    if (onDismiss_) {
        // A copy: the handler may replace itself or destroy this controller.
        auto handler = onDismiss_;
        handler();
    }
}

} // namespace kel::qt
