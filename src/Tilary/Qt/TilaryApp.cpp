#include "Tilary/Qt/TilaryApp.h"

#include "KelKit/KelAppLogger.h"
#include "KelKit/KelNotificationCenter.h"
#include "KelKit/Qt/KeyPanelWindow.h"
#include "Platform/X11/X11Desktop.h"
#include "Tilary/Qt/Bus/TilaryBusService.h"
#include "Tilary/Qt/Overlays/TilaryOverlayViews.h"
#include "Tilary/Qt/QtMainLoop.h"
#include "Tilary/Qt/Studio/MainTilaView.h"
#include "Tilary/Qt/TilaryQuitSignals.h"
#include "Tilary/Qt/TilarySingleInstance.h"
#include "Tilary/Qt/TilaryTray.h"
#include "Tilary/TilaMenuBarMenu.h"
#include "Tilary/TilaViewModel.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace tilary::qt {

namespace {

constexpr int reopenAnswerTimeoutMs = 3000;

std::shared_ptr<kel::KelAppLogger> appLog() {
    return kel::KelAppLogger::shared(TilaViewModel::appName);
}

void reportProblem(kel::KelLogLevel level, const std::string& text) {
    std::fprintf(stderr, "tilary: %s\n", text.c_str());
    appLog()->log(level, "lifecycle", text);
}

const char* signalName(int signalNumber) {
    switch (signalNumber) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    default:
        return "a signal";
    }
}

void postReopenRequest() {
    kel::KelNotificationCenter::defaultCenter().post(std::string(TilaryApp::reopenStudioNotification));
}

// Qt ends the process itself (exit) when its own X connection breaks; the log should still say why.
// std::atexit takes a plain function, so what it reads lives here: set while the main loop runs.
std::atomic<bool> loopRunning{false};
std::string loopDisplay; // written before loopRunning is set
void noteUnexpectedExit() {
    if (loopRunning.exchange(false))
        appLog()->error("the connection to the X display " + loopDisplay + " was lost; Tilary ended",
                        "lifecycle");
}

// While Qt's platform plugin starts, a display it cannot open is our message to give, not Qt's.
// Qt's message handler is a plain function, so the one it replaces is kept here.
QtMessageHandler previousHandler = nullptr;
void quietPlatformStart(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0 && type != QtFatalMsg) return;
    if (previousHandler) previousHandler(type, context, message);
}

} // namespace

int TilaryApp::run(int argc, char** argv) {
    const char* displayVariable = std::getenv("DISPLAY");
    std::string display = displayVariable ? displayVariable : "";
    if (display.empty()) {
        reportProblem(
            kel::KelLogLevel::error,
            "no X display: $DISPLAY is not set. Tilary arranges the windows of an X11 session; start "
            "it inside one (scripts/run.sh starts a private one when there is none).");
        return 1;
    }
    TilaryApp app(argc, argv, std::move(display));
    return app.exec();
}

TilaryApp::TilaryApp(int argc, char** argv, std::string display)
    : argc_(argc), argv_(argv), display_(std::move(display)) {}

TilaryApp::~TilaryApp() {
    // The preparer reaches the backend, which ends with the members.
    kel::qt::KeyPanelWindow::setNativeWindowPreparer({});
}

int TilaryApp::exec() {
    startQt();
    if (!claimSingleInstance()) return 0;
    startMainLoop();
    if (!connectToDisplay()) return 1;
    routeQuitSignals();
    createViewModel();
    answerReopenRequests();
    attachOverlayViews();
    startBusService();
    showTray();

    QApplication::exec();
    loopRunning = false;
    return exitStatus_;
}

void TilaryApp::startQt() {
    // A display that cannot be opened must not abort inside Qt: fall back to a platform without a
    // screen and let the backend's own connection explain what is wrong.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    QApplication::setApplicationName(QString::fromUtf8(
        TilaViewModel::appName.data(), static_cast<qsizetype>(TilaViewModel::appName.size())));
    QApplication::setOrganizationName("Kelvanor");
    previousHandler = qInstallMessageHandler(quietPlatformStart);
    qtApp_ = std::make_unique<QApplication>(argc_, argv_);
    qInstallMessageHandler(previousHandler);
    qtApp_->setQuitOnLastWindowClosed(false);
}

bool TilaryApp::claimSingleInstance() {
    instance_ = std::make_unique<TilarySingleInstance>(display_);
    const auto role = instance_->claim(&protectionProblem_);
    if (role == TilarySingleInstance::Role::primary) protectionProblem_.clear();
    if (role != TilarySingleInstance::Role::secondary) return true;
    if (instance_->askPrimaryToReopen(reopenAnswerTimeoutMs))
        std::fprintf(stdout, "Tilary is already running on %s; asked it to show its studio.\n",
                     display_.c_str());
    else
        std::fprintf(stderr, "tilary: Tilary is already running on %s but did not answer.\n",
                     display_.c_str());
    return false;
}

void TilaryApp::startMainLoop() {
    loop_ = std::make_unique<QtMainLoop>();
    kel::KelNotificationCenter::defaultCenter().setMainLoop(loop_.get());
    notificationsOnLoop_.emplace([] { kel::KelNotificationCenter::defaultCenter().setMainLoop(nullptr); });
    TilaViewModel::logKitLaunch();
    loopDisplay = display_;
    loopRunning = true;
    std::atexit(noteUnexpectedExit);
    if (!protectionProblem_.empty())
        reportProblem(kel::KelLogLevel::warn,
                      "running without single-instance protection: " + protectionProblem_);
}

