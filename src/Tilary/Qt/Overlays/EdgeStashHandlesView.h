#pragma once
// The handles of the edge stash: one StashHandleWindow per handle of the controller's state,
// created, moved and removed as the state changes, raised above other windows when they appear.

#include "Platform/Subscription.h"
#include "Tilary/Overlays/EdgeStashController.h"

#include <map>
#include <memory>
#include <string>

namespace tilary::qt {

class StashHandleWindow;

class EdgeStashHandlesView {
public:
    // The controller must outlive the view.
    explicit EdgeStashHandlesView(EdgeStashController& controller);
    ~EdgeStashHandlesView();
    EdgeStashHandlesView(const EdgeStashHandlesView&) = delete;
    EdgeStashHandlesView& operator=(const EdgeStashHandlesView&) = delete;

    void setCompositing(bool compositing);
    // Null when the record has no handle.
    StashHandleWindow* handle(const std::string& recordID) const;
    std::size_t handleCount() const { return handles_.size(); }

private:
    void apply(const EdgeStashUIState& state);

    EdgeStashController& controller_;
    bool compositing_ = true;
    std::map<std::string, std::unique_ptr<StashHandleWindow>> handles_;
    platform::Subscription changes_;
};

} // namespace tilary::qt
