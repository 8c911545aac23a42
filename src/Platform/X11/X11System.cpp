/*
 * Opens URLs and reveals files by spawning xdg-open through the launcher, refusing empty input and
 * embedded NUL characters; success means only that the spawn returned a value.
 */
#include "Platform/X11/X11System.h"

#include <filesystem>

namespace platform::x11 {

bool X11System::openURL(std::string_view url) {
    // A leading dash would reach xdg-open as an option.
    if (url.empty() || url.front() == '-' || url.find('\0') != std::string_view::npos) return false;
    return launcher_.spawn({"xdg-open", std::string(url)}).has_value();
}

bool X11System::revealFile(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    std::error_code ec;
    auto absolute = std::filesystem::absolute(std::filesystem::path(path), ec);
    if (ec) return false;
    // A directory opens itself; anything else, even a missing path, opens its parent folder, so
    // /tmp/a.txt opens /tmp.
    auto folder = std::filesystem::is_directory(absolute, ec) ? absolute : absolute.parent_path();
    return launcher_.spawn({"xdg-open", folder.string()}).has_value();
}

} // namespace platform::x11
