#pragma once
// What the bus interface does, without the bus: each request checks what the caller sent (names,
// ids, indices, setting values), runs the view model's command and answers once, with the text the
// command showed the user or with a named failure. Commands report through the view model's toast,
// so the answer is the toast the command raised: at once for most, later on the main loop for a
// workspace being applied or a window that had to be restored first. Also turns the view model's
// events into the interface's signals. Main loop only.

#include "Platform/Lifetime.h"
#include "Platform/MainLoop.h"
#include "Platform/Subscription.h"
#include "Tilary/Cli/TilaScriptError.h"
#include "Tilary/TilaViewModel.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tilary {

// The answer to one request: the text to print, or the failure.
using TilaScriptResult = std::variant<std::string, TilaScriptFailure>;
using TilaScriptReply = std::function<void(TilaScriptResult)>;

class TilaScriptService {
public:
    // A command that answers later gives up after this long.
    static constexpr double answerTimeout = 10.0;

    struct Hooks {
        // Shows the studio window (the application's reopen path).
        std::function<void()> openStudio;
    };
    struct Events {
        std::function<void(std::uint64_t window, WindowSnapPreset preset, const Rect& frame)> windowSnapped;
        std::function<void(const std::string& signature)> displaysChanged;
        std::function<void(const WorkspaceProfile& profile, int windows)> workspaceApplied;
        std::function<void(const std::string& settingsJson)> settingsChanged;
    };

    TilaScriptService(TilaViewModel& viewModel, platform::MainLoop& loop, Hooks hooks = {});
    ~TilaScriptService();
    TilaScriptService(const TilaScriptService&) = delete;
    TilaScriptService& operator=(const TilaScriptService&) = delete;

    void setEvents(Events events) { events_ = std::move(events); }

    // Each calls `reply` exactly once (possibly before returning).
    void snapFront(std::string_view preset, TilaScriptReply reply);
    // `display` -1: the window's own display, no size cycling.
    void snapWindow(std::uint64_t window, std::string_view preset, std::int32_t display,
                    TilaScriptReply reply);
    void tile(std::string_view layout, TilaScriptReply reply);
    void swap(TilaScriptReply reply);
    void undo(TilaScriptReply reply);
    // `edge` empty: the nearer edge.
    void togglePark(std::string_view edge, TilaScriptReply reply);
    void restoreParked(TilaScriptReply reply);
    void listWindows(TilaScriptReply reply);
    void listDisplays(TilaScriptReply reply);
    void listWorkspaces(TilaScriptReply reply);
    // By id, else by name (exact, then ignoring case).
    void applyWorkspace(std::string_view nameOrId, TilaScriptReply reply);
    void captureWorkspace(std::string_view name, TilaScriptReply reply);
    void deleteWorkspace(std::string_view nameOrId, TilaScriptReply reply);
    void listRules(TilaScriptReply reply);
    void addRule(std::string_view applicationId, std::string_view preset, std::int32_t display,
                 TilaScriptReply reply);
    // By rule id, else by application id.
    void deleteRule(std::string_view ruleOrApplicationId, TilaScriptReply reply);
    void toggleRule(std::string_view ruleOrApplicationId, TilaScriptReply reply);
    void getSettings(TilaScriptReply reply);
    void setSetting(std::string_view key, std::string_view value, TilaScriptReply reply);
    void openStudio(TilaScriptReply reply);
    void toggleSwitcher(TilaScriptReply reply);
    void toggleWheel(TilaScriptReply reply);
    void toggleQuickBar(TilaScriptReply reply);

private:
    struct Waiting {
        std::uint64_t id;
        TilaScriptReply reply;
        platform::LoopHandle timeout;
    };

    std::string t(std::string_view en, std::string_view tr) const { return viewModel_.t(en, tr); }
    // Runs a command and answers with the toast it raises (waiting for it when `mayAnswerLater`).
    void runReported(const std::function<void()>& command, TilaScriptReply reply,
                     bool mayAnswerLater = false);
    TilaScriptResult resultOfToast() const;
    void observe(TilaPublishedField field);
    const WorkspaceProfile* findWorkspace(std::string_view nameOrId) const;
    const AppAutoPlacementRule* findRule(std::string_view ruleOrApplicationId) const;
    TilaScriptFailure unknownPreset(std::string_view name) const;

    TilaViewModel& viewModel_;
    platform::MainLoop& loop_;
    Hooks hooks_;
    Events events_;
    TilaViewModel::ObserverId observer_ = 0;
    platform::Subscription snapped_;
    platform::Subscription workspaceApplied_;
    bool capturing_ = false;
    std::optional<TilaScriptResult> captured_;
    std::deque<Waiting> waiting_;
    std::uint64_t nextWaitingId_ = 1;
    platform::Lifetime lifetime_; // last: ends first
};

} // namespace tilary
