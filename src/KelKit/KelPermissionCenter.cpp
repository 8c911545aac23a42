#include "KelKit/KelPermissionCenter.h"

namespace kel {

bool KelPermissionCenter::isAccessibilityGranted(bool prompt) const {
    return accessibility_.isProcessTrusted(prompt);
}

} // namespace kel
