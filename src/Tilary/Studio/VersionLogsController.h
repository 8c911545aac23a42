#pragma once
// The Version & Logs tab: the version card, the release history shipped with the application and
// the runtime log with a level filter, refresh, copy, reveal and clear. It holds the tab's state
// (the filter, the loaded entries and releases, whether the log was copied) and publishes a change
// after each operation; the view draws the texts built here.

#include "KelKit/KelAppLogger.h"
#include "KelKit/KelAppVersion.h"
#include "KelKit/KelBundle.h"
#include "KelKit/KelLanguage.h"
#include "KelKit/KelReleaseLogRecord.h"
#include "Platform/CallbackList.h"
#include "Platform/Subscription.h"

#include <functional>
#include <string>
#include <vector>

namespace tilary {

struct VersionLogsUIState {
    kel::KelLogLevel selectedMinLevel = kel::KelLogLevel::debug;
    std::vector<kel::KelLogEntry> entries;          // newest first
    std::vector<kel::KelReleaseLogRecord> releases; // newest first
    bool copiedToast = false;

    friend bool operator==(const VersionLogsUIState&, const VersionLogsUIState&) = default;
};

// One block of the release history, as shown.
struct VersionLogsReleaseRow {
    std::string version;              // "v1.0.4"
    std::string meta;                 // "Build 104 · patch/Changed"
    std::string summary;              // localised; may be empty
    std::vector<std::string> details; // "• " + detail
};

// One row of the runtime log, as shown.
struct VersionLogsEntryRow {
    std::string time;  // "17:21:44"
    std::string level; // "INFO"
    kel::KelLogLevel levelValue = kel::KelLogLevel::info;
    std::string category;
    std::string message;
};

class VersionLogsController {
public:
    static constexpr int entryLimit = 120;
    static constexpr int copyLimit = 250;

    // The logger and the bundle must outlive the controller.
    VersionLogsController(std::string appName, kel::KelAppLogger& logger, const kel::KelBundle& bundle,
                          std::vector<kel::KelReleaseLogRecord> fallbackReleases = {});

    const VersionLogsUIState& state() const { return state_; }
    platform::Subscription onChange(std::function<void()> fn) { return changed_.add(std::move(fn)); }

    // Releases from the bundle (else the fallback list) and the newest entries at the filter's level.
    void reload();
    // Changes the filter and reloads the entries.
    void setMinimumLevel(kel::KelLogLevel level);
    // The log as plain text for the clipboard (the caller puts it there); the copy label switches
    // to "Copied" for the rest of the view's life.
    std::string copyText();
    // Shows the log folder in the file browser.
    void revealFolder();
    // Removes the log files and reloads the entries.
    void clear();

    // ===== Texts =====
    // "All", "INFO+", "WARN+", "ERROR" for the four levels in order.
    static std::vector<std::pair<kel::KelLogLevel, std::string>> levelFilters(kel::KelLanguage language);
    // The 8 characters after the "T" of an ISO timestamp, else its first 8.
    static std::string timeText(const std::string& timestamp);
    static std::vector<VersionLogsReleaseRow>
    releaseRows(const std::vector<kel::KelReleaseLogRecord>& releases, kel::KelLanguage language);
    static std::vector<VersionLogsEntryRow> entryRows(const std::vector<kel::KelLogEntry>& entries);

private:
    void loadEntries();
    void changed();

    std::string appName_;
    kel::KelAppLogger& logger_;
    const kel::KelBundle& bundle_;
    std::vector<kel::KelReleaseLogRecord> fallbackReleases_;
    VersionLogsUIState state_;
    platform::CallbackList<> changed_;
};

} // namespace tilary
