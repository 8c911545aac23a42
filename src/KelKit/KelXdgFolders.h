#pragma once
// The user's base folders, by the XDG base-directory rules: an environment value counts only when it
// is an absolute path; otherwise the default under the home folder.

#include <filesystem>
#include <optional>

namespace kel {

// $HOME when absolute, else the password database's entry; empty when neither gives one.
std::optional<std::filesystem::path> kelHomeFolder();
// $XDG_DATA_HOME, else ~/.local/share; empty without a home folder.
std::optional<std::filesystem::path> kelDataHome();
// $XDG_CONFIG_HOME, else ~/.config; empty without a home folder.
std::optional<std::filesystem::path> kelConfigHome();

} // namespace kel
