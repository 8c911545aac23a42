/*
 * Declares nine permission kinds as a RawEnum table in which each row holds the case, its raw name
 * and a link to that permission's privacy page in the system settings.
 */
#pragma once
// The privacy permissions the kit knows by name, with the system-settings link of each where the
// platform has one.

#include "Platform/RawEnum.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace kel {

struct KelSystemPermissionKindTable {
    // The enumerators number 0 to 8 in this order, and the rows below are listed in the same
    // order.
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
    struct Row {
        Case value;
        std::string_view raw;
        std::string_view url;
    };
    // Each raw name is spelled like its enumerator, so a stored name matches the case's
    // identifier.
    static constexpr std::array<Row, 9> rows{{
        {accessibility, "accessibility",
         "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"},
        {screenRecording, "screenRecording",
         "x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture"},
        {systemAudio, "systemAudio",
         "x-apple.systempreferences:com.apple.preference.security?Privacy_AudioCapture"},
        {fullDiskAccess, "fullDiskAccess",
         "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"},
        {filesAndFolders, "filesAndFolders",
         "x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders"},
        {automation, "automation",
         "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation"},
        {camera, "camera", "x-apple.systempreferences:com.apple.preference.security?Privacy_Camera"},
        {microphone, "microphone",
         "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone"},
        {localNetwork, "localNetwork",
         "x-apple.systempreferences:com.apple.preference.security?Privacy_LocalNetwork"},
    }};
};

// Adds settingsURL on top of the RawEnum base, read from the case's row.
class KelSystemPermissionKind
    : public platform::RawEnum<KelSystemPermissionKind, KelSystemPermissionKindTable> {
public:
    using RawEnum::RawEnum;

    // The privacy page's link in the system settings of the platform that has such pages.
    constexpr std::string_view settingsURL() const { return row().url; }
};

} // namespace kel
