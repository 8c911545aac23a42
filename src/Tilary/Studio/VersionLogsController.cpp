/*
 * Implements the Version & Logs tab's controller. Each operation refreshes the shared state_ from
 * the bundle or the logger and then fires changed_, so subscribers re-read state(). The static
 * text helpers turn releases and log entries into the rows the view draws, and they never touch
 * the controller's state.
 */
#include "Tilary/Studio/VersionLogsController.h"

#include "KelKit/KelReleaseLogReader.h"

#include <utility>

namespace tilary {

VersionLogsController::VersionLogsController(std::string appName, kel::KelAppLogger& logger,
                                             const kel::KelBundle& bundle,
                                             std::vector<kel::KelReleaseLogRecord> fallbackReleases)
    : appName_(std::move(appName)), logger_(logger), bundle_(bundle),
      fallbackReleases_(std::move(fallbackReleases)) {}

void VersionLogsController::reload() {
    // Bundled releases win. The fallback list is used only when the bundle yields none, so an
    // empty fallback leaves the history empty.
    state_.releases = kel::KelReleaseLogReader::loadBundled(appName_, bundle_);
    if (state_.releases.empty()) state_.releases = fallbackReleases_;
    // Entries are reloaded before the change is published, so subscribers never see new releases
    // paired with stale entries.
    loadEntries();
    changed();
}

void VersionLogsController::setMinimumLevel(kel::KelLogLevel level) {
    state_.selectedMinLevel = level;
    loadEntries();
    changed();
}

std::string VersionLogsController::copyText() {
    // Exports up to copyLimit (250) entries at the current filter, which is more than the
    // entryLimit (120) shown. The toast flag is set here and nothing in this class clears it.
    std::string text = logger_.exportPlainText(copyLimit, state_.selectedMinLevel);
    state_.copiedToast = true;
    changed();
    return text;
}

void VersionLogsController::revealFolder() {
    logger_.revealInFinder();
}

void VersionLogsController::clear() {
    logger_.clear();
    loadEntries();
    changed();
}

void VersionLogsController::loadEntries() {
    state_.entries = logger_.recentEntries(entryLimit, state_.selectedMinLevel);
}

void VersionLogsController::changed() {
    changed_.notify();
}

std::vector<std::pair<kel::KelLogLevel, std::string>>
VersionLogsController::levelFilters(kel::KelLanguage language) {
    return {{kel::KelLogLevel::debug, kel::kelText("All", "Tümü", language)},
            {kel::KelLogLevel::info, "INFO+"},
            {kel::KelLogLevel::warn, "WARN+"},
            {kel::KelLogLevel::error, "ERROR"}};
}

std::string VersionLogsController::timeText(const std::string& timestamp) {
    // For a timestamp shaped like "<date>T17:21:44.123Z" the result is "17:21:44". Because t is a
    // valid index, t + 1 never passes the end, so substr clips a short tail instead of throwing.
    // An empty string gives an empty result.
    const auto t = timestamp.find('T');
    if (t == std::string::npos) return timestamp.substr(0, 8);
    return timestamp.substr(t + 1, 8);
}

std::vector<VersionLogsReleaseRow>
VersionLogsController::releaseRows(const std::vector<kel::KelReleaseLogRecord>& releases,
                                   kel::KelLanguage language) {
    std::vector<VersionLogsReleaseRow> rows;
    for (const auto& r : releases) {
        VersionLogsReleaseRow row;
        row.version = "v" + r.toVersion;
        row.meta = "Build " + std::to_string(r.toBuild) + " · " + r.bumpKind + "/" + r.section;
        row.summary = r.localizedSummary(language);
        for (const auto& d : r.localizedDetails(language))
            row.details.push_back("• " + d);
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<VersionLogsEntryRow>
VersionLogsController::entryRows(const std::vector<kel::KelLogEntry>& entries) {
    std::vector<VersionLogsEntryRow> rows;
    // One row per entry, so reserving once is enough. Each row keeps both the level's label text
    // and the raw level value.
    rows.reserve(entries.size());
    for (const auto& e : entries)
        rows.push_back({timeText(e.timestamp), std::string(e.level.label()), e.level, e.category, e.message});
    return rows;
}

} // namespace tilary
