#pragma once
// The managed client windows as the backend follows them: each client's frame, process and the
// state that notifications compare against, kept current from the client list and from the events
// we select on every client and its frame. Reads that must be exact still go to the server; this
// registry serves identity (process, class, frame), change detection and the acknowledgement of
// writes.
//
// Acknowledging a write: the window manager answers a geometry request by configuring the frame and
// then the client (a ConfigureNotify pair); a request that changes nothing sends no event, and a
// dead window sends nothing at all. A write therefore records how many pairs it expects and which
// frame should result; a read waits (bounded) until the pairs arrived or the frame is there.

#include "Platform/Geometry.h"
#include "Platform/WindowRef.h"
#include "Platform/X11/WindowProbe.h"
#include "Platform/X11/X11Session.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::x11 {

struct ClientChange {
    enum class Kind { added, moved, resized, minimized, deminimized, destroyed };
    Kind kind = Kind::moved;
    xcb_window_t window = XCB_WINDOW_NONE;
    ProcessId pid = 0;
};

struct ActiveChange {
    xcb_window_t previousWindow = XCB_WINDOW_NONE;
    ProcessId previousPid = 0;
    xcb_window_t window = XCB_WINDOW_NONE;
    ProcessId pid = 0;
};

class X11Clients {
public:
    // How long to wait for more events once the expected pairs are in but the frame is not the
    // expected one.
    static constexpr double kGrace = 0.03;
    struct Ack {
        bool active = false;
        int framesNeeded = 0;
        int clientsNeeded = 0;
        Rect expectedOuter;
        Size expectedClient;
        bool geometryKnown = true; // false: only the count of pairs tells when it is done
        double deadline = 0;
        double graceDeadline = 0; // set once the pairs are in but the frame differs
        std::optional<Rect> frameSeen;
        std::optional<Size> clientSeen;
        bool clientAfterFrame = false;
        bool gone = false;
        bool stateActive = false; // a minimize or restore is under way
        bool expectIconic = false;
        bool stateSeen = false;
        double stateDeadline = 0;
    };
    struct Client {
        xcb_window_t window = XCB_WINDOW_NONE;
        xcb_window_t frame = XCB_WINDOW_NONE; // the window itself when not reparented
        ProcessId pid = 0;
        std::string instance, wmClass, machine;
        WindowKind kind = WindowKind::normal;
        bool iconic = false; // as last reported
        // As of the last event read: empty when a state change came in that we have not read yet
        // (skipTaskbar is current exactly when this is).
        std::optional<bool> currentIconic;
        bool skipTaskbar = false;
        double extentLeft = 0, extentRight = 0, extentTop = 0, extentBottom = 0, border = 0;
        std::optional<Rect> outer; // last frame seen, for change detection
        // Its DestroyNotify has been read but not dispatched yet: the id may already name a new window.
        bool destroyed = false;
        Ack ack;
    };

    explicit X11Clients(X11Session& session);

    // Reads the client list and the active window and starts following every client.
    void start();

    // Null for windows not followed, or destroyed.
    Client* find(xcb_window_t window);
    // A client not followed yet (its list change not drained) is looked up on the server; null
    // when the window is not a managed client.
    Client* ensure(xcb_window_t window);
    const std::map<xcb_window_t, Client>& all() const { return clients_; }
    // The client whose frame this is; null when none.
    Client* clientOfFrame(xcb_window_t frame) { return byFrame(frame); }
    // Clients of a process, front first (stacking order read from the server); empty when none.
    std::vector<xcb_window_t> windowsOf(ProcessId pid);
    // The client list, bottom to top; empty when unavailable.
    std::optional<std::vector<xcb_window_t>> stacking();
    // The active window read from the server now (none: XCB_WINDOW_NONE).
    xcb_window_t readActiveWindow();

    // --- notifications (run during dispatch; each lasts as long as its Subscription) ---
    Subscription onClientChange(std::function<void(const ClientChange&)> fn) {
        return changeHandlers_.add(std::move(fn));
    }
    Subscription onActiveChange(std::function<void(const ActiveChange&)> fn) {
        return activeHandlers_.add(std::move(fn));
    }
    Subscription onApplicationHidden(std::function<void(ProcessId)> fn) {
        return hiddenHandlers_.add(std::move(fn));
    }
    Subscription onDesktopChange(std::function<void()> fn) { return desktopHandlers_.add(std::move(fn)); }
    // Last known active window and its process, as of the last drain.
    ProcessId activePid() const { return activePid_; }

    // --- acknowledgement of writes ---
    // A geometry request went out; `pairs` ConfigureNotify pairs should follow, ending at `outer`
    // (where the result is known in advance).
    void expectConfigure(Client& client, std::optional<Rect> outer, Size clientSize, int pairs);
    // Whether the writes of the client are carried out (or given up on).
    bool configureSettled(Client& client);
    // Waits, bounded, until the client's writes are carried out; no wait when none is pending.
    void waitConfigured(xcb_window_t window);
    void waitAllConfigured();
    // A minimize or restore went out; the next WM_STATE change acknowledges it.
    void expectStateChange(Client& client, bool iconic);
    void waitStateSettled(xcb_window_t window);

private:
    void preprocess(const xcb_generic_event_t& e);
    void dispatch(const xcb_generic_event_t& e);
    void track(const std::vector<xcb_window_t>& windows);
    void refreshList();
    // The client list with the windows only the stacking list has yet.
    std::optional<std::vector<xcb_window_t>> managedWindows();
    void refreshActive();
    void refreshState(xcb_window_t window);
    void refreshProperties(xcb_window_t window, std::uint32_t fields);
    void remove(xcb_window_t window);
    void setFrame(Client& client, xcb_window_t frame);
    void updateHidden(ProcessId pid);
    void emit(ClientChange::Kind kind, const Client& client);
    Client* byFrame(xcb_window_t frame);
    std::optional<Rect> outerFromClientEvent(const Client& c, const xcb_configure_notify_event_t& e) const;

    X11Session& s_;
    std::map<xcb_window_t, Client> clients_;
    std::unordered_map<xcb_window_t, xcb_window_t> frames_; // frame -> client
    // Destroyed clients whose id a new window took before their DestroyNotify was dispatched.
    std::map<xcb_window_t, Client> replaced_;
    xcb_window_t active_ = XCB_WINDOW_NONE;
    ProcessId activePid_ = 0;
    std::set<ProcessId> hiddenPids_;
    CallbackList<const ClientChange&> changeHandlers_;
    CallbackList<const ActiveChange&> activeHandlers_;
    CallbackList<ProcessId> hiddenHandlers_;
    CallbackList<> desktopHandlers_;
    Subscription preprocessing_, dispatching_;
};

} // namespace platform::x11
