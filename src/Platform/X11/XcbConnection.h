#pragma once
// The one xcb connection of the X11 backend: replies owned by RAII, atoms interned in one batch,
// every wait bounded, and events read while waiting kept in order for the next drain.
//
// Events pass two stages. The preprocessor sees each event once, the moment it is read (also in
// the middle of a bounded wait), and only updates bookkeeping that waits depend on; it never calls
// out. nextEvent() then hands the events out in order for dispatch from the main loop.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace platform::x11 {

struct FreeDeleter {
    void operator()(void* p) const noexcept { std::free(p); }
};
template <class T> using XPtr = std::unique_ptr<T, FreeDeleter>;
using EventPtr = XPtr<xcb_generic_event_t>;
using ErrorPtr = XPtr<xcb_generic_error_t>;

// Atoms the backend uses, as (member, name). Predefined atoms (WM_NAME, WM_CLASS...) come from xcb.
#define TILARY_X11_ATOMS(X)                                                                                  \
    X(UTF8_STRING, "UTF8_STRING")                                                                            \
    X(WM_STATE, "WM_STATE")                                                                                  \
    X(WM_CHANGE_STATE, "WM_CHANGE_STATE")                                                                    \
    X(NET_SUPPORTING_WM_CHECK, "_NET_SUPPORTING_WM_CHECK")                                                   \
    X(NET_CLIENT_LIST, "_NET_CLIENT_LIST")                                                                   \
    X(NET_CLIENT_LIST_STACKING, "_NET_CLIENT_LIST_STACKING")                                                 \
    X(NET_ACTIVE_WINDOW, "_NET_ACTIVE_WINDOW")                                                               \
    X(NET_CURRENT_DESKTOP, "_NET_CURRENT_DESKTOP")                                                           \
    X(NET_WORKAREA, "_NET_WORKAREA")                                                                         \
    X(NET_CLOSE_WINDOW, "_NET_CLOSE_WINDOW")                                                                 \
    X(NET_MOVERESIZE_WINDOW, "_NET_MOVERESIZE_WINDOW")                                                       \
    X(NET_FRAME_EXTENTS, "_NET_FRAME_EXTENTS")                                                               \
    X(NET_WM_NAME, "_NET_WM_NAME")                                                                           \
    X(NET_WM_PID, "_NET_WM_PID")                                                                             \
    X(NET_WM_ICON, "_NET_WM_ICON")                                                                           \
    X(NET_WM_DESKTOP, "_NET_WM_DESKTOP")                                                                     \
    X(NET_WM_STRUT, "_NET_WM_STRUT")                                                                         \
    X(NET_WM_STRUT_PARTIAL, "_NET_WM_STRUT_PARTIAL")                                                         \
    X(NET_WM_STATE, "_NET_WM_STATE")                                                                         \
    X(NET_WM_STATE_MAXIMIZED_VERT, "_NET_WM_STATE_MAXIMIZED_VERT")                                           \
    X(NET_WM_STATE_MAXIMIZED_HORZ, "_NET_WM_STATE_MAXIMIZED_HORZ")                                           \
    X(NET_WM_STATE_FULLSCREEN, "_NET_WM_STATE_FULLSCREEN")                                                   \
    X(NET_WM_STATE_HIDDEN, "_NET_WM_STATE_HIDDEN")                                                           \
    X(NET_WM_STATE_SKIP_TASKBAR, "_NET_WM_STATE_SKIP_TASKBAR")                                               \
    X(NET_WM_STATE_SKIP_PAGER, "_NET_WM_STATE_SKIP_PAGER")                                                   \
    X(NET_WM_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE")                                                             \
    X(NET_WM_WINDOW_TYPE_NORMAL, "_NET_WM_WINDOW_TYPE_NORMAL")                                               \
    X(NET_WM_WINDOW_TYPE_DIALOG, "_NET_WM_WINDOW_TYPE_DIALOG")                                               \
    X(NET_WM_WINDOW_TYPE_DOCK, "_NET_WM_WINDOW_TYPE_DOCK")                                                   \
    X(NET_WM_WINDOW_TYPE_DESKTOP, "_NET_WM_WINDOW_TYPE_DESKTOP")                                             \
    X(NET_WM_WINDOW_TYPE_UTILITY, "_NET_WM_WINDOW_TYPE_UTILITY")                                             \
    X(NET_WM_WINDOW_TYPE_TOOLBAR, "_NET_WM_WINDOW_TYPE_TOOLBAR")                                             \
    X(NET_WM_WINDOW_TYPE_MENU, "_NET_WM_WINDOW_TYPE_MENU")                                                   \
    X(NET_WM_WINDOW_TYPE_SPLASH, "_NET_WM_WINDOW_TYPE_SPLASH")                                               \
    X(NET_WM_WINDOW_TYPE_NOTIFICATION, "_NET_WM_WINDOW_TYPE_NOTIFICATION")

struct Atoms {
#define TILARY_X11_DECLARE_ATOM(member, name) xcb_atom_t member = XCB_ATOM_NONE;
    TILARY_X11_ATOMS(TILARY_X11_DECLARE_ATOM)
#undef TILARY_X11_DECLARE_ATOM
};

class XcbConnection {
public:
    using Preprocessor = std::function<void(const xcb_generic_event_t&)>;

    // Connects to displayName ($DISPLAY when empty); replyTimeout bounds every wait for the server.
    XcbConnection(const std::string& displayName, double replyTimeout);
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    // False when the connection never came up or has broken since.
    bool isUsable();
    // Why the connection is unusable, for the user; empty while it works.
    std::string failureText();

    xcb_connection_t* raw() const { return c_; }
    xcb_window_t root() const { return root_; }
    xcb_screen_t* screen() const { return screen_; }
    int fd() const;
    const Atoms& atoms() const { return atoms_; }
    double replyTimeout() const { return replyTimeout_; }
    static double now();

    // The reply to a request, waited for at most replyTimeout; empty on an X error (stored in
    // *error when given), a timeout or a broken connection.
    template <class Reply> XPtr<Reply> reply(unsigned int sequence, ErrorPtr* error = nullptr) {
        void* r = nullptr;
        xcb_generic_error_t* e = nullptr;
        waitReply(sequence, &r, &e);
        if (error)
            error->reset(e);
        else
            std::free(e);
        return XPtr<Reply>(static_cast<Reply*>(r));
    }
    // Waits (bounded) until the server has handled every request sent so far.
    bool sync();
    // The error of a request sent with a _checked variant; call after sync(). Empty on success.
    ErrorPtr check(xcb_void_cookie_t cookie);
    void flush();

    void setPreprocessor(Preprocessor pre) { preprocessor_ = std::move(pre); }
    // The next event in arrival order without blocking; empty when none is waiting.
    EventPtr nextEvent();
    // Reads events (preprocessing each) until done() holds or the deadline (now() seconds) passes.
    bool waitFor(const std::function<bool()>& done, double deadline);
    // Reads whatever the server has sent so far into the queue.
    void pullAvailable();
    bool hasQueuedEvents() const { return !queue_.empty(); }

    // Interns a name outside the fixed list (atom names of monitors are looked up the other way).
    xcb_atom_t intern(const std::string& name);

private:
    bool waitReply(unsigned int sequence, void** reply, xcb_generic_error_t** error);
    // Moves the events xcb has read already into our queue, without reading the socket.
    void takeQueued();
    bool waitReadable(double deadline);
    void internAtoms();

    xcb_connection_t* c_ = nullptr;
    xcb_screen_t* screen_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    double replyTimeout_;
    Atoms atoms_;
    Preprocessor preprocessor_;
    std::deque<EventPtr> queue_;
};

} // namespace platform::x11
