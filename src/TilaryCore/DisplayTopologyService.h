#pragma once
// Notices when the set of connected displays changes and reports the new topology once it has
// settled. Topologies are compared by their signature, so changes that only move reserved areas
// (a panel appearing, a dock resizing) are not reported. Main thread only.

#include "Platform/Lifetime.h"
#include "Platform/MainLoop.h"
#include "Platform/WorkspacePort.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/DisplayGeometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tilary {

class DisplayTopologyService {
public:
    using TopologyChangedHandler =
        std::function<void(const std::string& signature, const std::vector<DisplayGeometry>& displays)>;

    // Screen notifications come in bursts while a monitor is plugged or reconfigured; one check
    // this long after the last of them sees the final arrangement.
    static constexpr double settleDelay = 1.4;

    DisplayTopologyService(const AccessibilityWindowService& windowService, const platform::Desktop& desktop);
    ~DisplayTopologyService();
    DisplayTopologyService(const DisplayTopologyService&) = delete;
    DisplayTopologyService& operator=(const DisplayTopologyService&) = delete;

    // The signature of the displays connected now.
    std::string currentSignature() const;
    // Restarts observation; the topology of this moment counts as known and is not reported.
    void start();
    // Drops the pending check and the registration; safe to call repeatedly.
    void stop();

    bool isObserving() const { return observer_.has_value(); }
    bool hasPendingCheck() const { return debounceTimer_.isActive(); }
    // Empty before the first start.
    const std::string& lastSignature() const { return lastSignature_; }

    // Set by the owner before start.
    TopologyChangedHandler onTopologyChanged;

private:
    void scheduleSettleCheck();
    void settleCheck();

    const AccessibilityWindowService& windowService_;
    platform::WorkspacePort& workspace_;
    platform::MainLoop& loop_;
    std::optional<platform::WorkspaceObserverId> observer_;
    platform::LoopHandle debounceTimer_;
    std::string lastSignature_;
    platform::Lifetime lifetime_; // last: dies first
};

} // namespace tilary
