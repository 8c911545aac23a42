#include "KelKit/KelReleaseLogReader.h"

#include "KelKit/KelTextUtil.h"

#include <algorithm>
#include <fstream>

namespace kel {

using namespace textutil;

std::vector<KelReleaseLogRecord> KelReleaseLogReader::load(const std::filesystem::path& file,
                                                           std::optional<std::string_view> appName) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::vector<KelReleaseLogRecord> records;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        auto record = KelReleaseLogRecord::fromJson(line);
        if (!record) continue;
        if (appName && !equalsIgnoringAsciiCase(record->app, *appName)) continue;
        records.push_back(std::move(*record));
    }
    std::reverse(records.begin(), records.end());
    return records;
}

std::vector<KelReleaseLogRecord> KelReleaseLogReader::loadBundled(std::optional<std::string_view> appName,
                                                                  const KelBundle& bundle) {
    const auto path = bundle.resourcePath("release-log", "jsonl");
    if (!path) return {};
    return load(*path, appName);
}

} // namespace kel
