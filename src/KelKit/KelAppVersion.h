#pragma once
// The application's version as shown to the user and written into every log entry.

#include "KelKit/KelBundle.h"

#include <string>
#include <string_view>

namespace kel {

struct KelAppVersion {
    std::string shortVersion;
    std::string buildNumber;

    // "v1.0.4 (104)".
    std::string detailedDisplay() const;

    // Each entry of the bundle is used when it is not blank, otherwise its fallback.
    static KelAppVersion current(const KelBundle& bundle = KelBundle::main(),
                                 std::string_view fallbackVersion = "1.0.0",
                                 std::string_view fallbackBuild = "100");

    friend bool operator==(const KelAppVersion&, const KelAppVersion&) = default;
};

} // namespace kel
