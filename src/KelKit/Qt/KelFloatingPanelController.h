#pragma once
// Shows arbitrary content in a floating panel that takes the keyboard (a KeyPanelWindow), centred
// on the screen under the pointer or at an anchor. The panel is created on first show and kept;
// each show replaces its content.
//
// Content is a factory returning a new widget without a parent; the panel takes it over and sizes
// it to the controller's size. The previous content is deleted once control returns to the event
// loop, so a button inside it may show new content from its own click handler.
//
// onDismiss is called once for every hide path: hide(), toggle() while visible, Escape in the panel,
// and losing activation when dismissOnResignKey is set. Nothing is called when the panel was not
// shown. onDismiss may destroy the controller.

#include "KelKit/Qt/KeyPanelWindow.h"
#include "Platform/Geometry.h"
#include "Platform/Lifetime.h"

#include <QSize>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace kel::qt {

class KelFloatingPanelController {
public:
    using ContentFactory = std::function<QWidget*()>;
    using DismissHandler = std::function<void()>;

    // `size` in logical pixels.
    KelFloatingPanelController(QSize size, bool dismissOnResignKey, DismissHandler onDismiss = {});
    ~KelFloatingPanelController();
    KelFloatingPanelController(const KelFloatingPanelController&) = delete;
    KelFloatingPanelController& operator=(const KelFloatingPanelController&) = delete;

    // True when the panel exists and is shown.
    bool isVisible() const;

    // Shows `content` in the panel and activates it. Position: with `anchorFrame` (root
    // coordinates) the panel's bottom-left corner goes to the anchor's; otherwise, with
    // `centeredOnActiveScreen`, centred on the visible frame of the screen under the pointer (else
    // the primary screen, else the first), 40 above the middle and at least 24 above the bottom;
    // otherwise the panel stays where it was.
    void show(bool centeredOnActiveScreen, std::optional<platform::Rect> anchorFrame,
              const ContentFactory& content);
    // Shows when hidden; otherwise hides and calls onDismiss.
    void toggle(bool centeredOnActiveScreen, std::optional<platform::Rect> anchorFrame,
                const ContentFactory& content);
    // Hides the panel and calls onDismiss, if it was shown.
    void hide();

    QSize size() const { return size_; }
    void setSize(QSize size) { size_ = size; }
    bool dismissOnResignKey() const { return dismissOnResignKey_; }
    void setDismissOnResignKey(bool dismiss) { dismissOnResignKey_ = dismiss; }
    void setOnDismiss(DismissHandler handler) { onDismiss_ = std::move(handler); }

    // The panel, once created (for views that style it and for tests); nullptr before the first show.
    KeyPanelWindow* panel() const { return panel_.get(); }

private:
    KeyPanelWindow& ensurePanel();
    void position(bool centeredOnActiveScreen, const std::optional<platform::Rect>& anchorFrame);
    void dismiss();
    // dismiss() from one of the panel's own event handlers.
    void dismissFromPanel();

    QSize size_;
    bool dismissOnResignKey_;
    DismissHandler onDismiss_;
    std::unique_ptr<KeyPanelWindow> panel_;
    QWidget* content_ = nullptr;  // owned by panel_
    int panelHandlerDepth_ = 0;   // > 0 while a panel event handler runs on our behalf
    platform::Lifetime lifetime_; // last member: its closures stand down first
};

} // namespace kel::qt
