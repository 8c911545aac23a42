#include "Tilary/Qt/TilaryApp.h"

#include "KelKit/KelAppLogger.h"
#include "KelKit/KelNotificationCenter.h"
#include "Platform/X11/X11Desktop.h"
#include "Tilary/Qt/QtMainLoop.h"
#include "Tilary/Qt/TilaryQuitSignals.h"
#include "Tilary/Qt/TilarySingleInstance.h"
#include "Tilary/Qt/TilaryTray.h"
#include "Tilary/TilaMenuBarMenu.h"
#include "Tilary/TilaViewModel.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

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

// Qt ends the process itself (exit) when its own X connection breaks; the log should still say why.
std::atomic<bool> running{false};
std::string runningDisplay;
void noteUnexpectedExit() {
    if (running.exchange(false))
        appLog()->error("the connection to the X display " + runningDisplay + " was lost; Tilary ended",
                        "lifecycle");
}

// While Qt's platform plugin starts, a display it cannot open is our message to give, not Qt's.
QtMessageHandler previousHandler = nullptr;
void quietPlatformStart(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0 && type != QtFatalMsg) return;
    if (previousHandler) previousHandler(type, context, message);
}

} // namespace

int TilaryApp::run(int argc, char** argv) {
    const char* displayVariable = std::getenv("DISPLAY");
    const std::string display = displayVariable ? displayVariable : "";
    if (display.empty()) {
        reportProblem(
            kel::KelLogLevel::error,
            "no X display: $DISPLAY is not set. Tilary arranges the windows of an X11 session; start "
            "it inside one (scripts/run.sh starts a private one when there is none).");
        return 1;
    }

    // A display that cannot be opened must not abort inside Qt: fall back to a platform without a
    // screen and let the backend's own connection explain what is wrong.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
    QApplication::setApplicationName(QString::fromUtf8(
        TilaViewModel::appName.data(), static_cast<qsizetype>(TilaViewModel::appName.size())));
    QApplication::setOrganizationName("Kelvanor");
    previousHandler = qInstallMessageHandler(quietPlatformStart);
    QApplication app(argc, argv);
    qInstallMessageHandler(previousHandler);
    app.setQuitOnLastWindowClosed(false);

    TilarySingleInstance instance(display);
    std::string instanceProblem;
    const auto role = instance.claim(&instanceProblem);
    if (role == TilarySingleInstance::Role::secondary) {
        if (instance.askPrimaryToReopen(reopenAnswerTimeoutMs))
            std::fprintf(stdout, "Tilary is already running on %s; asked it to show its studio.\n",
                         display.c_str());
        else
            std::fprintf(stderr, "tilary: Tilary is already running on %s but did not answer.\n",
                         display.c_str());
        return 0;
    }

    QtMainLoop loop;
    kel::KelNotificationCenter::defaultCenter().setMainLoop(&loop);
    TilaViewModel::logKitLaunch();
    runningDisplay = display;
    running = true;
    std::atexit(noteUnexpectedExit);
    if (role == TilarySingleInstance::Role::unprotected)
        reportProblem(kel::KelLogLevel::warn,
                      "running without single-instance protection: " + instanceProblem);

    platform::x11::X11DesktopOptions desktopOptions;
    desktopOptions.displayName = display;
    // Qt names this application's windows by its application name (WM_CLASS).
    desktopOptions.ownApplicationId = QApplication::applicationName().toStdString();
    auto backend = std::make_unique<platform::x11::X11Desktop>(loop, desktopOptions);
    if (!backend->isConnected()) {
        running = false;
        reportProblem(kel::KelLogLevel::error,
                      "cannot use the X display " + display + ": " + backend->failureText());
        kel::KelNotificationCenter::defaultCenter().setMainLoop(nullptr);
        return 1;
    }
    if (const auto problem = backend->failureText(); !problem.empty())
        reportProblem(
            kel::KelLogLevel::warn,
            "windows cannot be arranged yet: " + problem +
                ". Tilary keeps running and starts working when a window manager that supports EWMH runs.");

    int exitStatus = 0;
    auto quit = [&](const std::string& reason, int status) {
        appLog()->info("Quit requested (" + reason + ")", "lifecycle");
        exitStatus = status;
        // After the menu that asked has closed.
        loop.post([] { QApplication::quit(); });
    };
    backend->setConnectionLostHandler([&] {
        running = false;
        reportProblem(kel::KelLogLevel::error, "the connection to the X display " + display + " was lost");
        quit("X connection lost", 1);
    });
    TilaryQuitSignals quitSignals(loop, [&](int signalNumber) { quit(signalName(signalNumber), 0); });
    if (!quitSignals.isActive())
        appLog()->warn("SIGINT and SIGTERM could not be routed to a clean quit", "lifecycle");

    auto viewModel = std::make_unique<TilaViewModel>(backend->desktop());
    QObject::connect(&app, &QGuiApplication::applicationStateChanged, &app, [&](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && viewModel) viewModel->applicationDidBecomeActive();
    });

    auto& notifications = kel::KelNotificationCenter::defaultCenter();
    const std::string reopenName(reopenStudioNotification);
    // The studio window answers this once it exists; until then a reopen shows nothing.
    const auto reopenToken = notifications.addObserver(reopenName, [](const kel::KelNotification&) {
        appLog()->info("Reopen requested; the studio window is not available in this version", "lifecycle");
    });
    instance.setOnReopen([&notifications, reopenName] { notifications.post(reopenName); });

    TilaMenuHooks hooks;
    hooks.openStudio = [&notifications, reopenName] { notifications.post(reopenName); };
    hooks.quit = [&] { quit("Quit Tilary", 0); };
    TilaryTray tray([&] { return buildMenuBarMenu(*viewModel, hooks); });
    tray.show();
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        loop.after(trayGraceSeconds, [] {
            if (!QSystemTrayIcon::isSystemTrayAvailable())
                appLog()->warn("No system tray is available; the Tilary menu appears once a tray starts. The "
                               "shortcuts work meanwhile.",
                               "lifecycle");
        });
    }

    QApplication::exec();
    running = false;

    // Down in reverse order of dependence: nothing that holds a port outlives the backend, and no
    // queued task outlives the loop.
    notifications.removeObserver(reopenToken);
    viewModel.reset();
    backend.reset();
    kel::KelNotificationCenter::defaultCenter().setMainLoop(nullptr);
    return exitStatus;
}

} // namespace tilary::qt
