#pragma once
// The studio's "Live Windows" tab: the visible windows with six actions each, swap and refresh,
// and the windows parked at a screen edge when there are any.

#include "KelKit/KelLanguage.h"
#include "Tilary/Qt/Studio/StudioWidgets.h"
#include "Tilary/Studio/StudioRows.h"

#include <QWidget>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class QLabel;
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
    struct RowWidgets {
        QWidget* card = nullptr;
        std::array<QLabel*, 3> labels{}; // app, title, frame
    };

    TilaViewModel& viewModel_;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    std::uint64_t observer_ = 0;
    bool stale_ = false;
    QVBoxLayout* topColumn_ = nullptr;  // heading, buttons, parked section: rebuilt each time
    QVBoxLayout* rowsColumn_ = nullptr; // one row per window, kept by window id
    std::map<std::string, RowWidgets> rows_;
    kel::KelLanguage rowsLanguage_ = kel::KelLanguage::en;

    StudioDeferredRefresh deferred_{this, [this] {
                                        if (isVisible())
                                            refresh();
                                        else
                                            stale_ = true;
                                    }};
};

} // namespace tilary::qt
