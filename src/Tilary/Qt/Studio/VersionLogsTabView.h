#pragma once
// The studio's "Version & Logs" tab: version card, release history and the runtime log with its
// level filter, refresh, copy to the clipboard, reveal the folder and clear.

#include "Platform/Subscription.h"
#include "Tilary/Qt/Studio/StudioWidgets.h"
#include "Tilary/Studio/VersionLogsController.h"

#include <QWidget>
#include <cstdint>

class QVBoxLayout;

namespace kel {
struct KelBundle;
}

namespace tilary {
class TilaViewModel;
}

namespace tilary::qt {

class VersionLogsTabView : public QWidget {
public:
    // The view model and the bundle must outlive the tab.
    VersionLogsTabView(TilaViewModel& viewModel, const kel::KelBundle& bundle, QWidget* parent = nullptr);
    ~VersionLogsTabView() override;

    VersionLogsController& controller() { return controller_; }
    // Rebuilds the cards from the controller's state.
    void refresh();

protected:
    // Every appearance reloads releases and entries.
    void showEvent(QShowEvent* event) override;

private:
    TilaViewModel& viewModel_;
    VersionLogsController controller_;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    platform::Subscription changes_;
    std::uint64_t observer_ = 0;
    StudioDeferredRefresh deferred_{this, [this] { refresh(); }};
};

} // namespace tilary::qt
