/*
 * Gives each permission kind its raw name and settings link from a local table indexed by the
 * enumerator's value, lists all cases, and maps a raw name back to its kind.
 */
#include "KelKit/KelSystemPermissionKind.h"

#include <array>

namespace kel {
namespace {

struct KindInfo {
    std::string_view raw;
    std::string_view url;
};

// Entry i must describe enumerator i, since info indexes this array directly by the case's number.
constexpr std::array<KindInfo, 9> kInfo{{
    {"accessibility", "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"},
    {"screenRecording", "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"},
    {"systemAudio", "x-apple.systempreferences:com.apple.preference.security?Privacy_AudioCapture"},
    {"fullDiskAccess", "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"},
    {"filesAndFolders", "x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders"},
    {"automation", "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"},
    {"camera", "x-apple.systempreferences:com.apple.preference.security?Privacy_Camera"},
    {"microphone", "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone"},
    {"localNetwork", "x-apple.systempreferences:com.apple.preference.security?Privacy_LocalNetwork"},
}};

// allCases and fromRaw both walk this array, so its order is the order callers see.
constexpr std::array<KelSystemPermissionKind, 9> kAll{
    KelSystemPermissionKind::accessibility,   KelSystemPermissionKind::screenRecording,
    KelSystemPermissionKind::systemAudio,     KelSystemPermissionKind::fullDiskAccess,
    KelSystemPermissionKind::filesAndFolders, KelSystemPermissionKind::automation,
    KelSystemPermissionKind::camera,          KelSystemPermissionKind::microphone,
    KelSystemPermissionKind::localNetwork,
};

const KindInfo& info(KelSystemPermissionKind k) {
    // The value must be one of the nine cases, because the index is used as it is.
    return kInfo[static_cast<std::size_t>(static_cast<KelSystemPermissionKind::Case>(k))];
}

} // namespace

std::string_view KelSystemPermissionKind::rawValue() const {
    return info(*this).raw;
}
std::string_view KelSystemPermissionKind::settingsURL() const {
    return info(*this).url;
}

std::span<const KelSystemPermissionKind> KelSystemPermissionKind::allCases() {
    return kAll;
}

std::optional<KelSystemPermissionKind> KelSystemPermissionKind::fromRaw(std::string_view raw) {
    // A linear, case-sensitive match on the raw name: "camera" finds camera, while "Camera" or an
    // unknown name gives nullopt.
    for (KelSystemPermissionKind k : kAll)
        if (k.rawValue() == raw) return k;
    return std::nullopt;
}

} // namespace kel
