/*
 * Keeps the menu's follow-the-system flag in step with the stored preference. It turns menu
 * choices into preference changes and builds the menu model from localized strings.
 */
#include "KelKit/Localization/KelLanguagePickerState.h"

#include "KelKit/Localization/KelLocalizationStore.h"

namespace kel {

KelLanguagePickerState::KelLanguagePickerState(KelLanguagePreference& preference)
    : preference_(preference), isFollowingSystem_(preference.isFollowingSystem()) {}

void KelLanguagePickerState::setFollowing(bool following) {
    // An equal value returns early, so onChange fires only on a real flip.
    if (following == isFollowingSystem_) return;
    isFollowingSystem_ = following;
    if (onChange_) onChange_();
}

void KelLanguagePickerState::syncFromDefaults() {
    setFollowing(preference_.isFollowingSystem());
}

void KelLanguagePickerState::chooseSystem(const OnSelect& onSelect) {
    setFollowing(true);
    // onSelect runs inside the suppress scope, so a setCurrent it triggers with the resolved
    // language leaves "system" stored.
    preference_.applyFollowSystem([&] {
        if (onSelect) onSelect(KelLanguage::systemResolved());
    });
}

void KelLanguagePickerState::chooseLanguage(KelLanguage language, const OnSelect& onSelect) {
    // The language is stored before the flag flips, so an onChange handler that syncs from
    // defaults already sees it.
    preference_.setCurrent(language);
    setFollowing(false);
    if (onSelect) onSelect(language);
}

KelLanguageMenuModel KelLanguagePickerState::menu(KelLanguage language) const {
    KelLanguageMenuModel model;
    model.label = language.shortCode();
    auto& texts = preference_.localizations();
    model.tooltip = texts.resolve(std::nullopt, "Language", "Dil", language);
    model.systemEntry.title = texts.resolve(std::nullopt, "System Language", "Sistem Dili", language) + " (" +
                              std::string(KelLanguage::systemResolved().nativeName()) + ")";
    model.systemEntry.checked = isFollowingSystem_;
    for (KelLanguage l : KelLanguage::sortedCases())
        model.languages.push_back({l.displayName(), l, !isFollowingSystem_ && l == language});
    return model;
}

} // namespace kel
