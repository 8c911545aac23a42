#pragma once
// The kit's questions about what the system lets this application do.

#include "Platform/AccessibilityPort.h"

namespace kel {

class KelPermissionCenter {
public:
    explicit KelPermissionCenter(platform::AccessibilityPort& accessibility)
        : accessibility_(accessibility) {}

    // Whether this process may read and move other applications' windows. With prompt, the
    // system may first ask the user (where it has such a request); never fails, false otherwise.
    bool isAccessibilityGranted(bool prompt) const;

private:
    platform::AccessibilityPort& accessibility_;
};

} // namespace kel
