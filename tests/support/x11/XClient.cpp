#include "support/x11/XClient.h"

#include "support/x11/XReply.h"

#include <xcb/xcbext.h>

namespace tilary::xtest {

XClient::XClient(const std::string& display) {
    int screenNumber = 0;
    c_ = xcb_connect(display.empty() ? nullptr : display.c_str(), &screenNumber);
    if (xcb_connection_has_error(c_)) return;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    root_ = it.data->root;
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_, root_, XCB_CW_EVENT_MASK, &mask);
    atoms.intern({"_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_WM_PID",
                  "_NET_FRAME_EXTENTS", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STRUT",
                  "_NET_WM_STRUT_PARTIAL", "WM_NORMAL_HINTS"});
}

XClient::~XClient() {
    if (c_) xcb_disconnect(c_);
}

bool XClient::ok() const {
    return c_ && !xcb_connection_has_error(c_);
}

int XClient::fd() const {
    return xcb_get_file_descriptor(c_);
}

void XClient::sync() {
    XReply<xcb_get_input_focus_reply_t> r(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
}

bool XClient::syncWithin(std::chrono::milliseconds timeout) {
    const auto cookie = xcb_get_input_focus(c_);
    xcb_flush(c_);
    bool answered = false;
    waitUntil(
        [&] {
            void* reply = nullptr;
            xcb_generic_error_t* error = nullptr;
            if (!xcb_poll_for_reply(c_, cookie.sequence, &reply, &error)) return false;
            std::free(reply);
            std::free(error);
            return answered = true;
        },
        timeout, {fd()});
    if (!answered) xcb_discard_reply(c_, cookie.sequence);
    return answered;
}

void XClient::drainEvents() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(c_))
        std::free(e);
}

bool XClient::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                      std::vector<int> extraFds) {
    extraFds.push_back(fd());
    return waitUntil(
        [&] {
            drainEvents();
            for (;;) {
                if (done()) return true;
                // Events read while `done` waited for its replies sit in xcb's queue and would not
                // wake the poll: when there were any, look again at once.
                xcb_generic_event_t* queued = xcb_poll_for_queued_event(c_);
                if (!queued) return false;
                std::free(queued);
                while (xcb_generic_event_t* e = xcb_poll_for_queued_event(c_))
                    std::free(e);
            }
        },
        timeout, extraFds);
}

void XClient::watch(xcb_window_t window) {
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c_, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c_);
}

void XClient::activate(xcb_window_t window) {
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms["_NET_ACTIVE_WINDOW"];
    message.data.data32[0] = 2; // from a pager: obeyed without focus-stealing checks
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c_);
}

bool XClient::waitUntilUnmanaged(xcb_window_t window, std::chrono::milliseconds timeout) {
    // Every change of the lists is a root property change, which wakes the wait.
    return waitFor([&] { return !windows.isManaged(window); }, timeout);
}

std::optional<WindowInfo> XClient::waitForMappedWindow(std::string_view type, std::string_view className,
                                                       std::chrono::milliseconds timeout) {
    // An override-redirect popup is mapped without the window manager: a map of a root child is a
    // structure change of the root, which wakes the wait.
    std::optional<WindowInfo> found;
    waitFor(
        [&] {
            auto mapped = windows.mappedWindowsOfType(type, className);
            if (!mapped.empty()) found = mapped.front();
            return found.has_value();
        },
        timeout);
    return found;
}

bool XClient::waitForKeyboardGrab(std::chrono::milliseconds timeout) {
    // A grab changes nothing we could be told about: the attempt is re-made at the wait's re-check
    // interval and on every event.
    return waitFor([&] { return windows.keyboardGrab() == GrabState::heldByAnother; }, timeout);
}

} // namespace tilary::xtest
