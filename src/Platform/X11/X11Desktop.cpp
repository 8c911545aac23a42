/*
 * Builds the X11 backend from one session and one launcher, then the client registry and the ports
 * on top of them, each given references to parts already built, so construction runs in dependency
 * order. Once every part exists, client and screen following start and the queued requests are
 * flushed; the other methods hand out the ports or pass connection state through to the session.
 */
#include "Platform/X11/X11Desktop.h"

#include "Platform/X11/DesktopEntryIndex.h"
#include "Platform/X11/ProcessLauncher.h"
#include "Platform/X11/X11Applications.h"
#include "Platform/X11/X11Clients.h"
#include "Platform/X11/X11HotKeys.h"
#include "Platform/X11/X11Input.h"
#include "Platform/X11/X11Screens.h"
#include "Platform/X11/X11Session.h"
#include "Platform/X11/X11StatusItems.h"
#include "Platform/X11/X11System.h"
#include "Platform/X11/X11Windows.h"
#include "Platform/X11/X11Workspace.h"

namespace platform::x11 {

// Order matters here: each part takes references to parts made before it, and the screens callback
// calls workspace_, which is built just above it. Clients and screens start only after every part
// exists.
X11Desktop::X11Desktop(MainLoop& loop, X11DesktopOptions options) : loop_(loop) {
    SessionOptions so;
    so.displayName = options.displayName;
    so.replyTimeout = options.replyTimeout;
    so.acknowledgementTimeout = options.acknowledgementTimeout;
    session_ = std::make_unique<X11Session>(loop, so);
    launcher_ = std::make_unique<ProcessLauncher>(loop);
    clients_ = std::make_unique<X11Clients>(*session_);
    // Explicit folders win; only an empty list falls back to the folders named by the environment.
    apps_ = std::make_unique<X11Applications>(options.applicationFolders.empty()
                                                  ? DesktopEntryIndex::foldersFromEnvironment()
                                                  : options.applicationFolders);
    windows_ = std::make_unique<X11Windows>(*session_, *clients_, *apps_);
    workspace_ = std::make_unique<X11Workspace>(*session_, *clients_, *apps_, *launcher_,
                                                options.ownApplicationId, options.launchTimeout);
    screens_ = std::make_unique<X11Screens>(*session_, [this] { workspace_->screensChanged(); });
    input_ = std::make_unique<X11Input>(*session_);
    hotKeys_ = std::make_unique<X11HotKeys>(*session_);
    statusItems_ = std::make_unique<X11StatusItems>();
    system_ = std::make_unique<X11System>(*launcher_);
    clients_->start();
    screens_->start();
    session_->conn().flush();
}

// The members are destroyed in reverse order of declaration, so system_ goes first and session_
// last, and the session outlives every part that holds a reference to it.
X11Desktop::~X11Desktop() = default;

Desktop X11Desktop::desktop() {
    // windows_ fills two of the ports.
    return Desktop{loop_,   *windows_, *windows_,     *screens_, *workspace_,
                   *input_, *hotKeys_, *statusItems_, *system_};
}

bool X11Desktop::keepOutOfTaskbar(std::uint32_t window) {
    if (!session_->usable() || window == 0) return false;
    const std::uint32_t states[] = {session_->atoms().NET_WM_STATE_SKIP_TASKBAR,
                                    session_->atoms().NET_WM_STATE_SKIP_PAGER};
    // Append mode keeps the states already on the property and adds both atoms after them. A zero
    // window or an unusable session returns false before any request is sent.
    xcb_change_property(session_->c(), XCB_PROP_MODE_APPEND, window, session_->atoms().NET_WM_STATE,
                        XCB_ATOM_ATOM, 32, 2, states);
    // A round trip: the toolkit reads the property on its own connection when it maps the window.
    return session_->conn().sync();
}

bool X11Desktop::isConnected() {
    return session_->usable();
}

std::string X11Desktop::failureText() {
    // A connection problem is reported before a missing window manager; empty text means both
    // checks pass.
    if (!session_->usable()) return session_->failureText();
    if (!session_->windowManagerAnnounced())
        return "no window manager announces EWMH support on this display";
    return {};
}

void X11Desktop::setConnectionLostHandler(std::function<void()> handler) {
    session_->setConnectionLostHandler(std::move(handler));
}

void X11Desktop::setNoticeHandler(std::function<void(const std::string&)> handler) {
    session_->setNoticeHandler(std::move(handler));
}

bool X11Desktop::connectionLost() const {
    return session_->connectionLost();
}

} // namespace platform::x11
