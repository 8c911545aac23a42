#pragma once
// The application entry: one process per user and X display, the desktop backend on the Qt loop,
// the one view model, the tray item, and a clean end through "Quit Tilary", SIGINT or SIGTERM.

#include <string>
#include <string_view>

namespace tilary::qt {

class TilaryApp {
public:
    // The notification a second start posts in the running instance.
    static constexpr std::string_view reopenStudioNotification = "com.kelvanor.reopenStudioWindow";
    // The tray host may start after us; if there is still none this long after start-up, say so once.
    static constexpr double trayGraceSeconds = 10.0;

    // Runs the application; returns the process exit status.
    static int run(int argc, char** argv);
};

} // namespace tilary::qt
