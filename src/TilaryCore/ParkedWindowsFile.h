#pragma once
// The JSON form of the small file that remembers parked windows, so that a crash, a kill or a
// lost display connection never leaves a window stranded almost off-screen: the next start reads
// it and brings every window that is still where it was parked back to its original frame.
// Reading is strict: a wrong type, an unknown edge or a missing key fails the whole decode.

#include "TilaryCore/StashedWindowRecord.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tilary {

// One parked window: its record and the desktop's identity of the very window that was moved.
struct ParkedWindowEntry {
    StashedWindowRecord record;
    std::uint64_t windowID = 0;

    friend bool operator==(const ParkedWindowEntry&, const ParkedWindowEntry&) = default;
};

namespace ParkedWindowsFile {

inline constexpr std::string_view fileName = "parked-windows.json";
inline constexpr int formatVersion = 1;
// Far above any real list; a larger file is not ours.
inline constexpr std::size_t maxFileBytes = 1024 * 1024;

// The whole file, ending with a line break. Nothing when a number is not finite.
std::optional<std::string> encode(const std::vector<ParkedWindowEntry>& entries);
// Peeking is never stored: decoded records are parked.
std::optional<std::vector<ParkedWindowEntry>> decode(std::string_view json);

} // namespace ParkedWindowsFile

} // namespace tilary
