/*
 * Builds a selection from a stored preference, and turns a selection into one language by asking
 * the system when none is explicit.
 */
#include "KelKit/Localization/KelLanguageSelection.h"

namespace kel {

KelLanguageSelection KelLanguageSelection::current(const KelLanguagePreference& preference) {
    if (preference.isFollowingSystem()) return system();
    return explicitLanguage(preference.current());
}

KelLanguage KelLanguageSelection::resolvedLanguage() const {
    return language_ ? *language_ : KelLanguage::systemResolved();
}

} // namespace kel
