#pragma once
// Who an application is on X11: the desktop entry that matches its window class (by
// StartupWMClass or file name), else the window class itself.

#include "Platform/X11/DesktopEntryIndex.h"

#include <optional>
#include <string>
#include <vector>

namespace platform::x11 {

struct AppIdentity {
    std::optional<std::string> id; // empty when the window has no class at all
    std::optional<std::string> name;
    std::optional<std::string> location; // the desktop entry's path
    std::optional<std::string> icon;
};

class X11Applications {
public:
    explicit X11Applications(std::vector<std::string> folders);

    DesktopEntryIndex& entries() { return entries_; }
    // Picks up installed or removed entries; call once per operation that resolves identities.
    void refresh() { entries_.refreshIfChanged(); }
    AppIdentity identity(const std::string& instance, const std::string& wmClass) const;
    static AppIdentity identityOf(const DesktopEntry& entry, const std::string& wmClass = {});

private:
    DesktopEntryIndex entries_;
};

} // namespace platform::x11
