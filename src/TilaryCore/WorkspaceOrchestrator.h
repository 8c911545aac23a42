#pragma once
// Owns the settings, the workspace profiles and the automatic placement rules: one snapshot in
// memory, mirrored to "tilary-store.json" after every change, and the capture and apply of
// workspaces. One lock guards every read of the snapshot and every change together with its save,
// so a reader never sees half a change and saves never interleave.
//
// Missing or unreadable file: the store starts from the default content and writes it at once.
// An unreadable file is first kept beside the store as
// "tilary-store.json.unreadable-<UTC time>" (the five newest such copies are kept), so a damaged
// file never takes the user's workspaces with it. Saves that fail are ignored: the snapshot stays
// changed and the next successful save writes all of it. A folder that cannot be created leaves a
// store that works in memory only.
//
// A file that was there but not read is never written over: when it cannot be moved aside at
// start (a read-only folder), saving is refused (one log line) and each later save tries the move
// again first. A state file that is a symbolic link is read and written through the link (the
// target is replaced, the link stays; an unreadable target is kept aside in the target's folder);
// a dangling link is left alone at start. Temporary files that interrupted saves left beside the
// state file are removed at start. Numbers out of range are clamped as TilaStoreLimits says, when
// loaded (the file keeps them until the next save) and when the settings change, one log line each.
//
// Saves after start-up are written by one writer thread, so a change costs its caller a copy of the
// snapshot, never the disk (an fsync, or a large store's encoding): changes made while a write is
// in flight are coalesced into one write of the newest snapshot. A failed write is logged once and
// tried again every retryDelay until it succeeds or a newer change replaces it. flushSaves() waits
// for everything changed so far; the destructor flushes, so a clean exit loses nothing.

#include "Platform/Lifetime.h"
#include "TilaryCore/AppAutoPlacementRule.h"
#include "TilaryCore/DisplayGeometry.h"
#include "TilaryCore/ManagedWindowInfo.h"
#include "TilaryCore/TilaSettings.h"
#include "TilaryCore/TilaStoreSnapshot.h"
#include "TilaryCore/Uuid.h"
#include "TilaryCore/WorkspaceProfile.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace platform {
struct Desktop;
}

namespace tilary {

class AccessibilityWindowService;

// What the user must hear about the store, besides the log line each also gets.
enum class StoreProblem {
    unreadableKeptAside, // the file could not be read: kept aside, the store starts from the defaults
    savingRefused,       // an unread file cannot be moved aside, so nothing is saved for now
    saveFailed,          // a write failed (full disk, read-only folder); it is tried again
};

class WorkspaceOrchestrator {
public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;
    using ApplyCompletion = std::function<void(int appliedRules)>;
    // Receives the store's log lines (clamped values, refused saves); may be called under the lock.
    using LogSink = std::function<void(std::string_view message)>;
    // Told once per problem until it clears; called on the writer thread.
    using ProblemSink = std::function<void(StoreProblem problem)>;

    static constexpr std::string_view folderName = "Tilary";
    static constexpr std::string_view stateFileName = "tilary-store.json";
    static constexpr std::string_view unreadableCopyPrefix = "tilary-store.json.unreadable-";
    static constexpr std::size_t maxUnreadableCopies = 5;
    // A failed save is tried again after this long.
    static constexpr std::chrono::milliseconds retryDelay{1000};
    // Pause after a launch finishes before the new application's window is looked for.
    static constexpr double launchSettleDelay = 0.35;

    // The state file goes into `baseDirectory` when given, else into "Tilary" under $XDG_DATA_HOME
    // (default ~/.local/share). `wallClock` names the unreadable copies (the system clock if empty).
    explicit WorkspaceOrchestrator(std::optional<std::filesystem::path> baseDirectory = std::nullopt,
                                   WallClock wallClock = nullptr, LogSink log = nullptr);
    ~WorkspaceOrchestrator();
    WorkspaceOrchestrator(const WorkspaceOrchestrator&) = delete;
    WorkspaceOrchestrator& operator=(const WorkspaceOrchestrator&) = delete;

    // Fixed at creation; empty when no folder for it could be found at all.
    const std::filesystem::path& stateURL() const { return stateURL_; }

    // A copy.
    TilaStoreSnapshot currentSnapshot() const;

