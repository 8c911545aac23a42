#pragma once
// The kit's questions about what the system lets this application do.

#include "KelKit/KelSystemPermissionKind.h"
#include "Platform/AccessibilityPort.h"

namespace kel {

class KelPermissionCenter {
public:
    explicit KelPermissionCenter(platform::AccessibilityPort& accessibility)
        : accessibility_(accessibility) {}

    // Whether this process may read and move other applications' windows. With prompt, the
    // system may first ask the user (where it has such a request); never fails, false otherwise.
    bool isAccessibilityGranted(bool prompt) const;

    // Whether the desktop has a settings page per privacy permission that a link can open. Linux
    // desktops have none (window control needs no grant there).
    static constexpr bool hasSystemSettingsPages = false;
    // Opens the kind's privacy page where the desktop has one; here it does nothing, and the caller
    // explains what to do instead.
    void openSystemSettings(KelSystemPermissionKind kind) const;

private:
    platform::AccessibilityPort& accessibility_;
};

} // namespace kel
