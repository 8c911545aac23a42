#pragma once
// Whether the application starts at login: an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/tilary.desktop) that runs the application's executable.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kel {

class KelLaunchAtLogin {
public:
    // An entry at `entryFile` that starts `executable` (an absolute path), named `appName`.
    KelLaunchAtLogin(std::filesystem::path entryFile, std::filesystem::path executable, std::string appName);

    // The running application: tilary.desktop in the user's autostart folder, for this process's
    // executable. Without a known executable or home folder, isEnabled() is false and
    // setEnabled() fails.
    static KelLaunchAtLogin mainApp();
    // $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset or relative); empty without a home.
    static std::filesystem::path autostartDirectory();

    // Read back from the entry: it exists, is not hidden or switched off, and starts this executable.
    bool isEnabled() const;
    // Writes (atomically) or removes the entry; false when that failed. Removing a missing entry
    // succeeds.
    bool setEnabled(bool enabled) const;

    // The Exec value for a program path, quoted and escaped as desktop entries require.
    static std::string execValue(std::string_view program);
    // The program of an Exec value (its first argument, unescaped); empty when it cannot be read.
    static std::optional<std::string> programOfExecValue(std::string_view value);

    const std::filesystem::path& entryFile() const { return entryFile_; }
    const std::filesystem::path& executable() const { return executable_; }

private:
    std::filesystem::path entryFile_;
    std::filesystem::path executable_;
    std::string appName_;
};

} // namespace kel