    // Waits until every change made so far has been written, or its write has failed (a failed
    // write is still retried later). True when the file holds the latest change.
    bool flushSaves();
    // The problem met while loading at start, if any (before a sink could be set).
    std::optional<StoreProblem> startProblem() const { return startProblem_; }
    // Receives the problems met from now on (failed and refused saves).
    void setProblemSink(ProblemSink sink);

    // Files written by the writer thread so far (tests and benchmarks).
    std::uint64_t writesCompleted() const;
    // Runs on the writer thread before each write (tests hold the writer with it). Set before the
    // first change.
    void setBeforeWriteForTesting(std::function<void()> hook) { beforeWrite_ = std::move(hook); }

    // Replaces the profile with the same id, else appends it.
    void upsertProfile(const WorkspaceProfile& profile);
    // Removes every profile with the id; an unknown id changes nothing.
    void deleteProfile(const Uuid& id);
    // Sets the profile's signature (nothing unbinds). A signature is bound to at most one profile:
    // every other profile bound to it is unbound. An unknown id changes nothing.
    void bindProfile(const Uuid& id, std::optional<std::string> displaySignature);
    // The first profile bound to exactly that signature.
    std::optional<WorkspaceProfile> profileBound(std::string_view displaySignature) const;
    // Replaces the first rule with the same id or the same application (one rule per
    // application), else puts the rule first.
    void upsertAutoRule(const AppAutoPlacementRule& rule);
    // Removes every rule with the id.
    void deleteAutoRule(const Uuid& id);
    // Replaces the settings whole; padding and gap clamped (TilaStoreLimits).
    void updateSettings(const TilaSettings& settings);

    // A new profile with one rule per application (its frontmost window, as fractions of the
    // display it is on), stored and returned. `windows` front to back; windows without an
    // application id are skipped; with no displays the profile has no rules.
    WorkspaceProfile captureSnapshotProfile(std::string name, std::string symbolName,
                                            const std::vector<ManagedWindowInfo>& windows,
                                            const std::vector<DisplayGeometry>& displays);

    // Moves each rule's application window into place, as a task on the main loop, one rule after
    // another; a missing application is launched (when the profile says so and it is installed)
    // and placed 0.35 s after its launch finishes. `completion` gets the number of rules applied.
    // Records no undo batch. The window service and the desktop must outlive the task.
    void applyProfile(const WorkspaceProfile& profile, AccessibilityWindowService& windowService,
                      const platform::Desktop& desktop, ApplyCompletion completion);

private:
    void load();
    // Writes `snapshot` now. Runs at start-up on the caller's thread, later on the writer thread
    // only. False when nothing was written.
    bool save(const TilaStoreSnapshot& snapshot);
    // Callers hold lock_: hands the current snapshot to the writer thread.
    void queueSaveLocked();
    void writerLoop();
    // Moves the file that was not read out of the way; true when nothing of it is in the way.
    bool moveUnreadFileAsideLocked();
    void log(std::string_view message) const;
    void report(StoreProblem problem);
    void logClamped(const std::vector<std::string>& notes) const;
    template <typename Change> void change(Change&& apply);

    std::filesystem::path stateURL_;
    WallClock wallClock_;
    LogSink log_;
    mutable std::mutex lock_;
    TilaStoreSnapshot snapshot_;
    // Both belong to whichever thread saves: the constructor's, then the writer's.
    // A file sits at the state file's place that was not read; it must be moved before a save.
    bool unreadFileInPlace_ = false;
    bool refusalLogged_ = false;
    bool failureLogged_ = false;
    bool loading_ = true;
    std::optional<StoreProblem> startProblem_;
    std::optional<std::filesystem::path> keptAsideAtStart_; // the last copy made

    // The writer thread and what it shares with the others, under writerLock_.
    mutable std::mutex writerLock_;
    std::condition_variable writerWake_;
    std::condition_variable writerProgress_;
    std::optional<TilaStoreSnapshot> pending_;
    std::uint64_t queued_ = 0;      // changes handed over
    std::uint64_t attempted_ = 0;   // changes whose write finished, well or not
    std::uint64_t writtenUpTo_ = 0; // changes on disk
    std::uint64_t writes_ = 0;
    bool stopping_ = false;
    std::function<void()> beforeWrite_;
    ProblemSink problemSink_;
    std::thread writer_;
    platform::Lifetime lifetime_; // last: dies first
};

} // namespace tilary
