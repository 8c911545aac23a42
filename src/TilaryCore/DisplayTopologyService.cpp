#include "TilaryCore/DisplayTopologyService.h"

#include "TilaryCore/WindowLayoutCalculator.h"

namespace tilary {

DisplayTopologyService::DisplayTopologyService(const AccessibilityWindowService& windowService,
                                               const platform::Desktop& desktop)
    : windowService_(windowService), workspace_(desktop.workspace), loop_(desktop.loop) {}

DisplayTopologyService::~DisplayTopologyService() {
    stop();
}

std::string DisplayTopologyService::currentSignature() const {
    return WindowLayoutCalculator::displayTopologySignature(windowService_.connectedDisplays());
}

void DisplayTopologyService::start() {
    stop();
    lastSignature_ = currentSignature();
    observer_ = workspace_.addObserver(
        platform::WorkspaceEvent::screenParametersDidChange,
        lifetime_.guard([this](const platform::WorkspaceNotification&) { scheduleSettleCheck(); }));
}

void DisplayTopologyService::stop() {
    debounceTimer_.cancel();
    debounceTimer_ = {};
    if (observer_) workspace_.removeObserver(*observer_);
    observer_.reset();
}

void DisplayTopologyService::scheduleSettleCheck() {
    debounceTimer_.cancel();
    debounceTimer_ = loop_.after(settleDelay, lifetime_.guard([this] { settleCheck(); }));
}

void DisplayTopologyService::settleCheck() {
    debounceTimer_ = {};
    auto displays = windowService_.connectedDisplays();
    // A moment without any screen (a lost display connection, every output switching mode at
    // once) is no topology to arrange for; recording it would report the unchanged arrangement
    // again once the screens are back.
    if (displays.empty()) return;
    auto signature = WindowLayoutCalculator::displayTopologySignature(displays);
    if (signature.empty() || signature == lastSignature_) return;
    lastSignature_ = signature;
    if (onTopologyChanged) onTopologyChanged(signature, displays);
}

} // namespace tilary
