/*
 * Keeps the prompt ledger as one dictionary in the user defaults, rewritten whole on each change.
 * Every public method takes one process-wide mutex, reads the stored dictionary afresh through
 * readLocked, edits a copy and writes it back. A read-modify-write through one ledger therefore
 * cannot interleave with another's.
 */
#include "KelKit/KelPermissionPromptLedger.h"

namespace kel {
namespace {

// Shared by every ledger, so that two ledgers over the same key cannot both win a claim.
std::mutex& ledgerMutex() {
    static std::mutex mutex;
    return mutex;
}

double secondsSince1970(KelPermissionPromptLedger::Clock::time_point at) {
    // Fractional seconds since the clock's epoch; a time 1.5 s past the epoch is stored as 1.5.
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

} // namespace

KelPermissionPromptLedger::KelPermissionPromptLedger(std::string storageKey, KelUserDefaults& defaults)
    : defaults_(defaults), storageKey_(std::move(storageKey)) {}

KelDefaultsValue::Dictionary KelPermissionPromptLedger::readLocked() const {
    const auto stored = defaults_.dictionary(storageKey_);
    if (!stored) return {};
    // One non-number entry discards the whole dictionary, so the next write replaces it with only
    // the new key.
    for (const auto& [key, value] : *stored)
        if (!value.number()) return {};
    return *stored;
}

bool KelPermissionPromptLedger::hasPrompted(std::string_view key) const {
    std::lock_guard lock(ledgerMutex());
    return readLocked().contains(key);
}

void KelPermissionPromptLedger::markPrompted(std::string_view key, Clock::time_point at) {
    std::lock_guard lock(ledgerMutex());
    auto ledger = readLocked();
    ledger[std::string(key)] = KelDefaultsValue(secondsSince1970(at));
    defaults_.set(storageKey_, KelDefaultsValue(std::move(ledger)));
}

bool KelPermissionPromptLedger::claimOneTimePrompt(std::string_view key, Clock::time_point at) {
    std::lock_guard lock(ledgerMutex());
    auto ledger = readLocked();
    if (ledger.contains(key)) return false;
    ledger[std::string(key)] = KelDefaultsValue(secondsSince1970(at));
    defaults_.set(storageKey_, KelDefaultsValue(std::move(ledger)));
    return true;
}

void KelPermissionPromptLedger::reset(std::string_view key) {
    std::lock_guard lock(ledgerMutex());
    auto ledger = readLocked();
    // Nothing erased means nothing to write, so the defaults stay untouched.
    if (ledger.erase(std::string(key)) == 0) return;
    defaults_.set(storageKey_, KelDefaultsValue(std::move(ledger)));
}

void KelPermissionPromptLedger::resetAll() {
    std::lock_guard lock(ledgerMutex());
    // Removes the whole key rather than storing an empty dictionary.
    defaults_.remove(storageKey_);
}

} // namespace kel
