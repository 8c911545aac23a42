/*
 * Keeps the workspace store: one in-memory snapshot guarded by lock_. It is loaded once in the
 * constructor; after that, every change hands a copy to a background writer thread, which saves
 * the newest copy. Before anything is written over an unreadable state file, the file is renamed
 * aside under a time-stamped name, and old copies are pruned. When the file cannot be moved,
 * saving is refused until it can. Problems go to a sink, or are held in startProblem_ while
 * loading. applyProfile runs an ApplyTask on the desktop loop; it places each rule's window and
 * launches missing applications, pausing after each launch.
 */
#include "TilaryCore/WorkspaceOrchestrator.h"

#include "KelKit/KelFiles.h"
#include "KelKit/KelXdgFolders.h"
#include "Platform/Desktop.h"
#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/TilaStoreCoding.h"
#include "TilaryCore/TilaStoreLimits.h"
#include "TilaryCore/WindowLayoutCalculator.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tilary {

namespace fs = std::filesystem;
namespace calc = WindowLayoutCalculator;

namespace {

// ----- locations --------------------------------------------------------------------------------

// $XDG_DATA_HOME, else ~/.local/share; nothing without a home directory (the store then lives in
// memory). Relative XDG values are invalid by the base-directory rules and are ignored.
std::optional<fs::path> applicationSupportDirectory() {
    return kel::kelDataHome();
}

// ----- files ------------------------------------------------------------------------------------

// The user's state is theirs alone; a copy kept aside is the same file renamed, and keeps that.
constexpr mode_t kStateFilePermissions = 0600;

// 20260211T172144.123Z: fixed width, so names sort in time order.
std::string utcStamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // Splits the epoch milliseconds into whole seconds and a 0–999 remainder that stay correct
    // before 1970, where % yields a negative remainder. For example, ms = -1500 gives seconds -2
    // and millis 500.
    const auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
    const int millis = static_cast<int>(((ms % 1000) + 1000) % 1000);
    std::tm tm{};
    ::gmtime_r(&seconds, &tm);
    // 40 bytes hold the 20-character stamp with room to spare; snprintf truncates instead of
    // writing past the buffer.
    char text[40];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, millis);
    return text;
}

