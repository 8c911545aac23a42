#pragma once
// The privacy permissions the kit knows by name, with the system-settings link of each where the
// platform has one.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kel {

class KelSystemPermissionKind {
public:
    enum Case : std::uint8_t {
        accessibility,
        screenRecording,
        systemAudio,
        fullDiskAccess,
        filesAndFolders,
        automation,
        camera,
        microphone,
        localNetwork,
    };

    constexpr KelSystemPermissionKind(Case c) : value_(c) {}
    constexpr operator Case() const { return value_; }

    // The raw value, which is also the identity.
    std::string_view rawValue() const;
    std::string_view id() const { return rawValue(); }
    // The privacy page's link in the system settings of the platform that has such pages.
    std::string_view settingsURL() const;

    static std::span<const KelSystemPermissionKind> allCases();
    static std::optional<KelSystemPermissionKind> fromRaw(std::string_view raw);

    friend constexpr bool operator==(KelSystemPermissionKind a, KelSystemPermissionKind b) {
        return a.value_ == b.value_;
    }
    friend constexpr bool operator==(KelSystemPermissionKind a, Case b) { return a.value_ == b; }

private:
    Case value_;
};

} // namespace kel
