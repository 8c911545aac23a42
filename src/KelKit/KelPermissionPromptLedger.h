#pragma once
// Remembers, per user, which one-time permission prompts were already shown, so that each is
// shown at most once. Kept in the user defaults as one dictionary: prompt key -> seconds since 1970.

#include "KelKit/KelUserDefaults.h"

#include <chrono>
#include <mutex>
#include <string>
#include <string_view>

namespace kel {

class KelPermissionPromptLedger {
public:
    using Clock = std::chrono::system_clock;

    // The application's ledger key and its accessibility prompt key.
    static constexpr std::string_view tilaryStorageKey = "com.kelvanor.tilary.permissionPromptLedger";
    static constexpr std::string_view accessibilityActionKey = "accessibility.action";

    explicit KelPermissionPromptLedger(std::string storageKey,
                                       KelUserDefaults& defaults = KelUserDefaults::standard());

    bool hasPrompted(std::string_view key) const;
    void markPrompted(std::string_view key, Clock::time_point at = Clock::now());
    // True exactly once per key: records the prompt and answers whether this call was the first.
    // Atomic against concurrent claims through any ledger of the process.
    bool claimOneTimePrompt(std::string_view key, Clock::time_point at = Clock::now());
    void reset(std::string_view key);
    void resetAll();

private:
    // The stored dictionary; anything that is not a dictionary of numbers counts as empty.
    KelDefaultsValue::Dictionary readLocked() const;

    KelUserDefaults& defaults_;
    std::string storageKey_;
};

} // namespace kel
