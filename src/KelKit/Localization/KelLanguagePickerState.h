#pragma once
// The state and the choices of the compact language menu in the studio window's header. The
// drawing lives with the views; this holds what the menu shows and what choosing an entry does.

#include "KelKit/KelLanguage.h"
#include "KelKit/Localization/KelLanguagePreference.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kel {

struct KelLanguageMenuEntry {
    std::string title;
    // Nothing for the system entry.
    std::optional<KelLanguage> language;
    bool checked = false;
};

struct KelLanguageMenuModel {
    // The pill's text (the language's short code) and its tooltip.
    std::string label;
    std::string tooltip;
    // "System Language (Deutsch)", then a divider, then every language by English name.
    KelLanguageMenuEntry systemEntry;
    std::vector<KelLanguageMenuEntry> languages;
};

// Main thread only.
class KelLanguagePickerState {
public:
    using OnSelect = std::function<void(KelLanguage)>;

    // Starts from the stored preference, which it reads and changes; `preference` must outlive it.
    explicit KelLanguagePickerState(KelLanguagePreference& preference);

    bool isFollowingSystem() const { return isFollowingSystem_; }
    // Called after isFollowingSystem changed.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    // Refreshes from the stored preference (when the menu appears); changes only when it differs.
    void syncFromDefaults();

    // The system entry: follow the system, then report the system language through onSelect while
    // the stored "system" is protected from being overwritten by it.
    void chooseSystem(const OnSelect& onSelect);
    // A language entry: store it, stop following the system, report it.
    void chooseLanguage(KelLanguage language, const OnSelect& onSelect);

    // What the menu of a button showing `language` lists.
    KelLanguageMenuModel menu(KelLanguage language) const;

private:
    void setFollowing(bool following);

    KelLanguagePreference& preference_;
    bool isFollowingSystem_;
    std::function<void()> onChange_;
};

} // namespace kel
