/*
 * A mutex-guarded depth counter that nested Scope objects raise and lower, and that the preference
 * reads before storing a language.
 */
#include "KelKit/Localization/KelLanguagePersistenceGuard.h"

namespace kel {

int KelLanguagePersistenceGuard::suppressDepth() const {
    std::lock_guard guard(lock_);
    return suppressDepth_;
}

void KelLanguagePersistenceGuard::raise() {
    std::lock_guard guard(lock_);
    ++suppressDepth_;
}

void KelLanguagePersistenceGuard::lower() {
    std::lock_guard guard(lock_);
    if (suppressDepth_ > 0) --suppressDepth_;
}

} // namespace kel
