/*
 * Forwards the accessibility question to the platform port; opening a settings page does nothing
 * here.
 */
#include "KelKit/KelPermissionCenter.h"

namespace kel {

bool KelPermissionCenter::isAccessibilityGranted(bool prompt) const {
    return accessibility_.isProcessTrusted(prompt);
}

void KelPermissionCenter::openSystemSettings(KelSystemPermissionKind kind) const {
    (void)kind;
}

} // namespace kel
