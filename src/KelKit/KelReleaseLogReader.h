#pragma once
// Reads the release log (one JSON record per line, appended oldest first).

#include "KelKit/KelBundle.h"
#include "KelKit/KelReleaseLogRecord.h"

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace kel {

class KelReleaseLogReader {
public:
    // Newest first; undecodable lines are skipped; with appName, only that application's records
    // (compared ignoring case). A missing or unreadable file gives an empty list.
    static std::vector<KelReleaseLogRecord> load(const std::filesystem::path& file,
                                                 std::optional<std::string_view> appName);
    // The bundle's "release-log.jsonl"; empty without one.
    static std::vector<KelReleaseLogRecord> loadBundled(std::optional<std::string_view> appName,
                                                        const KelBundle& bundle = KelBundle::main());
};

} // namespace kel
