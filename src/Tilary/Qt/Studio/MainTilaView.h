#pragma once
// The studio window: the application's one ordinary, managed window. Header bar (brand, version
// badge, palette capsule, five command buttons, language menu, feedback), the permission banner
// while windows cannot be arranged, the sidebar with the six tabs and the connected displays, the
// selected tab's content, and the view model's toast over the bottom of the window.
//
// It keeps no state of its own: the selected tab is the view model's, and every control calls one
// view-model operation. Tabs are built when first selected and kept, so switching back is cheap.

#include "Tilary/Qt/Studio/StudioWidgets.h"
#include "Tilary/TilaTab.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QMenu;
class QStackedWidget;
class QVBoxLayout;

namespace kel {
struct KelBundle;
}

namespace tilary {
class TilaViewModel;
}

namespace tilary::qt {

class StudioToastView;

class MainTilaView : public QWidget {
public:
    static constexpr const char* windowTitleText = "Tilary";

    // The view model and the bundle must outlive the window.
    explicit MainTilaView(TilaViewModel& viewModel, const kel::KelBundle& bundle);
    ~MainTilaView() override;

    // Shows the window (de-miniaturised) in front and gives it the focus.
    void present();

    // The content widget of a tab, built on first use.
    QWidget* tabContent(TilaTab tab);
    QStackedWidget* content() const { return stack_; }
    StudioToastView* toastView() const { return toast_; }
    // The language menu as the language button opens it (rebuilt each time).
    QMenu* languageMenu();
    // Called once, after the next paint of the window (measuring how long opening takes).
    void callAfterNextPaint(std::function<void()> fn) { afterNextPaint_ = std::move(fn); }
    // Called after each show and hide with the new state.
    void setVisibilityObserver(std::function<void(bool visible)> fn) { visibilityObserver_ = std::move(fn); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuildChrome();
    void buildHeader();
    void fitHeader();
    void buildBanner();
    void buildSidebar();
    void showSelectedTab();
    void updateToast();
    void placeToast();

    TilaViewModel& viewModel_;
    const kel::KelBundle& bundle_;
    QWidget* header_ = nullptr;
    QHBoxLayout* headerRow_ = nullptr;
    struct HeaderButton {
        QAbstractButton* button;
        QString full;
        QString withoutIcon;
        QString compact;
        QString iconOnly;
    };
    std::vector<HeaderButton> headerButtons_;
    QWidget* bannerHost_ = nullptr;
    QVBoxLayout* bannerColumn_ = nullptr;
    QWidget* sidebar_ = nullptr;
    QVBoxLayout* sidebarColumn_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    std::array<QWidget*, 6> tabs_{};
    std::vector<StudioTabButton*> tabButtons_;
    StudioToastView* toast_ = nullptr;
    QMenu* languageMenu_ = nullptr;
    std::function<void(bool)> visibilityObserver_;
    std::function<void()> afterNextPaint_;
    std::uint64_t observer_ = 0;
    bool shownOnce_ = false;
    StudioDeferredRefresh chrome_{this, [this] { rebuildChrome(); }};
};

} // namespace tilary::qt
