#include "X11TestSupport.h"

namespace tilary::xtest {

Backend::Backend(platform::x11::X11DesktopOptions options)
    : x11(std::make_unique<platform::x11::X11Desktop>(loop, std::move(options))) {}

bool Backend::waitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    return loop.runUntil(pred, std::chrono::duration<double>(timeout).count());
}

bool Backend::waitManaged(const TestWindow& w) {
    return waitFor([&] {
        // Listed by the window manager and marked as managed (WM_STATE may come just after the map).
        auto d = x11->desktop();
        if (!d.accessibility.readTitle({w.pid(), w.window})) return false;
        auto list = d.windowList.onScreenWindows();
        if (!list) return false;
        for (const auto& e : *list)
            if (e.number == w.window) return true;
        return false;
    });
}

void Backend::settle() {
    // A round trip brings in every event the server sent before it; the turn dispatches them.
    x11->desktop().input.pointerLocation();
    loop.runOnce(0);
}

} // namespace tilary::xtest
