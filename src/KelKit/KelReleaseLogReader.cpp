/*
 * Reads the release log, one JSON record per line, and keeps the records that parse. When a name
 * is given, it also keeps only those whose app matches it, ignoring ASCII case. The result is
 * returned with the file's last line first.
 */
#include "KelKit/KelReleaseLogReader.h"

#include "KelKit/KelFiles.h"
#include "KelKit/KelTextUtil.h"

#include <algorithm>

namespace kel {

using namespace textutil;

namespace {

// A record per release, shipped with the application; a file this large is not ours.
constexpr std::size_t kMaxReleaseLogBytes = 16u * 1024u * 1024u;

} // namespace

std::vector<KelReleaseLogRecord> KelReleaseLogReader::load(const std::filesystem::path& file,
                                                           std::optional<std::string_view> appName) {
    // If readFile returns no text, the result is simply empty.
    const auto text = readFile(file, kMaxReleaseLogBytes);
    if (!text) return {};
    std::vector<KelReleaseLogRecord> records;
    std::string_view rest = *text;
    while (!rest.empty()) {
        const auto newline = rest.find('\n');
        const std::string_view line = rest.substr(0, newline);
        // A last line without a trailing newline is still read; an empty line, such as one between
        // two newlines, is skipped.
        rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
        if (line.empty()) continue;
        auto record = KelReleaseLogRecord::fromJson(line);
        if (!record) continue;
        // Lines that fail to parse or name another app are skipped without stopping the read.
        if (appName && !equalsIgnoringAsciiCase(record->app, *appName)) continue;
        records.push_back(std::move(*record));
    }
    // Reversed so the last line of the file comes first.
    std::reverse(records.begin(), records.end());
    return records;
}

std::vector<KelReleaseLogRecord> KelReleaseLogReader::loadBundled(std::optional<std::string_view> appName,
                                                                  const KelBundle& bundle) {
    // No bundled release-log.jsonl resource means no records.
    const auto path = bundle.resourcePath("release-log", "jsonl");
    if (!path) return {};
    return load(*path, appName);
}

} // namespace kel
