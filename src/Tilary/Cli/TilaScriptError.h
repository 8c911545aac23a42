#pragma once
// What a script's request can fail with, named the same on the bus and in the command line. The
// messages travel with the failure; the names let a caller tell the cases apart.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tilary {

enum class TilaScriptError : std::uint8_t {
    unknownPreset,
    unknownLayout,
    unknownEdge,
    unknownWindow,
    unknownDisplay,
    unknownWorkspace,
    unknownRule,
    unknownSetting,
    invalidValue,
    outOfRange,
    noPermission,
    failed,
};

// "com.kelvanor.Tilary1.Error.UnknownPreset" and so on.
std::string scriptErrorName(TilaScriptError error);

struct TilaScriptFailure {
    TilaScriptError error;
    std::string message;
    friend bool operator==(const TilaScriptFailure&, const TilaScriptFailure&) = default;
};

// Picks the text for the interface language from an English and a Turkish one.
using TilaTranslate = std::function<std::string(std::string_view en, std::string_view tr)>;

} // namespace tilary
