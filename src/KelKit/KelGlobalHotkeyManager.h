#pragma once
// Registers system-wide shortcuts through the hot-key port and runs each one's action on the main
// loop. Main thread only.

#include "KelKit/KelHotkeyDescriptor.h"
#include "Platform/HotKeyPort.h"
#include "Platform/Lifetime.h"
#include "Platform/MainLoop.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kel {

// The pair every press carries: the owner's four-character signature and the registration's id.
struct KelHotkeyIdentifier {
    std::uint32_t signature = 0;
    std::uint32_t id = 0;
};

class KelGlobalHotkeyManager {
public:
    using Action = std::function<void()>;

    // "KLVR", most significant byte first: marks the manager's own presses.
    static constexpr std::uint32_t signature = (std::uint32_t{'K'} << 24) | (std::uint32_t{'L'} << 16) |
                                               (std::uint32_t{'V'} << 8) | std::uint32_t{'R'};

    KelGlobalHotkeyManager(platform::HotKeyPort& hotKeys, platform::MainLoop& loop);
    // Unregisters every shortcut; presses already queued no longer run.
    ~KelGlobalHotkeyManager();
    KelGlobalHotkeyManager(const KelGlobalHotkeyManager&) = delete;
    KelGlobalHotkeyManager& operator=(const KelGlobalHotkeyManager&) = delete;

    // The identifier of the new registration, or nothing when the desktop refuses the shortcut.
    // Identifiers start at 1 and are never reused, not even after a refusal. (The operation is
    // not called `register`, a reserved word here.)
    std::optional<std::uint32_t> registerHotkey(const KelHotkeyDescriptor& descriptor, Action action);
    // Unknown identifiers are ignored.
    void unregister(std::uint32_t id);
    void unregisterAll();

    // The press handler: true when the press is the manager's own (its action, if still
    // registered when the loop gets to it, runs in a main-loop task); false for a foreign
    // signature, which is left to others.
    bool handlePress(KelHotkeyIdentifier identifier);

    std::size_t registrationCount() const { return handlers_.size(); }

private:
    platform::HotKeyPort& hotKeys_;
    platform::MainLoop& loop_;
    std::uint32_t nextID_ = 1;
    std::map<std::uint32_t, platform::HotKeyRegistrationId> hotKeyRefs_;
    std::map<std::uint32_t, Action> handlers_;
    platform::Lifetime lifetime_; // last: dies first
};

} // namespace kel
