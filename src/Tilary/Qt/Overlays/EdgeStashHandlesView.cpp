#include "Tilary/Qt/Overlays/EdgeStashHandlesView.h"

#include "Tilary/Qt/Overlays/StashHandleWindow.h"

#include <algorithm>

namespace tilary::qt {

EdgeStashHandlesView::EdgeStashHandlesView(EdgeStashController& controller) : controller_(controller) {
    changes_ = controller_.onChange([this](const EdgeStashUIState& state) { apply(state); });
    apply(controller_.state());
}

EdgeStashHandlesView::~EdgeStashHandlesView() = default;

void EdgeStashHandlesView::setCompositing(bool compositing) {
    compositing_ = compositing;
    for (auto& [id, window] : handles_)
        window->setCompositing(compositing);
}

StashHandleWindow* EdgeStashHandlesView::handle(const std::string& recordID) const {
    const auto it = handles_.find(recordID);
    return it == handles_.end() ? nullptr : it->second.get();
}

void EdgeStashHandlesView::apply(const EdgeStashUIState& state) {
    for (auto it = handles_.begin(); it != handles_.end();) {
        const bool kept = std::any_of(state.handles.begin(), state.handles.end(),
                                      [&](const StashHandleUIState& h) { return h.recordID == it->first; });
        if (kept) {
            ++it;
            continue;
        }
        // A click on this very handle may be what removed it: its event handler is still running.
        it->second->hideOverlay();
        it->second.release()->deleteLater();
        it = handles_.erase(it);
    }
    for (const auto& h : state.handles) {
        if (auto* window = handle(h.recordID)) {
            window->apply(h);
            // A peeked application was raised by the window manager: its sliver must not cover
            // the handle once it is tucked back.
            window->raise();
            continue;
        }
        auto window = std::make_unique<StashHandleWindow>(controller_, h);
        window->setCompositing(compositing_);
        window->showOverlay();
        handles_.emplace(h.recordID, std::move(window));
    }
}

} // namespace tilary::qt
