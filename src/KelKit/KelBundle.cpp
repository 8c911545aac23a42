/*
 * Builds the process-wide bundle once, from version macros set at compile time and from the
 * install layout found through /proc/self/exe. It then looks up data files in the bundle's
 * folders, in order.
 */
#include "KelKit/KelBundle.h"

#include <system_error>

namespace kel {
namespace {

#ifdef KELKIT_APP_VERSION
constexpr const char* kBuildVersion = KELKIT_APP_VERSION;
#else
constexpr const char* kBuildVersion = nullptr;
#endif
#ifdef KELKIT_APP_BUILD
constexpr const char* kBuildNumber = KELKIT_APP_BUILD;
#else
constexpr const char* kBuildNumber = nullptr;
#endif

// An undefined build macro arrives here as nullptr and becomes an absent entry, not an empty one.
std::optional<std::string> optionalText(const char* s) {
    if (s == nullptr) return std::nullopt;
    return std::string(s);
}

std::vector<std::filesystem::path> defaultResourceDirectories() {
    std::vector<std::filesystem::path> dirs;
    std::error_code ec;
    // If the link cannot be read, the list stays empty, so every resourcePath lookup gives
    // nothing.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) dirs.push_back(exe.parent_path().parent_path() / "share" / "tilary");
    return dirs;
}

} // namespace

const KelBundle& KelBundle::main() {
    static const KelBundle bundle{optionalText(kBuildVersion), optionalText(kBuildNumber),
                                  defaultResourceDirectories()};
    return bundle;
}

std::optional<std::filesystem::path> KelBundle::resourcePath(std::string_view name,
                                                             std::string_view extension) const {
    // An empty extension adds no dot: ("icon", "") looks for "icon", while ("icon", "png") looks
    // for "icon.png".
    std::string file(name);
    if (!extension.empty()) {
        file += '.';
        file += extension;
    }
    for (const auto& dir : resourceDirectories) {
        std::error_code ec;
        const auto candidate = dir / file;
        // A failed check counts as absent, and the first folder holding the file wins.
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

} // namespace kel