bool TilaryApp::connectToDisplay() {
    platform::x11::X11DesktopOptions options;
    options.displayName = display_;
    // Qt names this application's windows by its application name (WM_CLASS).
    options.ownApplicationId = QApplication::applicationName().toStdString();
    backend_ = std::make_unique<platform::x11::X11Desktop>(*loop_, options);
    if (!backend_->isConnected()) {
        loopRunning = false;
        reportProblem(kel::KelLogLevel::error,
                      "cannot use the X display " + display_ + ": " + backend_->failureText());
        return false;
    }
    if (const auto problem = backend_->failureText(); !problem.empty())
        reportProblem(
            kel::KelLogLevel::warn,
            "windows cannot be arranged yet: " + problem +
                ". Tilary keeps running and starts working when a window manager that supports EWMH runs.");
    backend_->setConnectionLostHandler([this] { connectionLost(); });
    backend_->setNoticeHandler([](const std::string& text) { appLog()->warn(text, "x11"); });
    return true;
}

void TilaryApp::routeQuitSignals() {
    quitSignals_ = std::make_unique<TilaryQuitSignals>(
        *loop_, [this](int signalNumber) { requestQuit(signalName(signalNumber), 0); });
    if (!quitSignals_->isActive())
        appLog()->warn("SIGINT and SIGTERM could not be routed to a clean quit", "lifecycle");
}

void TilaryApp::createViewModel() {
    viewModel_ = std::make_unique<TilaViewModel>(backend_->desktop());
    const auto connection = QObject::connect(qtApp_.get(), &QGuiApplication::applicationStateChanged,
                                             qtApp_.get(), [this](Qt::ApplicationState state) {
                                                 if (state == Qt::ApplicationActive)
                                                     viewModel_->applicationDidBecomeActive();
                                             });
    activationToViewModel_.emplace([connection] { QObject::disconnect(connection); });
}

void TilaryApp::answerReopenRequests() {
    auto& notifications = kel::KelNotificationCenter::defaultCenter();
    // The tray's "Open Tilary Studio", a second start and the notification all arrive here.
    const auto token =
        notifications.addObserver(std::string(reopenStudioNotification), [this](const kel::KelNotification&) {
            openStudio();
            // Once per interval at most: a script starting tilary in a loop must not fill the log.
            const double now = loop_->now();
            if (lastReopenLog_ && now - *lastReopenLog_ < reopenLogInterval) return;
            lastReopenLog_ = now;
            appLog()->info("Reopen requested; showing the studio window", "lifecycle");
        });
    reopenObserver_.emplace([token] { kel::KelNotificationCenter::defaultCenter().removeObserver(token); });
    instance_->setOnReopen(postReopenRequest);
}

void TilaryApp::attachOverlayViews() {
    // Panels are part of this application, not windows of their own in the task bar.
    kel::qt::KeyPanelWindow::setNativeWindowPreparer([this](std::uint64_t window) {
        if (backend_ && window <= 0xFFFFFFFFu) backend_->keepOutOfTaskbar(static_cast<std::uint32_t>(window));
    });
    overlayViews_ = std::make_unique<TilaryOverlayViews>(*viewModel_);
}

void TilaryApp::startBusService() {
    TilaScriptService::Hooks hooks{postReopenRequest};
    bus_ = std::make_unique<TilaryBusService>(*viewModel_, *loop_, std::move(hooks));
    std::string problem;
    if (!bus_->start(&problem)) {
        appLog()->warn("Scripting is off: " + problem + "; the tilary command line cannot reach Tilary.",
                       "lifecycle");
        bus_.reset();
    }
}

void TilaryApp::openStudio() {
    // Kept after a close, so that reopening only maps it again.
    const auto start = std::chrono::steady_clock::now();
    const bool first = !studio_;
    if (first) studio_ = std::make_unique<MainTilaView>(*viewModel_, kel::KelBundle::main());
    if (!studio_->isVisible() || studio_->isMinimized())
        studio_->callAfterNextPaint([start, first] {
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            char text[96];
            std::snprintf(text, sizeof text, "Studio window painted %.1f ms after the request (%s)", ms,
                          first ? "first open" : "reopen");
            appLog()->debug(text, "lifecycle");
        });
    studio_->present();
}

void TilaryApp::showTray() {
    TilaMenuHooks hooks;
    hooks.openStudio = postReopenRequest;
    hooks.quit = [this] { requestQuit("Quit Tilary", 0); };
    tray_ = std::make_unique<TilaryTray>(
        [this, hooks = std::move(hooks)] { return buildMenuBarMenu(*viewModel_, hooks); });
    tray_->show();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        loop_->after(trayGraceSeconds, [] {
            if (!QSystemTrayIcon::isSystemTrayAvailable())
                appLog()->warn("No system tray is available; the Tilary menu appears once a tray starts. The "
                               "shortcuts work meanwhile.",
                               "lifecycle");
        });
    }
}

void TilaryApp::requestQuit(const std::string& reason, int status) {
    appLog()->info("Quit requested (" + reason + ")", "lifecycle");
    exitStatus_ = status;
    // Parked windows go back now, while the display connection still answers (a lost one fails
    // quietly and the next start brings them back from the file).
    if (viewModel_) viewModel_->applicationWillTerminate();
    // After the menu that asked has closed.
    loop_->post([] { QApplication::quit(); });
}

void TilaryApp::connectionLost() {
    loopRunning = false;
    reportProblem(kel::KelLogLevel::error, "the connection to the X display " + display_ + " was lost");
    requestQuit("X connection lost", 1);
}

} // namespace tilary::qt
