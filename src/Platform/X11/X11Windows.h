#pragma once
// Reading and moving windows (the accessibility port) and the on-screen window list, over EWMH.
//
// Frames are outer frames: the client plus its border and the frame extents the window manager
// reports. Writes go out as _NET_MOVERESIZE_WINDOW without waiting; a later read of the same window
// waits (bounded) until the window manager carried them out, so a position-size-position sequence
// costs about one window-manager round. Maximized windows are restored first; full-screen windows
// refuse writes. Elements are the top-level client windows, and the task buttons of panels: a
// point inside a dock-type window and inside some client's _NET_WM_ICON_GEOMETRY (the button's
// rectangle, published by the panel) names that button, owned by the panel's process and read as
// an application's dock item standing for the client's process. Elements perform no actions.

#include "Platform/AccessibilityPort.h"
#include "Platform/WindowListPort.h"
#include "Platform/X11/X11Applications.h"
#include "Platform/X11/X11Clients.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace platform::x11 {

class X11Windows final : public AccessibilityPort, public WindowListPort {
public:
    X11Windows(X11Session& session, X11Clients& clients, X11Applications& apps);

    bool isProcessTrusted(bool prompt) override;
    std::optional<WindowRef> focusedWindow(ProcessId pid) override;
    std::optional<std::vector<WindowRef>> windows(ProcessId pid) override;
    std::optional<Point> readPosition(WindowRef window) override;
    std::optional<Size> readSize(WindowRef window) override;
    std::optional<std::string> readTitle(WindowRef window) override;
    std::optional<bool> readFullScreen(WindowRef window) override;
    std::optional<bool> readMinimized(WindowRef window) override;
    std::optional<Rect> readZoomButtonFrame(WindowRef window) override;
    std::optional<bool> readEnhancedUserInterface(ProcessId pid) override;
    bool writePosition(WindowRef window, Point positionAX) override;
    bool writeSize(WindowRef window, Size size) override;
    bool writeMinimized(WindowRef window, bool minimized) override;
    bool writeEnhancedUserInterface(ProcessId pid, bool enabled) override;
    bool pressCloseButton(WindowRef window) override;
    std::optional<ElementRef> elementAtPosition(Point pointAX) override;
    std::optional<ProcessId> elementProcess(ElementRef element) override;
    std::optional<DockItemInfo> readDockItem(ElementRef element) override;
    bool performAction(ElementRef element, ElementAction action) override;
    std::optional<AccessibilityObservationId>
    observeApplication(ProcessId pid, std::span<const AccessibilityNotification> names,
                       AccessibilityNotificationHandler handler) override;
    std::optional<AccessibilityObservationId>
    observeWindow(WindowRef window, std::span<const AccessibilityNotification> names,
                  AccessibilityNotificationHandler handler) override;
    void removeObservation(AccessibilityObservationId id) override;

    std::optional<std::vector<WindowListEntry>> onScreenWindows() override;

    // Viewable client windows on the current desktop, front to back (docks included, the desktop
    // not); empty optional when the stacking list cannot be read.
    std::optional<std::vector<WindowFacts>> visibleWindows(std::uint32_t fields);

private:
    struct Observation {
        ProcessId pid = 0;
        std::optional<xcb_window_t> window; // empty: the whole application
        std::vector<AccessibilityNotification> names;
        std::shared_ptr<AccessibilityNotificationHandler> handler;
    };

    // What a write or a frame read needs to know about a window, kept for a moment: the window
    // service reads and writes the same window several times in a row.
    struct Cached {
        WindowFacts facts; // pid, WM_STATE, frame, _NET_WM_STATE, size hints
        double readAt = 0;
        bool properties = false; // no property change, destruction or reparenting seen since
        bool geometry = false;   // no ConfigureNotify seen since
    };
    static constexpr std::uint32_t kCachedFields =
        probe::frame | probe::clientSize | probe::netState | probe::hints;
    // Facts this young are trusted when no event said otherwise; events from other clients may be
    // on their way, so the trust is brief.
    static constexpr double kCacheLife = 0.05;

    // The window's facts when it still exists, is managed and belongs to the process.
    // With the client's frame, the outer frame is read from it.
    std::optional<WindowFacts> live(WindowRef ref, std::uint32_t fields,
                                    xcb_window_t frame = XCB_WINDOW_NONE);
    // The same with the cached fields, from the cache when it still holds (the geometry only when
    // needGeometry).
    std::optional<WindowFacts> liveCached(WindowRef ref, bool needGeometry);
    void forget(xcb_window_t window, bool geometryOnly);
    void preprocess(const xcb_generic_event_t& e);
    std::optional<Rect> readFrame(WindowRef ref);
    bool writeFrame(WindowRef ref, std::optional<Point> position, std::optional<Size> size);
    // Takes a maximized window out of that state and waits (bounded) until it settles; the restored
    // window's facts, or nothing when it is gone or stays maximized.
    std::optional<WindowFacts> leaveMaximized(WindowRef ref, const WindowFacts& f,
                                              X11Clients::Client* client);
    // Sends the write without waiting; the client's acknowledgement then expects the target.
    void sendMoveResize(xcb_window_t window, const Rect& target, Size clientSize, std::uint32_t flags,
                        X11Clients::Client* client);
    void deliver(ProcessId pid, std::optional<xcb_window_t> window, AccessibilityNotification name);
    // The client whose task button in that dock window lies under the point; none when no client
    // publishes a button there.
    std::optional<xcb_window_t> taskButtonAt(Point pointAX, const Rect& dockFrame);
    // The client's _NET_WM_ICON_GEOMETRY; empty when unset or the window is gone.
    std::optional<Rect> iconGeometry(xcb_window_t window);
    xcb_atom_t iconGeometryAtom();

    X11Session& s_;
    X11Clients& clients_;
    X11Applications& apps_;
    std::map<AccessibilityObservationId, Observation> observations_;
    std::unordered_map<xcb_window_t, Cached> cache_;
    AccessibilityObservationId nextObservation_ = 1;
    xcb_atom_t iconGeometryAtom_ = XCB_ATOM_NONE;
    std::vector<Subscription> subscriptions_; // last: they end first
};

} // namespace platform::x11
