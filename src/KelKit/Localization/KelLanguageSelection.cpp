#include "KelKit/Localization/KelLanguageSelection.h"

namespace kel {

KelLanguageSelection KelLanguageSelection::current() {
    if (KelLanguage::isFollowingSystem()) return system();
    return explicitLanguage(KelLanguage::current());
}

KelLanguage KelLanguageSelection::resolvedLanguage() const {
    return language_ ? *language_ : KelLanguage::systemResolved();
}

} // namespace kel
