/*
 * Carries out scripted requests against the view model and answers each through a reply callback.
 * A request whose arguments fail the checks here is answered at once with a translated failure;
 * otherwise the command runs inside runReported, which keeps the first toast raised during the
 * call as the answer. A command allowed to answer later, with no toast during the call, is queued
 * as a Waiting entry, and observe hands the next toast to the oldest entry, while a timer fails
 * the entry after answerTimeout. The constructor also forwards the view model's snap, workspace,
 * display and settings events to whatever Events setEvents installed, each callback wrapped
 * through lifetime_.guard.
 */
#include "Tilary/Cli/TilaScriptService.h"

#include "KelKit/Localization/KelCodePoints.h"
#include "Tilary/Cli/TilaCliNames.h"
#include "Tilary/Cli/TilaScriptJson.h"
#include "Tilary/Cli/TilaSettingsFields.h"
#include "TilaryCore/SmartTileLayout.h"
#include "TilaryCore/StashedWindowEdge.h"
#include "TilaryCore/TilaStoreLimits.h"
#include "TilaryCore/Uuid.h"

#include <algorithm>
#include <cctype>

namespace tilary {

namespace {

// Compares byte by byte, so letters that take several UTF-8 bytes are not case-folded; the cast to
// unsigned char keeps bytes above 127 out of tolower's negative range.
bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string inQuotes(std::string_view text) {
    return "'" + std::string(text) + "'";
}

} // namespace

TilaScriptService::TilaScriptService(TilaViewModel& viewModel, platform::MainLoop& loop, Hooks hooks)
    : viewModel_(viewModel), loop_(loop), hooks_(std::move(hooks)) {
    observer_ =
        viewModel_.addChangeObserver(lifetime_.guard([this](TilaPublishedField field) { observe(field); }));
    // The snap event carries only a pid, so the window and frame reported are those of that
    // process's focused window when the event arrives; if either lookup fails, no signal is sent.
    snapped_ = viewModel_.onWindowSnapped(lifetime_.guard([this](const TilaViewModel::SnapEvent& event) {
        if (!events_.windowSnapped) return;
        auto& service = viewModel_.windowService();
        const auto window = service.focusedWindowElement(event.pid);
        const auto frame = window ? service.frameOf(*window) : std::nullopt;
        if (window && frame) events_.windowSnapped(window->id, event.preset, *frame);
    }));
    workspaceApplied_ =
        viewModel_.onWorkspaceApplied(lifetime_.guard([this](const WorkspaceProfile& profile, int windows) {
            if (events_.workspaceApplied) events_.workspaceApplied(profile, windows);
        }));
}

TilaScriptService::~TilaScriptService() {
    // Unregistering first means no further view-model change can call observe while the queue is
    // being drained below.
    viewModel_.removeChangeObserver(observer_);
    // A caller still waiting gets an answer rather than a timeout on its side.
    auto waiting = std::move(waiting_);
    // The queue is moved out before the loop, so a reply that reaches back into the service sees
    // an empty waiting_; each timer is cancelled so it never fires for an entry already answered.
    for (auto& w : waiting) {
        w.timeout.cancel();
        w.reply(TilaScriptFailure{TilaScriptError::failed, "Tilary is quitting"});
    }
}

// ----- answers from toasts ------------------------------------------------------------------------

void TilaScriptService::observe(TilaPublishedField field) {
    switch (field) {
    case TilaPublishedField::toast: {
        if (!viewModel_.toastMessage()) return; // the toast ending
        // While runReported is calling a command, only the first toast is kept as its answer;
        // later toasts of the same call are dropped and none of them reaches the waiting queue.
        if (capturing_) {
            if (!captured_) captured_ = resultOfToast();
            return;
        }
        // A toast with nobody waiting is ignored. Otherwise the oldest waiting request takes it,
        // whichever command raised it, so with two workspace applications queued the first toast
        // answers the first request.
        if (waiting_.empty()) return;
        auto first = std::move(waiting_.front());
        waiting_.pop_front();
        first.timeout.cancel();
        first.reply(resultOfToast());
        return;
    }
    case TilaPublishedField::currentDisplaySignature:
        if (events_.displaysChanged) events_.displaysChanged(viewModel_.currentDisplaySignature());
        return;
    case TilaPublishedField::settings:
        if (events_.settingsChanged)
            events_.settingsChanged(TilaSettingsFields::toJson(viewModel_.settings()));
        return;
    default:
        return;
    }
}

// An error toast becomes noPermission when accessibility access is not granted and failed
// otherwise; any other toast is the success text.
TilaScriptResult TilaScriptService::resultOfToast() const {
    const std::string message = viewModel_.toastMessage().value_or("");
    if (!viewModel_.toastIsError()) return message;
    return TilaScriptFailure{
        viewModel_.accessibilityGranted() ? TilaScriptError::failed : TilaScriptError::noPermission, message};
}

void TilaScriptService::runReported(const std::function<void()>& command, TilaScriptReply reply,
                                    bool mayAnswerLater) {
    // The flags bracket the command so that toasts raised synchronously land in captured_;
    // resetting captured_ first keeps an earlier call's result from answering this one.
    capturing_ = true;
    captured_.reset();
    command();
    capturing_ = false;
    if (captured_) {
        auto result = std::move(*captured_);
        captured_.reset();
        reply(std::move(result));
        return;
    }
    // A command that raised no toast and may not answer later succeeds with empty text.
    if (!mayAnswerLater) {
        reply(std::string());
        return;
    }
    // Ids start at 1 and only grow, so the timer finds its own entry even after earlier entries
    // were answered and removed.
    const std::uint64_t id = nextWaitingId_++;
    // If a toast already answered this entry, it is no longer in the queue and the timer does
    // nothing; otherwise the entry leaves the queue and fails with the timeout message.
    auto timeout = loop_.after(answerTimeout, lifetime_.guard([this, id] {
        const auto it =
            std::find_if(waiting_.begin(), waiting_.end(), [id](const Waiting& w) { return w.id == id; });
        if (it == waiting_.end()) return;
        auto w = std::move(*it);
        waiting_.erase(it);
        w.reply(TilaScriptFailure{TilaScriptError::failed,
                                  t("The command did not finish in time", "Komut zamanında tamamlanmadı")});
    }));
    waiting_.push_back({id, std::move(reply), timeout});
}

TilaScriptFailure TilaScriptService::unknownPreset(std::string_view name) const {
    // The failure lists every preset's kebab name so a caller can see the accepted spellings.
    const auto names = kebabNames<WindowSnapPreset>();
    return {TilaScriptError::unknownPreset,
            t("Unknown preset " + inQuotes(name) + ". Presets: " + names,
              "Bilinmeyen hazır konum " + inQuotes(name) + ". Hazır konumlar: " + names)};
}

// ----- windows ------------------------------------------------------------------------------------

void TilaScriptService::snapFront(std::string_view preset, TilaScriptReply reply) {
    const auto p = enumNamed<WindowSnapPreset>(preset);
    if (!p) return reply(unknownPreset(preset));
    // The lambda captures by reference, which is sound only because runReported calls it before
    // returning.
    runReported([&] { viewModel_.snapFrontmost(*p); }, std::move(reply));
}

void TilaScriptService::snapWindow(std::uint64_t window, std::string_view preset, std::int32_t display,
                                   TilaScriptReply reply) {
    const auto p = enumNamed<WindowSnapPreset>(preset);
    if (!p) return reply(unknownPreset(preset));
    // Reloading first lets a window that opened since the last refresh be found.
    viewModel_.reloadState();
    const auto& windows = viewModel_.windows();
    // Matching goes through windowNumber, so windows whose id carries no number never match.
    const auto found = std::find_if(windows.begin(), windows.end(), [window](const ManagedWindowInfo& w) {
        return TilaScriptJson::windowNumber(w) == window;
    });
    if (found == windows.end())
        return reply(
            TilaScriptFailure{TilaScriptError::unknownWindow,
                              t("No window " + std::to_string(window) +
                                    " among the windows Tilary arranges (see tilary windows)",
                                "Tilary'nin düzenlediği pencereler arasında " + std::to_string(window) +
                                    " yok (tilary windows komutuna bakın)")});
    // With 2 displays, 0 or 1 targets that display, -1 leaves target empty for the window's own
    // display, and 2 or -5 fails with unknownDisplay.
    std::optional<int> target;
    const auto count = static_cast<std::int32_t>(viewModel_.displays().size());
    if (display >= 0 && display < count)
        target = display;
    else if (display != -1)
        return reply(TilaScriptFailure{
            TilaScriptError::unknownDisplay,
            t("No display " + std::to_string(display) + "; there are " + std::to_string(count) + " (0 to " +
                  std::to_string(count - 1) + ", or -1 for the window's own)",
              std::to_string(display) + " numaralı monitör yok; " + std::to_string(count) +
                  " monitör var (0 ile " + std::to_string(count - 1) +
                  " arası, veya pencerenin kendi monitörü için -1)")});
    // The snap is addressed by pid, not by window number; this request may answer later because
    // the view model can report after the main loop runs again.
    const auto pid = found->pid;
    runReported([&] { viewModel_.snapWindowPID(pid, *p, target); }, std::move(reply), true);
}

void TilaScriptService::tile(std::string_view layout, TilaScriptReply reply) {
    const auto l = enumNamed<SmartTileLayout>(layout);
    if (!l) {
        const auto names = kebabNames<SmartTileLayout>();
        return reply(TilaScriptFailure{TilaScriptError::unknownLayout,
                                       t("Unknown layout " + inQuotes(layout) + ". Layouts: " + names,
                                         "Bilinmeyen düzen " + inQuotes(layout) + ". Düzenler: " + names)});
    }
    runReported([&] { viewModel_.smartTileDesktop(*l); }, std::move(reply));
}

void TilaScriptService::swap(TilaScriptReply reply) {
    runReported([&] { viewModel_.swapTopTwoWindows(); }, std::move(reply));
}

void TilaScriptService::undo(TilaScriptReply reply) {
    runReported([&] { viewModel_.undoLastSnap(); }, std::move(reply));
}

void TilaScriptService::togglePark(std::string_view edge, TilaScriptReply reply) {
    // An empty edge stays empty; any other text must name a StashedWindowEdge.
    std::optional<StashedWindowEdge> e;
    if (!edge.empty()) {
        e = enumNamed<StashedWindowEdge>(edge);
        if (!e)
            return reply(
                TilaScriptFailure{TilaScriptError::unknownEdge,
                                  t("Unknown edge " + inQuotes(edge) + ". Edges: left, right",
                                    "Bilinmeyen kenar " + inQuotes(edge) + ". Kenarlar: left, right")});
    }
    runReported([&] { viewModel_.toggleStashFrontmost(e); }, std::move(reply));
}

void TilaScriptService::restoreParked(TilaScriptReply reply) {
    runReported([&] { viewModel_.restoreAllStashedWindows(); }, std::move(reply));
}

void TilaScriptService::listWindows(TilaScriptReply reply) {
    viewModel_.reloadState();
    reply(TilaScriptJson::windows(viewModel_.windows(), viewModel_.displays()));
}

void TilaScriptService::listDisplays(TilaScriptReply reply) {
    viewModel_.reloadState();
    reply(TilaScriptJson::displays(viewModel_.displays(), viewModel_.currentDisplaySignature()));
}

// ----- workspaces ---------------------------------------------------------------------------------

const WorkspaceProfile* TilaScriptService::findWorkspace(std::string_view nameOrId) const {
    const auto& profiles = viewModel_.profiles();
    // The first pass takes an exact id or exact name, in profile order, so an exact match on a
    // later profile beats a case-insensitive match on an earlier one.
    const auto id = Uuid::fromString(nameOrId);
    for (const auto& p : profiles)
        if ((id && p.id == *id) || p.name == nameOrId) return &p;
    // Only when nothing matched exactly does the first name equal ignoring case win.
    for (const auto& p : profiles)
        if (equalIgnoringCase(p.name, nameOrId)) return &p;
    return nullptr;
}

void TilaScriptService::listWorkspaces(TilaScriptReply reply) {
    viewModel_.reloadState();
    reply(TilaScriptJson::workspaces(viewModel_.profiles()));
}

void TilaScriptService::applyWorkspace(std::string_view nameOrId, TilaScriptReply reply) {
    viewModel_.reloadState();
    const auto* profile = findWorkspace(nameOrId);
    if (!profile)
        return reply(TilaScriptFailure{
            TilaScriptError::unknownWorkspace,
            t("No workspace " + inQuotes(nameOrId), inQuotes(nameOrId) + " çalışma alanı yok")});
    // The pointer refers into viewModel_.profiles(), so the command gets its own copy and does not
    // depend on that list staying unchanged while it runs.
    const WorkspaceProfile copy = *profile;
    runReported([&] { viewModel_.applyProfile(copy); }, std::move(reply), true);
}

void TilaScriptService::captureWorkspace(std::string_view name, TilaScriptReply reply) {
    // A name of only whitespace is rejected, but a valid name is passed on as given, surrounding
    // spaces included.
    if (kel::codepoints::trimmed(std::string(name)).empty())
        return reply(TilaScriptFailure{TilaScriptError::invalidValue,
                                       t("A workspace needs a name", "Çalışma alanının bir adı olmalı")});
    const std::string text(name);
    runReported([&] { viewModel_.captureCurrentWorkspace(text); }, std::move(reply));
}

void TilaScriptService::deleteWorkspace(std::string_view nameOrId, TilaScriptReply reply) {
    viewModel_.reloadState();
    const auto* profile = findWorkspace(nameOrId);
    if (!profile)
        return reply(TilaScriptFailure{
            TilaScriptError::unknownWorkspace,
            t("No workspace " + inQuotes(nameOrId), inQuotes(nameOrId) + " çalışma alanı yok")});
    // The name is copied before deletion, since the profile the pointer refers to is being
    // removed.
    const std::string name = profile->name;
    viewModel_.deleteProfile(profile->id);
    reply(t("Deleted workspace " + inQuotes(name), inQuotes(name) + " çalışma alanı silindi"));
}

// ----- automatic rules ----------------------------------------------------------------------------

const AppAutoPlacementRule* TilaScriptService::findRule(std::string_view ruleOrApplicationId) const {
    const auto& rules = viewModel_.autoRules();
    const auto id = Uuid::fromString(ruleOrApplicationId);
    // Rule ids are checked across every rule before any application id, and among several rules
    // for one application the first in the list wins.
    for (const auto& r : rules)
        if (id && r.id == *id) return &r;
    for (const auto& r : rules)
        if (r.bundleID == ruleOrApplicationId) return &r;
    return nullptr;
}

void TilaScriptService::listRules(TilaScriptReply reply) {
    viewModel_.reloadState();
    reply(TilaScriptJson::rules(viewModel_.autoRules()));
}

void TilaScriptService::addRule(std::string_view applicationId, std::string_view preset, std::int32_t display,
                                TilaScriptReply reply) {
    // Surrounding whitespace is trimmed from the application id before it is checked and stored.
    const std::string id(kel::codepoints::trimmed(std::string(applicationId)));
    if (id.empty())
        return reply(
            TilaScriptFailure{TilaScriptError::invalidValue,
                              t("A rule needs an application id", "Kuralın bir uygulama kimliği olmalı")});
    const auto p = enumNamed<WindowSnapPreset>(preset);
    if (!p) return reply(unknownPreset(preset));
    // Bounds come from TilaStoreLimits; the message states them as -1 and 255.
    if (display < TilaStoreLimits::minDisplayIndex || display > TilaStoreLimits::maxDisplayIndex)
        return reply(TilaScriptFailure{
            TilaScriptError::outOfRange,
            t("Display index " + std::to_string(display) +
                  " is out of range (-1 to 255; -1: the window's own)",
              std::to_string(display) +
                  " monitör sırası aralık dışında (-1 ile 255; -1: pencerenin kendi monitörü)")});
    // The name the user sees in the studio: the running application's, when it runs.
    viewModel_.reloadState();
    std::string name;
    // The rule's name comes from the last listed window of that application; when none runs, it
    // stays empty.
    for (const auto& w : viewModel_.windows())
        if (w.bundleID == id) name = w.appName;
    runReported([&] { viewModel_.addOrUpdateAutoRule(id, name, *p, display); }, std::move(reply));
}

void TilaScriptService::deleteRule(std::string_view ruleOrApplicationId, TilaScriptReply reply) {
    viewModel_.reloadState();
    const auto* rule = findRule(ruleOrApplicationId);
    if (!rule)
        return reply(TilaScriptFailure{TilaScriptError::unknownRule,
                                       t("No automatic rule for " + inQuotes(ruleOrApplicationId),
                                         inQuotes(ruleOrApplicationId) + " için otomatik kural yok")});
    // The name is copied before deletion, since the rule the pointer refers to is being removed.
    const std::string name = rule->appName;
    viewModel_.deleteAutoRule(rule->id);
    reply(t("Deleted the rule for " + name, name + " kuralı silindi"));
}

void TilaScriptService::toggleRule(std::string_view ruleOrApplicationId, TilaScriptReply reply) {
    viewModel_.reloadState();
    const auto* rule = findRule(ruleOrApplicationId);
    if (!rule)
        return reply(TilaScriptFailure{TilaScriptError::unknownRule,
                                       t("No automatic rule for " + inQuotes(ruleOrApplicationId),
                                         inQuotes(ruleOrApplicationId) + " için otomatik kural yok")});
    // The copy keeps the state from before the toggle, so a rule that was enabled is answered with
    // "Turned off".
    const AppAutoPlacementRule copy = *rule;
    viewModel_.toggleAutoRule(copy);
    reply(copy.isEnabled ? t("Turned off the rule for " + copy.appName, copy.appName + " kuralı kapatıldı")
                         : t("Turned on the rule for " + copy.appName, copy.appName + " kuralı açıldı"));
}

// ----- settings -----------------------------------------------------------------------------------

void TilaScriptService::getSettings(TilaScriptReply reply) {
    reply(TilaSettingsFields::toJson(viewModel_.settings()));
}

void TilaScriptService::setSetting(std::string_view key, std::string_view value, TilaScriptReply reply) {
    // withValue either returns the whole settings with the one field changed and checked, or the
    // failure, which goes back untouched.
    auto changed =
        TilaSettingsFields::withValue(viewModel_.settings(), key, value,
                                      [this](std::string_view en, std::string_view tr) { return t(en, tr); });
    if (auto* failure = std::get_if<TilaScriptFailure>(&changed)) return reply(std::move(*failure));
    const auto settings = std::get<TilaSettings>(std::move(changed));
    viewModel_.updateSettings([&settings](TilaSettings& s) { s = settings; });
    // A key given in kebab form is echoed under the stored name; the value is read back after the
    // update, so the answer shows what the view model kept.
    const auto name = TilaSettingsFields::canonicalName(key).value_or(std::string(key));
    reply(name + " = " + TilaSettingsFields::valueJson(viewModel_.settings(), name).value_or(""));
}

// ----- panels -------------------------------------------------------------------------------------

void TilaScriptService::openStudio(TilaScriptReply reply) {
    // Without an openStudio hook nothing is shown, yet the request still succeeds with empty text.
    if (hooks_.openStudio) hooks_.openStudio();
    reply(std::string());
}

void TilaScriptService::toggleSwitcher(TilaScriptReply reply) {
    // The panel toggles, like most commands here, wait for no later toast: without a toast during
    // the call they succeed with empty text.
    runReported([&] { viewModel_.toggleWindowSwitcher(); }, std::move(reply));
}

void TilaScriptService::toggleWheel(TilaScriptReply reply) {
    runReported([&] { viewModel_.toggleRadialWheel(); }, std::move(reply));
}

void TilaScriptService::toggleQuickBar(TilaScriptReply reply) {
    runReported([&] { viewModel_.toggleSecondaryGlassBar(); }, std::move(reply));
}

} // namespace tilary
