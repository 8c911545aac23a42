/*
 * Maps each script error to a bus error name by appending a fixed word to one prefix, so
 * unknownPreset becomes com.kelvanor.Tilary1.Error.UnknownPreset.
 */
#include "Tilary/Cli/TilaScriptError.h"

namespace tilary {

std::string scriptErrorName(TilaScriptError error) {
    // failed, and any value outside the listed cases, keeps this default because the switch has no
    // default branch.
    const char* name = "Failed";
    switch (error) {
    case TilaScriptError::unknownPreset:
        name = "UnknownPreset";
        break;
    case TilaScriptError::unknownLayout:
        name = "UnknownLayout";
        break;
    case TilaScriptError::unknownEdge:
        name = "UnknownEdge";
        break;
    case TilaScriptError::unknownWindow:
        name = "UnknownWindow";
        break;
    case TilaScriptError::unknownDisplay:
        name = "UnknownDisplay";
        break;
    case TilaScriptError::unknownWorkspace:
        name = "UnknownWorkspace";
        break;
    case TilaScriptError::unknownRule:
        name = "UnknownRule";
        break;
    case TilaScriptError::unknownSetting:
        name = "UnknownSetting";
        break;
    case TilaScriptError::invalidValue:
        name = "InvalidValue";
        break;
    case TilaScriptError::outOfRange:
        name = "OutOfRange";
        break;
    case TilaScriptError::noPermission:
        name = "NoPermission";
        break;
    case TilaScriptError::failed:
        break;
    }
    // The prefix is interfaceName from TilaCommandLine.h followed by '.Error.'.
    return std::string("com.kelvanor.Tilary1.Error.") + name;
}

} // namespace tilary
