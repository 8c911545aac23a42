/*
 * Keeps two maps keyed by the same registration id: the port's registration, used to unregister,
 * and the action to run. A press reaches the port's callback, which calls handlePress with the
 * manager's own signature. handlePress only queues a main-loop task, and that task looks the id up
 * again when it runs, so the action never runs inside the port's callback and a shortcut removed
 * in the meantime is skipped.
 */
#include "KelKit/KelGlobalHotkeyManager.h"

namespace kel {

KelGlobalHotkeyManager::KelGlobalHotkeyManager(platform::HotKeyPort& hotKeys, platform::MainLoop& loop)
    : hotKeys_(hotKeys), loop_(loop) {}

KelGlobalHotkeyManager::~KelGlobalHotkeyManager() {
    unregisterAll();
}

std::optional<std::uint32_t> KelGlobalHotkeyManager::registerHotkey(const KelHotkeyDescriptor& descriptor,
                                                                    Action action) {
    // The id is taken before the port answers, so a refused shortcut still uses one up: a refusal
    // at id 3 makes the next registration 4.
    const std::uint32_t id = nextID_++;
    const auto ref =
        hotKeys_.registerHotKey(descriptor.keyCode, descriptor.carbonModifiers, lifetime_.guard([this, id] {
            handlePress({signature, id});
        }));
    if (!ref) return std::nullopt;
    hotKeyRefs_[id] = *ref;
    handlers_[id] = std::move(action);
    return id;
}

void KelGlobalHotkeyManager::unregister(std::uint32_t id) {
    if (const auto it = hotKeyRefs_.find(id); it != hotKeyRefs_.end()) {
        hotKeys_.unregisterHotKey(it->second);
        hotKeyRefs_.erase(it);
    }
    // The action is erased even when no port registration was found for the id.
    handlers_.erase(id);
}

void KelGlobalHotkeyManager::unregisterAll() {
    for (const auto& [id, ref] : hotKeyRefs_)
        hotKeys_.unregisterHotKey(ref);
    hotKeyRefs_.clear();
    handlers_.clear();
}

bool KelGlobalHotkeyManager::handlePress(KelHotkeyIdentifier identifier) {
    if (identifier.signature != signature) return false;
    const std::uint32_t id = identifier.id;
    // Looked up when the task runs, so a shortcut removed in between does nothing.
    loop_.post(lifetime_.guard([this, id] {
        const auto it = handlers_.find(id);
        if (it == handlers_.end()) return;
        const Action action = it->second; // the action may unregister itself
        action();
    }));
    return true;
}

} // namespace kel
