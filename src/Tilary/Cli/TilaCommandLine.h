#pragma once
// The `tilary` command line: the verb table and the parsing of the arguments into one request to
// the running instance. Parsing checks the shape only (verb, number of arguments, numbers where
// numbers go); names (presets, layouts, workspaces, settings) are checked by the running instance,
// which knows them, so that a bad name fails the command (exit 1) the same way over the bus.

#include "Tilary/Cli/TilaScriptError.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tilary {

// One argument of a bus method call.
using TilaBusArgument = std::variant<std::string, std::int32_t, std::uint64_t>;

struct TilaBusCall {
    std::string method;
    std::vector<TilaBusArgument> arguments;
    friend bool operator==(const TilaBusCall&, const TilaBusCall&) = default;
};

// How the answer of a call is shown.
enum class TilaCliOutput : std::uint8_t { message, windows, displays, workspaces, rules, settings };

struct TilaCliRequest {
    enum class Action : std::uint8_t { startApplication, help, version, call, usageError };
    Action action = Action::startApplication;
    TilaBusCall call;
    TilaCliOutput output = TilaCliOutput::message;
    // `settings get <key>`: the one field to show.
    std::string settingKey;
    bool json = false;
    // The usage error, for Action::usageError.
    std::string message;
};

namespace TilaCommandLine {

inline constexpr int exitDone = 0;
inline constexpr int exitFailed = 1;
inline constexpr int exitUsage = 2;
inline constexpr int exitNotRunning = 3;

inline constexpr std::string_view busName = "com.kelvanor.Tilary";
inline constexpr std::string_view objectPath = "/com/kelvanor/Tilary";
inline constexpr std::string_view interfaceName = "com.kelvanor.Tilary1";

// The arguments after the program name. None: start the application.
TilaCliRequest parse(std::span<const std::string> args, const TilaTranslate& t);
std::string helpText(const TilaTranslate& t);

} // namespace TilaCommandLine

} // namespace tilary
