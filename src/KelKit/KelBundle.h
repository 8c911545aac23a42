#pragma once
// What the application carries with it: the version information recorded by the build and the
// folders its data files are installed in. Tests build their own bundle.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kel {

struct KelBundle {
    // Raw entries as recorded; may be missing or blank (the readers apply their fallbacks).
    std::optional<std::string> shortVersion;
    std::optional<std::string> buildNumber;
    // Searched in order for resources.
    std::vector<std::filesystem::path> resourceDirectories;

    // This build's bundle: its version information and <exe dir>/../share/tilary (the build tree
    // stages its data files in the same layout, next to bin/).
    static const KelBundle& main();

    // The first existing regular file name + "." + extension in the resource folders.
    std::optional<std::filesystem::path> resourcePath(std::string_view name,
                                                      std::string_view extension) const;
};

} // namespace kel
