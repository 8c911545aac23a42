#include "KelKit/Localization/KelLanguagePickerState.h"

namespace kel {

KelLanguagePickerState::KelLanguagePickerState() : isFollowingSystem_(KelLanguage::isFollowingSystem()) {}

void KelLanguagePickerState::setFollowing(bool following) {
    if (following == isFollowingSystem_) return;
    isFollowingSystem_ = following;
    if (onChange_) onChange_();
}

void KelLanguagePickerState::syncFromDefaults() {
    setFollowing(KelLanguage::isFollowingSystem());
}

void KelLanguagePickerState::chooseSystem(const OnSelect& onSelect) {
    setFollowing(true);
    KelLanguage::applyFollowSystem([&] {
        if (onSelect) onSelect(KelLanguage::systemResolved());
    });
}

void KelLanguagePickerState::chooseLanguage(KelLanguage language, const OnSelect& onSelect) {
    KelLanguage::setCurrent(language);
    setFollowing(false);
    if (onSelect) onSelect(language);
}

KelLanguageMenuModel KelLanguagePickerState::menu(KelLanguage language) const {
    KelLanguageMenuModel model;
    model.label = language.shortCode();
    model.tooltip = kelText("Language", "Dil", language);
    model.systemEntry.title = kelText("System Language", "Sistem Dili", language) + " (" +
                              std::string(KelLanguage::systemResolved().nativeName()) + ")";
    model.systemEntry.checked = isFollowingSystem_;
    for (KelLanguage l : KelLanguage::sortedCases())
        model.languages.push_back({l.displayName(), l, !isFollowingSystem_ && l == language});
    return model;
}

} // namespace kel
