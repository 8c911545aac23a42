#pragma once
// Items of this application in the system's status area (menu bar, tray).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

using StatusItemId = std::uint64_t;

class StatusItemPort {
public:
    // The item sizes itself to its content.
    static constexpr double variableLength = -1;
    using Action = std::function<void()>;
    virtual ~StatusItemPort() = default;

    // Empty when the status area is unavailable.
    virtual std::optional<StatusItemId> createStatusItem(double length) = 0;
    // Unknown ids are ignored.
    virtual void removeStatusItem(StatusItemId id) = 0;
    // Each setter returns false for an unknown item (or one without a button).
    virtual bool setLength(StatusItemId id, double length) = 0;
    virtual bool setTitle(StatusItemId id, const std::string& title) = 0;
    // A system-symbol image name with its accessibility description.
    virtual bool setImage(StatusItemId id, const std::string& symbolName,
                          const std::string& accessibilityDescription) = 0;
    virtual bool setToolTip(StatusItemId id, const std::string& toolTip) = 0;
    virtual bool setAppearsDisabled(StatusItemId id, bool disabled) = 0;
    // Runs on the main loop when the item is clicked.
    virtual bool setAction(StatusItemId id, Action action) = 0;
};

} // namespace platform
