/*
 * Finds the user's home, data and config folders. An environment value counts only when it starts
 * with '/'. The data and config folders fall back to fixed subfolders of the home folder, and the
 * home folder falls back to the password database entry for the current user id.
 */
#include "KelKit/KelXdgFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace kel {
namespace fs = std::filesystem;

namespace {

std::optional<fs::path> absoluteEnvironmentPath(const char* name) {
    const char* value = std::getenv(name);
    // A relative or empty value is treated like an unset one, so "HOME=." falls through to the
    // fallback.
    if (value == nullptr || value[0] != '/') return std::nullopt;
    return fs::path(value);
}

} // namespace

std::optional<fs::path> kelHomeFolder() {
    if (auto home = absoluteEnvironmentPath("HOME")) return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no size to suggest; the buffer then gets a fixed size instead.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384u);
    passwd entry{};
    passwd* found = nullptr;
    // Success needs both a zero return and a found entry; a relative or missing pw_dir is rejected
    // just as a relative $HOME is.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return fs::path(found->pw_dir);
    return std::nullopt;
}

std::optional<fs::path> kelDataHome() {
    if (auto xdg = absoluteEnvironmentPath("XDG_DATA_HOME")) return xdg;
    if (auto home = kelHomeFolder()) return *home / ".local" / "share";
    return std::nullopt;
}

std::optional<fs::path> kelConfigHome() {
    if (auto xdg = absoluteEnvironmentPath("XDG_CONFIG_HOME")) return xdg;
    if (auto home = kelHomeFolder()) return *home / ".config";
    return std::nullopt;
}

} // namespace kel
