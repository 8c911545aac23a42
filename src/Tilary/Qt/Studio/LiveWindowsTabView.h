#pragma once
// The studio's "Live Windows" tab: the visible windows with six actions each, swap and refresh,
// and the windows parked at a screen edge when there are any.

#include "Tilary/Qt/Studio/StudioWidgets.h"

#include <QWidget>
#include <cstdint>

class QVBoxLayout;

namespace tilary {
class TilaViewModel;
}

namespace tilary::qt {

class LiveWindowsTabView : public QWidget {
public:
    // The view model must outlive the tab.
    explicit LiveWindowsTabView(TilaViewModel& viewModel, QWidget* parent = nullptr);
    ~LiveWindowsTabView() override;

    // Rebuilds the rows from the view model.
    void refresh();

protected:
    // Changes that arrive while the tab is not on screen are drawn when it shows again.
    void showEvent(QShowEvent* event) override;

private:
    TilaViewModel& viewModel_;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    std::uint64_t observer_ = 0;
    bool stale_ = false;
    StudioDeferredRefresh deferred_{this, [this] {
                                        if (isVisible())
                                            refresh();
                                        else
                                            stale_ = true;
                                    }};
};

} // namespace tilary::qt
