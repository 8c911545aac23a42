#pragma once
// The application entry: one process per user and X display, the desktop backend on the Qt loop,
// the one view model, the tray item, and a clean end through "Quit Tilary", SIGINT or SIGTERM.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QApplication;

namespace platform::x11 {
class X11Desktop;
}

namespace tilary {
class TilaViewModel;
}

namespace tilary::qt {

class MainTilaView;
class QtMainLoop;
class TilaryBusService;
class TilaryOverlayViews;
class TilaryQuitSignals;
class TilarySingleInstance;
class TilaryTray;

class TilaryApp {
public:
    // The notification a second start posts in the running instance.
    static constexpr std::string_view reopenStudioNotification = "com.kelvanor.reopenStudioWindow";
    // The tray host may start after us; if there is still none this long after start-up, say so once.
    static constexpr double trayGraceSeconds = 10.0;

    // Runs the application; returns the process exit status.
    static int run(int argc, char** argv);

    ~TilaryApp();
    TilaryApp(const TilaryApp&) = delete;
    TilaryApp& operator=(const TilaryApp&) = delete;

private:
    // Runs `undo` when destroyed, so that a change made outside the application (a registration,
    // a connection) is taken back in the members' order like everything else.
    class Undo {
    public:
        explicit Undo(std::function<void()> undo) : undo_(std::move(undo)) {}
        ~Undo() {
            if (undo_) undo_();
        }
        Undo(const Undo&) = delete;
        Undo& operator=(const Undo&) = delete;

    private:
        std::function<void()> undo_;
    };

    TilaryApp(int argc, char** argv, std::string display);

    // The start-up steps, in order. Those returning false end the run with exitStatus_.
    void startQt();
    bool claimSingleInstance();
    void startMainLoop();
    bool connectToDisplay();
    void routeQuitSignals();
    void createViewModel();
    void answerReopenRequests();
    void attachOverlayViews();
    void startBusService();
    void showTray();
    // Builds the studio window on first use, then shows it in front.
    void openStudio();
    int exec();

    void requestQuit(const std::string& reason, int status);
    void connectionLost();

    // Members in the order each depends on the ones before: the language destroys them in reverse,
    // so no view outlives the view model, nothing that holds a port outlives the backend, and no
    // queued task outlives the loop.
    int argc_; // QApplication keeps a reference
    char** argv_;
    const std::string display_;
    int exitStatus_ = 0;
    std::string protectionProblem_; // why another instance cannot be ruled out; empty when it can
    std::unique_ptr<QApplication> qtApp_;
    std::unique_ptr<TilarySingleInstance> instance_;
    std::unique_ptr<QtMainLoop> loop_;
    std::optional<Undo> notificationsOnLoop_;
    std::unique_ptr<platform::x11::X11Desktop> backend_;
    std::unique_ptr<TilaryQuitSignals> quitSignals_;
    std::unique_ptr<TilaViewModel> viewModel_;
    std::optional<Undo> activationToViewModel_;
    std::optional<Undo> reopenObserver_;
    // When the last reopen request was logged (main-loop time).
    std::optional<double> lastReopenLog_;
    static constexpr double reopenLogInterval = 10.0;
    // Views of the view model: the overlays and the studio window join the tray here.
    std::unique_ptr<TilaryOverlayViews> overlayViews_;
    // Scripts reach the view model's commands through the session bus (absent without one).
    std::unique_ptr<TilaryBusService> bus_;
    std::unique_ptr<MainTilaView> studio_;
    std::unique_ptr<TilaryTray> tray_;
};

} // namespace tilary::qt
