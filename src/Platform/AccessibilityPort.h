#pragma once
// Reading and moving other applications' windows, one attribute at a time. Coordinates are AX
// space: origin at the top-left corner of the primary display, y growing downward. Every call
// is made on the main thread; handlers run on the main loop. A failure is an empty result or
// false; nothing throws. The window service composes these operations into its sequences
// (focused window, frame read, position-size-position write); a backend never does that for it.

#include "Platform/AccessibilityNotification.h"
#include "Platform/Geometry.h"
#include "Platform/WindowRef.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// What a backend reads from a Dock item under the pointer; each field is absent (or empty) when
// the element does not carry it.
struct DockItemInfo {
    std::string subrole; // "AXApplicationDockItem" for an application's icon
    std::optional<bool> isApplicationRunning;
    std::string title;              // the item's title, empty when missing
    std::optional<std::string> url; // location of the application bundle, as a URL
    std::optional<Rect> frame;      // the item's frame, absent when position or size is missing
    // The process of the application the item stands for, where the desktop tells it (X11: the
    // task button's window); it then identifies the application better than title or location.
    std::optional<ProcessId> pid;
    friend bool operator==(const DockItemInfo&, const DockItemInfo&) = default;
};

// Actions on a foreign element other than a window's close button.
enum class ElementAction {
    showMenu,   // the element's own context menu
    showExpose, // every window of the element's application
};

using AccessibilityObservationId = std::uint64_t;

class AccessibilityPort {
public:
    using AccessibilityNotificationHandler = std::function<void(AccessibilityNotification)>;
    virtual ~AccessibilityPort() = default;

    // --- trust ---
    // Whether this process may control other windows; with prompt, the system may ask the user
    // first. False when not trusted (or when the desktop offers no window control at all).
    virtual bool isProcessTrusted(bool prompt) = 0;

    // --- windows of a process ---
    // The window the process reports as focused; empty when it reports none or cannot be asked.
    virtual std::optional<WindowRef> focusedWindow(ProcessId pid) = 0;
    // The process's windows, front first; empty optional when the list cannot be read.
    virtual std::optional<std::vector<WindowRef>> windows(ProcessId pid) = 0;

    // --- reads (empty when the window is gone or the attribute cannot be read) ---
    virtual std::optional<Point> readPosition(WindowRef window) = 0;
    virtual std::optional<Size> readSize(WindowRef window) = 0;
    virtual std::optional<std::string> readTitle(WindowRef window) = 0;
    virtual std::optional<bool> readFullScreen(WindowRef window) = 0;
    virtual std::optional<bool> readMinimized(WindowRef window) = 0;
    // Frame of the window's zoom button; empty when the window has none (always so on X11).
    virtual std::optional<Rect> readZoomButtonFrame(WindowRef window) = 0;
    // The application-wide enhanced-UI attribute; empty when unsupported (always so on X11).
    virtual std::optional<bool> readEnhancedUserInterface(ProcessId pid) = 0;

    // --- writes (true when the application accepted the request) ---
    // The window's top-left corner in AX space (outer frame, decorations included).
    virtual bool writePosition(WindowRef window, Point positionAX) = 0;
    // The outer size; the application may round it (size increments) or clamp it (minimum size).
    virtual bool writeSize(WindowRef window, Size size) = 0;
    virtual bool writeMinimized(WindowRef window, bool minimized) = 0;
    // False when unsupported.
    virtual bool writeEnhancedUserInterface(ProcessId pid, bool enabled) = 0;

    // --- actions ---
    // Presses the window's close button; false when it has none or the press is refused.
    virtual bool pressCloseButton(WindowRef window) = 0;
    // The element under a point of the desktop (system-wide hit test); empty when none.
    virtual std::optional<ElementRef> elementAtPosition(Point pointAX) = 0;
    // The process that owns an element; empty when the element is gone.
    virtual std::optional<ProcessId> elementProcess(ElementRef element) = 0;
    // Dock-item attributes of an element; empty when the element is gone.
    virtual std::optional<DockItemInfo> readDockItem(ElementRef element) = 0;
    // False when the element is gone or refuses the action.
    virtual bool performAction(ElementRef element, ElementAction action) = 0;

    // --- notifications ---
    // Delivers `names` about any window of the application (and the application-wide ones) to
    // handler on the main loop until removed. Empty when the process cannot be observed.
    virtual std::optional<AccessibilityObservationId>
    observeApplication(ProcessId pid, std::span<const AccessibilityNotification> names,
                       AccessibilityNotificationHandler handler) = 0;
    // The same for one window. Empty when the window is gone.
    virtual std::optional<AccessibilityObservationId>
    observeWindow(WindowRef window, std::span<const AccessibilityNotification> names,
                  AccessibilityNotificationHandler handler) = 0;
    // Stops an observation; unknown ids are ignored. No handler of it runs afterwards.
    virtual void removeObservation(AccessibilityObservationId id) = 0;
};

} // namespace platform
