#pragma once
// The interface language preference kept in one user-defaults store: reading it, storing it, and
// announcing a change with the new language's catalog preloaded from one localization store.
// Stored under KelLanguage::defaultsKey; "system" follows the system languages.

#include "KelKit/KelLanguage.h"
#include "KelKit/Localization/KelLanguagePersistenceGuard.h"

#include <functional>
#include <string>

namespace kel {

class KelLocalizationStore;
class KelUserDefaults;

class KelLanguagePreference {
public:
    // The process-wide preference, over the standard user defaults and the shared localization
    // store; KelLanguage's preference statics use it.
    static KelLanguagePreference& standard();

    // Both must outlive the preference.
    KelLanguagePreference(KelUserDefaults& defaults, KelLocalizationStore& localizations);
    KelLanguagePreference(const KelLanguagePreference&) = delete;
    KelLanguagePreference& operator=(const KelLanguagePreference&) = delete;

    // The stored preference, trimmed; "system" when missing or empty.
    std::string storedPreferenceCode() const;
    bool isFollowingSystem() const;
    // The effective interface language: the stored preference when it names a language, else the
    // first system language that matches, else English.
    KelLanguage current() const;
    // Stores the language (unless a follow-the-system change is being applied), preloads its
    // catalog and posts kelLanguageDidChange with it.
    void setCurrent(KelLanguage language);
    // Stores "system", preloads the system language's catalog and posts kelLanguageDidChange.
    void setFollowSystem();
    // setFollowSystem(), then runs body with the stored preference protected: a body that feeds the
    // resolved language back through setCurrent does not overwrite "system".
    void applyFollowSystem(const std::function<void()>& body);

    KelUserDefaults& defaults() const { return defaults_; }
    // Where texts in the preferred language come from.
    KelLocalizationStore& localizations() const { return localizations_; }
    // Raised while applyFollowSystem runs its body.
    KelLanguagePersistenceGuard& persistenceGuard() { return guard_; }

private:
    void announce(KelLanguage language);

    KelUserDefaults& defaults_;
    KelLocalizationStore& localizations_;
    KelLanguagePersistenceGuard guard_;
};

} // namespace kel