// Moves the unreadable state file aside under a name that no earlier copy has, private to the
// user whatever the original allowed. The copy, or nothing (errno says why) when it stayed.
std::optional<fs::path> keepUnreadableCopy(const fs::path& stateFile,
                                           std::chrono::system_clock::time_point time) {
    const std::string base = std::string(WorkspaceOrchestrator::unreadableCopyPrefix) + utcStamp(time);
    std::error_code ec;
    // Tries the base name, then base-2 up to base-999. A name counts as taken when anything is
    // there, even a dangling link, because symlink_status does not follow links.
    for (int attempt = 1; attempt < 1000; ++attempt) {
        fs::path copy =
            stateFile.parent_path() / (attempt == 1 ? base : base + "-" + std::to_string(attempt));
        if (fs::symlink_status(copy, ec).type() != fs::file_type::not_found) continue;
        // On failure, errno still holds rename's reason for the caller.
        if (::rename(stateFile.c_str(), copy.c_str()) != 0) return std::nullopt;
        struct stat st {};
        // lstat checks the copy itself, so permissions are tightened only on a regular file and
        // never through a link to its target. chmod's result is ignored.
        if (::lstat(copy.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::chmod(copy.c_str(), kStateFilePermissions);
        return copy;
    }
    // Every candidate name was taken; EEXIST gives the caller the reason.
    errno = EEXIST;
    return std::nullopt;
}

// An lstat failure other than ENOENT also counts as existing, so a file that cannot be checked is
// never treated as gone. A dangling link counts as existing.
bool existsWithoutFollowing(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Keeps only the maxUnreadableCopies highest names. Because the stamp has a fixed width,
// descending order puts newer stamps first. For example, with a limit of 3 and five copies, the
// two oldest are removed.
void pruneUnreadableCopies(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // Listing stops at the first error, and the names gathered up to then are still pruned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.starts_with(WorkspaceOrchestrator::unreadableCopyPrefix)) names.push_back(std::move(name));
    }
    if (names.size() <= WorkspaceOrchestrator::maxUnreadableCopies) return;
    std::sort(names.begin(), names.end(), std::greater<>());
    for (std::size_t i = WorkspaceOrchestrator::maxUnreadableCopies; i < names.size(); ++i)
        fs::remove(folder / names[i], ec); // never recursive: a folder by that name stays
}

// ----- applying a profile -----------------------------------------------------------------------

// One run of applyProfile. Rules go one after another; a launch suspends the run until the
// launch has finished and the settle delay has passed.
class ApplyTask : public std::enable_shared_from_this<ApplyTask> {
public:
    // The profile is copied, so a run in progress is unaffected by later store changes. The window
    // service is held by reference and must outlive the task. The desktop is copied into desktop_.
    ApplyTask(WorkspaceProfile profile, AccessibilityWindowService& service, const platform::Desktop& desktop,
              WorkspaceOrchestrator::ApplyCompletion completion)
        : profile_(std::move(profile)), service_(service), desktop_(desktop),
          completion_(std::move(completion)) {}

    // resume processes rules from next_ onward, until it reaches the end or a launch that it has
    // to wait for.
    void start(std::vector<DisplayGeometry> displays, double outerPadding) {
        displays_ = std::move(displays);
        outerPadding_ = outerPadding;
        resume();
    }

    // The completion is moved out before it is called, so it runs at most once even if finish is
    // reached twice. It receives the number of windows placed.
    void finish() {
        auto completion = std::move(completion_);
        completion_ = nullptr;
        if (completion) completion(applied_);
    }

private:
    // A running application gets its window placed at once. A missing one is launched only when
    // the profile allows it and the application can be located. After a launch this returns with
    // next_ already past the rule, so the launch callback's resume continues with the following
    // rule.
    void resume() {
        while (next_ < profile_.rules.size()) {
            const WorkspaceWindowRule& rule = profile_.rules[next_++];
            if (rule.bundleID.empty()) continue;
            const Rect target = targetFor(rule);
            if (auto pid = runningProcess(rule.bundleID)) {
                place(*pid, target);
                continue;
            }
            if (!profile_.launchMissingApps || !desktop_.workspace.applicationLocation(rule.bundleID))
                continue;
            if (launch(rule.bundleID, target)) return;
            // Refused to launch: skipped at once, like an application that is not installed.
        }
        finish();
    }

    // A displayIndex outside the current list falls back to display 0; the list is non-empty
    // because applyProfile finishes early without displays. For example, index 2 with two displays
    // uses display 0.
    Rect targetFor(const WorkspaceWindowRule& rule) const {
        const bool inRange =
            rule.displayIndex >= 0 && static_cast<std::size_t>(rule.displayIndex) < displays_.size();
        const DisplayGeometry& display = displays_[inRange ? static_cast<std::size_t>(rule.displayIndex) : 0];
        return calc::frameForRule(rule, display, outerPadding_);
    }

    // The first live process with a matching bundle ID wins; terminated entries are skipped.
    std::optional<platform::ProcessId> runningProcess(const std::string& bundleID) {
        for (const auto& app : desktop_.workspace.runningApplications())
            if (!app.isTerminated && app.applicationId == bundleID) return app.pid;
        return std::nullopt;
    }

    // Only successful frame changes count toward applied_.
    void place(platform::ProcessId pid, const Rect& target) {
        if (service_.setApplicationWindowFrame(pid, target)) ++applied_;
    }

    // self keeps the task alive until the callbacks have run. The call returns true when the
    // launch was accepted. The callback then waits launchSettleDelay, places the window if a
    // process ID came back, and resumes either way.
    bool launch(const std::string& bundleID, const Rect& target) {
        auto self = shared_from_this();
        auto settled = std::make_shared<bool>(false);
        return desktop_.workspace.launchApplication(
            bundleID, [self, target, settled](std::optional<platform::ProcessId> pid) {
                // A completion that comes twice must not run the remaining rules twice.
                if (*settled) return;
                *settled = true;
                self->desktop_.loop.after(WorkspaceOrchestrator::launchSettleDelay, [self, target, pid] {
                    if (pid) self->place(*pid, target);
                    self->resume();
                });
            });
    }

    WorkspaceProfile profile_;
    AccessibilityWindowService& service_;
    // A copy; its workspace and loop are used after applyProfile has returned.
    platform::Desktop desktop_;
    WorkspaceOrchestrator::ApplyCompletion completion_;
    std::vector<DisplayGeometry> displays_;
    double outerPadding_ = 0;
    // Advanced before a rule is handled, so resuming after a launch never repeats that rule.
    std::size_t next_ = 0;
    int applied_ = 0;
};

} // namespace

// ----- the store --------------------------------------------------------------------------------

WorkspaceOrchestrator::WorkspaceOrchestrator(std::optional<fs::path> baseDirectory, WallClock wallClock,
                                             LogSink logSink)
    : wallClock_(wallClock ? std::move(wallClock)
                           : WallClock([] { return std::chrono::system_clock::now(); })),
      log_(std::move(logSink)) {
    // An explicit baseDirectory wins; otherwise the data home plus folderName is used. With
    // neither, stateURL_ stays empty and the store lives only in memory.
    std::optional<fs::path> folder = std::move(baseDirectory);
    if (!folder) {
        if (auto support = applicationSupportDirectory()) folder = *support / folderName;
    }
    if (folder && !folder->empty()) {
        std::error_code ec;
        fs::create_directories(*folder, ec); // failure shows up as failed saves
        stateURL_ = *folder / stateFileName;
    }
    // load runs before the writer starts, so it saves on this thread. While loading_ is set,
    // problems are held in startProblem_ instead of being sent to the sink.
    load();
    loading_ = false;
    // The writer thread exists only when there is a state file; without it, queueSaveLocked does
    // nothing.
    if (!stateURL_.empty()) writer_ = std::thread([this] { writerLoop(); });
}

// stopping_ is set under writerLock_ so the writer cannot miss the wake-up. Before join returns,
// the writer writes any pending snapshot, giving a failed one a single last try.
WorkspaceOrchestrator::~WorkspaceOrchestrator() {
    if (!writer_.joinable()) return;
    {
        std::lock_guard guard(writerLock_);
        stopping_ = true;
    }
    writerWake_.notify_all();
    writer_.join();
}

void WorkspaceOrchestrator::log(std::string_view message) const {
    if (log_) log_(message);
}

// During loading, a later problem overwrites an earlier one. After loading, the sink is copied
// under writerLock_ and called outside it, so a sink may call setProblemSink without blocking on
// that lock.
void WorkspaceOrchestrator::report(StoreProblem problem) {
    if (loading_) {
        startProblem_ = problem;
        return;
    }
    ProblemSink sink;
    {
        std::lock_guard guard(writerLock_);
        sink = problemSink_;
    }
    if (sink) sink(problem);
}

void WorkspaceOrchestrator::setProblemSink(ProblemSink sink) {
    std::lock_guard guard(writerLock_);
    problemSink_ = std::move(sink);
}

void WorkspaceOrchestrator::logClamped(const std::vector<std::string>& notes) const {
    // A file with thousands of broken rules must not flood the log.
    constexpr std::size_t kMaxLines = 10;
    // For example, 13 notes log the first 10 and then "… and 3 more".
    for (std::size_t i = 0; i < notes.size() && i < kMaxLines; ++i)
        log(notes[i]);
    if (notes.size() > kMaxLines)
        log("… and " + std::to_string(notes.size() - kMaxLines) + " more values out of range clamped");
}

// lock_ is held for the whole load, including the save at its end.
void WorkspaceOrchestrator::load() {
    std::lock_guard guard(lock_);
    if (stateURL_.empty()) {
        snapshot_ = TilaStoreSnapshot::defaultContent();
        return;
    }
    // Nothing of ours writes yet, so every temporary file there is left from an interrupted save.
    kel::removeStaleTemporaryFiles(stateURL_);
    if (auto target = kel::finalLinkTarget(stateURL_); target && *target != stateURL_)
        kel::removeStaleTemporaryFiles(*target);

    // Reading is capped at kelStoreMaxFileBytes.
    const auto text = kel::readFile(stateURL_, kel::kelStoreMaxFileBytes);
    if (text) {
        if (auto decoded = TilaStoreCoding::decodeSnapshot(*text)) {
            snapshot_ = std::move(*decoded);
            // A decoded snapshot is clamped to the store limits, and each clamped value is logged.
            logClamped(TilaStoreLimits::clampLoaded(snapshot_));
            return;
        }
    }
    snapshot_ = TilaStoreSnapshot::defaultContent();
    // Only an absent file counts as missing; a file that was read but failed to decode does not.
    const bool missing = !text && text.error().kind() == kel::KelFileError::Kind::missing;
    if (missing && fs::is_symlink(stateURL_)) {
        // Its target may be on a drive that is not mounted yet: leave the link and create nothing
        // until the user changes something, and even then write over nothing that appeared meanwhile.
        unreadFileInPlace_ = true;
        log("The state file " + stateURL_.string() +
            " is a link to a missing file; it is left alone until the " + "first change");
        return;
    }
    if (!missing) {
        // Writing the defaults over the only copy of the user's data is not an option: when it
        // cannot be moved aside, it stays, and saving waits until it can be.
        unreadFileInPlace_ = true;
        keptAsideAtStart_ = std::nullopt;
        // If the file cannot be moved aside, the refusal has already been logged and reported; the
        // defaults stay in memory, unsaved.
        if (!moveUnreadFileAsideLocked()) return;
        const std::string why = text ? "not a state file" : text.error().description();
        log("The state file could not be read (" + why + "); " +
            (keptAsideAtStart_ ? "it was kept aside as " + keptAsideAtStart_->string() + " and t" : "T") +
            "he store starts from the defaults");
        report(StoreProblem::unreadableKeptAside);
    }
    // Reached for a plain missing file, or for one just moved aside; either way the defaults are
    // written.
    save(snapshot_);
}

// Returns true when nothing unread stands in the way: there is no mark, the file is gone, or it
// was just renamed aside. The state path is resolved through links, so the file itself is moved
// and the link is left where it is.
bool WorkspaceOrchestrator::moveUnreadFileAsideLocked() {
    if (!unreadFileInPlace_) return true;
    const auto target = kel::finalLinkTarget(stateURL_);
    // Holds the resolution error, so the refusal log below can explain why.
    int error = target ? 0 : target.error().errorNumber();
    // Gone meanwhile (or never there, behind a dangling link): nothing to lose now. The mark stays
    // until a save succeeds, in case the file turns up before then.
    if (target && !existsWithoutFollowing(*target)) return true;
    if (target) {
        if (auto copy = keepUnreadableCopy(*target, wallClock_())) {
            keptAsideAtStart_ = copy;
            pruneUnreadableCopies(target->parent_path());
            unreadFileInPlace_ = false;
            // refusalLogged_ pairs a single refusal message with a single recovery message.
            if (refusalLogged_)
                log("The unreadable state file was kept aside as " + copy->string() + "; saving again");
            refusalLogged_ = false;
            return true;
        }
        error = errno;
    }
    // The refusal is logged and reported only once until a move succeeds.
    if (!refusalLogged_) {
        log("Not saving: the state file " + stateURL_.string() +
            " could not be read and cannot be moved aside (" + std::strerror(error) +
            "); changes are kept in memory until it can be");
        refusalLogged_ = true;
        report(StoreProblem::savingRefused);
    }
    return false;
}

// The file is written atomically with owner-only permissions. An unread file must be moved aside
// first, and nothing is written while that is impossible. failureLogged_ limits the failure log
// and report to the first failure in a run, with one recovery message afterwards.
bool WorkspaceOrchestrator::save(const TilaStoreSnapshot& snapshot) {
    if (stateURL_.empty()) return false;
    if (!moveUnreadFileAsideLocked()) return false;
    auto text = TilaStoreCoding::encode(snapshot);
    // An encoding failure returns false without logging anything.
    if (!text) return false;
    if (auto written = kel::writeFileAtomically(stateURL_, *text, kStateFilePermissions); !written.ok()) {
        if (!failureLogged_) {
            log("Saving the state failed (" + written.error().description() +
                "); changes are kept in memory and saving is tried again");
            report(StoreProblem::saveFailed);
        }
        failureLogged_ = true;
        return false;
    }
    if (failureLogged_) log("The state file " + stateURL_.string() + " is saved again");
    failureLogged_ = false;
    // The new file has replaced whatever the mark was protecting.
    unreadFileInPlace_ = false;
    return true;
}

// The caller holds lock_, so snapshot_ is copied whole. queued_ counts requests, which lets the
// writer and flushSaves tell which requests a write covered.
void WorkspaceOrchestrator::queueSaveLocked() {
    if (!writer_.joinable()) return;
    {
        std::lock_guard guard(writerLock_);
        pending_ = snapshot_; // newest wins: an older pending snapshot is dropped unwritten
        ++queued_;
    }
    writerWake_.notify_one();
}

// Each round takes the pending snapshot together with upTo, the value of queued_ at that moment.
// It saves without holding writerLock_, so changes can queue meanwhile, then records attempted_,
// and writtenUpTo_ on success. For example, three changes queued before a wake-up lead to one
// write that covers all three.
void WorkspaceOrchestrator::writerLoop() {
    std::unique_lock guard(writerLock_);
    for (;;) {
        writerWake_.wait(guard, [this] { return pending_.has_value() || stopping_; });
        if (!pending_) return; // stopping with nothing left to write
        TilaStoreSnapshot snapshot = std::move(*pending_);
        pending_.reset();
        const std::uint64_t upTo = queued_;
        guard.unlock();
        // A hook run before each write, outside the lock.
        if (beforeWrite_) beforeWrite_();
        const bool ok = save(snapshot);
        guard.lock();
        attempted_ = upTo;
        if (ok) {
            writtenUpTo_ = upTo;
            ++writes_;
        }
        writerProgress_.notify_all();
        // A newer snapshot that is already waiting supersedes the failed one.
        if (ok || pending_) continue;
        // Failed with nothing newer: try the same snapshot again later, sooner when a change comes,
        // and once more (only) when the store is closing.
        pending_ = std::move(snapshot);
        if (stopping_) {
            guard.unlock();
            if (save(*pending_)) {
                guard.lock();
                writtenUpTo_ = upTo;
                ++writes_;
                writerProgress_.notify_all();
            }
            return;
        }
        // A change queued during the wait overwrites pending_ with the newer snapshot, so the
        // retry writes that snapshot instead.
        writerWake_.wait_for(guard, retryDelay, [this] { return stopping_ || queued_ != attempted_; });
    }
}

// Blocks until every save queued before the call has been attempted. It then reports whether the
// latest of them, or a later one, was written.
bool WorkspaceOrchestrator::flushSaves() {
    std::unique_lock guard(writerLock_);
    const std::uint64_t target = queued_;
    writerProgress_.wait(guard, [&] { return attempted_ >= target; });
    return writtenUpTo_ >= target;
}

std::uint64_t WorkspaceOrchestrator::writesCompleted() const {
    std::lock_guard guard(writerLock_);
    return writes_;
}

// Every mutation passes through here. The edit and the copy for the writer happen under one hold
// of lock_, so the queued snapshot always includes the edit.
template <typename Change> void WorkspaceOrchestrator::change(Change&& apply) {
    std::lock_guard guard(lock_);
    apply(snapshot_);
    queueSaveLocked();
}

TilaStoreSnapshot WorkspaceOrchestrator::currentSnapshot() const {
    std::lock_guard guard(lock_);
    return snapshot_;
}

// A profile with the same id is replaced in place and keeps its position; otherwise the profile is
// appended.
void WorkspaceOrchestrator::upsertProfile(const WorkspaceProfile& profile) {
    change([&](TilaStoreSnapshot& s) {
        auto it = std::find_if(s.profiles.begin(), s.profiles.end(),
                               [&](const WorkspaceProfile& p) { return p.id == profile.id; });
        if (it != s.profiles.end())
            *it = profile;
        else
            s.profiles.push_back(profile);
    });
}

void WorkspaceOrchestrator::deleteProfile(const Uuid& id) {
    change([&](TilaStoreSnapshot& s) {
        std::erase_if(s.profiles, [&](const WorkspaceProfile& p) { return p.id == id; });
    });
}

// A signature binds to at most one profile, so binding moves it away from the others. nullopt
// unbinds only this profile.
void WorkspaceOrchestrator::bindProfile(const Uuid& id, std::optional<std::string> displaySignature) {
    change([&](TilaStoreSnapshot& s) {
        const bool known = std::any_of(s.profiles.begin(), s.profiles.end(),
                                       [&](const WorkspaceProfile& p) { return p.id == id; });
        // Binding an unknown profile must not strip the signature from the profile that has it.
        if (!known) return;
        for (auto& p : s.profiles) {
            if (p.id == id)
                p.autoApplyDisplaySignature = displaySignature;
            else if (displaySignature && p.autoApplyDisplaySignature == displaySignature)
                p.autoApplyDisplaySignature.reset();
        }
    });
}

// Returns the first profile in list order that carries the signature.
std::optional<WorkspaceProfile> WorkspaceOrchestrator::profileBound(std::string_view displaySignature) const {
    std::lock_guard guard(lock_);
    for (const auto& p : snapshot_.profiles)
        if (p.autoApplyDisplaySignature && *p.autoApplyDisplaySignature == displaySignature) return p;
    return std::nullopt;
}

// Matching on either id or bundle ID keeps one rule per application: a rule for an application
// that already has one replaces it at its position. New rules go to the front.
void WorkspaceOrchestrator::upsertAutoRule(const AppAutoPlacementRule& rule) {
    change([&](TilaStoreSnapshot& s) {
        auto it = std::find_if(s.autoRules.begin(), s.autoRules.end(), [&](const AppAutoPlacementRule& r) {
            return r.id == rule.id || r.bundleID == rule.bundleID;
        });
        if (it != s.autoRules.end())
            *it = rule;
        else
            s.autoRules.insert(s.autoRules.begin(), rule);
    });
}

void WorkspaceOrchestrator::deleteAutoRule(const Uuid& id) {
    change([&](TilaStoreSnapshot& s) {
        std::erase_if(s.autoRules, [&](const AppAutoPlacementRule& r) { return r.id == id; });
    });
}

void WorkspaceOrchestrator::updateSettings(const TilaSettings& settings) {
    change([&](TilaStoreSnapshot& s) {
        TilaSettings next = settings;
        // clampChanged receives both the new and the current settings. It clamps the copy, and the
        // clamped copy replaces the settings.
        logClamped(TilaStoreLimits::clampChanged(next, s.settings));
        s.settings = std::move(next);
    });
}

// ----- workspaces -------------------------------------------------------------------------------

WorkspaceProfile WorkspaceOrchestrator::captureSnapshotProfile(std::string name, std::string symbolName,
                                                               const std::vector<ManagedWindowInfo>& windows,
                                                               const std::vector<DisplayGeometry>& displays) {
    // The first window in the list for each application becomes a rule holding its frame as
    // fractions of its display, plus that display's index. A window whose display is unknown
    // counts as being on display 0. The profile is stored before it is returned.
    WorkspaceProfile profile;
    profile.id = Uuid::generate();
    profile.name = std::move(name);
    profile.symbolName = std::move(symbolName);
    profile.launchMissingApps = true;
    // Without displays the profile gets no rules, but it is still stored.
    if (!displays.empty()) {
        for (const auto& window : windows) {
            if (window.bundleID.empty()) continue;
            const bool captured =
                std::any_of(profile.rules.begin(), profile.rules.end(),
                            [&](const WorkspaceWindowRule& r) { return r.bundleID == window.bundleID; });
            if (captured) continue; // only each application's frontmost window
            auto on = std::find_if(displays.begin(), displays.end(),
                                   [&](const DisplayGeometry& d) { return d.id == window.displayID; });
            const std::size_t index =
                on == displays.end() ? 0 : static_cast<std::size_t>(on - displays.begin());
            const NormalizedFrame f = calc::normalize(window.frameAX, displays[index]);
            profile.rules.push_back({Uuid::generate(), window.bundleID, window.appName, f.x, f.y, f.width,
                                     f.height, static_cast<int>(index)});
        }
    }
    upsertProfile(profile);
    return profile;
}

void WorkspaceOrchestrator::applyProfile(const WorkspaceProfile& profile,
                                         AccessibilityWindowService& windowService,
                                         const platform::Desktop& desktop, ApplyCompletion completion) {
    // Shared, so the launch callbacks can keep the task alive after this call returns.
    auto task = std::make_shared<ApplyTask>(profile, windowService, desktop, std::move(completion));
    // False once the store is gone; the task still reports then, with nothing applied.
    auto started = lifetime_.guard([this, task, &windowService] {
        // The displays and outerPadding are read when the guarded work runs, not when applyProfile
        // is called.
        auto displays = windowService.connectedDisplays();
        if (displays.empty()) {
            // With no displays, the completion runs at once with 0 applied.
            task->finish();
            return true;
        }
        double outerPadding = 0;
        {
            std::lock_guard guard(lock_);
            outerPadding = snapshot_.settings.outerPadding;
        }
        task->start(std::move(displays), outerPadding);
        return true;
    });
    desktop.loop.post([task, started] {
        if (!started()) task->finish();
    });
}

} // namespace tilary
