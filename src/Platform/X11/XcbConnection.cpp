/*
 * Owns one xcb connection: it opens the display, picks the screen xcb_connect reports and interns
 * the atom table. It then serves replies and events. waitReply and waitFor read the socket while
 * they wait; each event goes to the preprocessor as it is read and then into queue_ for nextEvent,
 * so events keep their order relative to replies. Every wait is bounded, by replyTimeout_ or by
 * the caller's deadline.
 */
#include "Platform/X11/XcbConnection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <poll.h>
#include <vector>
#include <xcb/xcbext.h>

namespace platform::x11 {

namespace {

struct AtomName {
    xcb_atom_t Atoms::*member;
    const char* name;
};

constexpr AtomName kAtomNames[] = {
#define TILARY_X11_ATOM_NAME(member, name) {&Atoms::member, name},
    TILARY_X11_ATOMS(TILARY_X11_ATOM_NAME)
#undef TILARY_X11_ATOM_NAME
};

} // namespace

XcbConnection::XcbConnection(const std::string& displayName, double replyTimeout)
    : replyTimeout_(replyTimeout) {
    int screenNumber = 0;
    c_ = xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    if (xcb_connection_has_error(c_)) return;
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c_));
    // Too few screens leaves screen_ null, which makes isUsable false and failureText name the
    // screen.
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    if (!it.rem) return;
    screen_ = it.data;
    root_ = screen_->root;
    internAtoms();
}

XcbConnection::~XcbConnection() {
    // xcb_connect never returns null; a failed connection still has to be released.
    if (c_) xcb_disconnect(c_);
}

bool XcbConnection::isUsable() {
    return c_ && screen_ && xcb_connection_has_error(c_) == 0;
}

std::string XcbConnection::failureText() {
    if (!c_) return "no X connection";
    switch (xcb_connection_has_error(c_)) {
    case 0:
        return screen_ ? std::string() : "the X server offers no such screen";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
        return "the X server lacks a required extension";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        return "out of memory talking to the X server";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
        return "a request was too long for the X server";
    case XCB_CONN_CLOSED_PARSE_ERR:
        return "the display name could not be parsed (is DISPLAY set?)";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return "the X server has no such screen";
    default:
        return "the X connection failed or was closed";
    }
}

int XcbConnection::fd() const {
    return c_ ? xcb_get_file_descriptor(c_) : -1;
}

double XcbConnection::now() {
    // Monotonic seconds, so deadlines are unaffected when the wall clock is set.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void XcbConnection::internAtoms() {
    std::vector<xcb_intern_atom_cookie_t> cookies;
    cookies.reserve(std::size(kAtomNames));
    // All intern requests go out before the first reply is read; an atom whose reply fails keeps
    // its initial value.
    for (const auto& a : kAtomNames)
        cookies.push_back(xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(a.name)), a.name));
    for (std::size_t i = 0; i < cookies.size(); ++i)
        if (auto r = reply<xcb_intern_atom_reply_t>(cookies[i].sequence))
            atoms_.*(kAtomNames[i].member) = r->atom;
}

xcb_atom_t XcbConnection::intern(const std::string& name) {
    if (!isUsable()) return XCB_ATOM_NONE;
    auto cookie = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(name.size()), name.c_str());
    auto r = reply<xcb_intern_atom_reply_t>(cookie.sequence);
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

void XcbConnection::flush() {
    if (c_) xcb_flush(c_);
}

bool XcbConnection::waitReadable(double deadline) {
    double left = deadline - now();
    if (left <= 0) return false;
    pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
    timespec ts{};
    // For example, 1.25 s left becomes 1 s and 250000000 ns.
    ts.tv_sec = static_cast<time_t>(std::floor(left));
    ts.tv_nsec = static_cast<long>((left - std::floor(left)) * 1e9);
    return ppoll(&p, 1, &ts, nullptr) > 0;
}

bool XcbConnection::waitReply(unsigned int sequence, void** reply, xcb_generic_error_t** error) {
    *reply = nullptr;
    *error = nullptr;
    if (!isUsable()) return false;
    // The request may still sit in xcb's output buffer; without this flush the wait could only
    // time out.
    xcb_flush(c_);
    const double deadline = now() + replyTimeout_;
    for (;;) {
        if (xcb_poll_for_reply(c_, sequence, reply, error)) {
            // Events that came before the reply are parsed already; taking them now keeps what we
            // know (a window destroyed, say) as current as the reply itself.
            takeQueued();
            return true;
        }
        if (xcb_connection_has_error(c_)) return false;
        // A poll that returns early without data just loops again; only the deadline ends the
        // wait.
        if (!waitReadable(deadline) && now() >= deadline) {
            // Tells xcb to drop the reply if it arrives late.
            xcb_discard_reply(c_, sequence);
            return false;
        }
        // Reading events here keeps them in order and lets the wait see the reply behind them.
        pullAvailable();
    }
}

bool XcbConnection::sync() {
    if (!isUsable()) return false;
    auto cookie = xcb_get_input_focus(c_);
    // A GetInputFocus round trip: its reply means the server has processed every earlier request.
    return reply<xcb_get_input_focus_reply_t>(cookie.sequence) != nullptr;
}

ErrorPtr XcbConnection::check(xcb_void_cookie_t cookie) {
    if (!isUsable()) return nullptr;
    // After sync() the request is known to be complete, so this does not block.
    return ErrorPtr(xcb_request_check(c_, cookie));
}

void XcbConnection::pullAvailable() {
    if (!isUsable()) return;
    // Each event is preprocessed as soon as it is read, before any consumer can take it from
    // queue_.
    while (auto* e = xcb_poll_for_event(c_)) {
        EventPtr owned(e);
        if (preprocessor_) preprocessor_(*owned);
        queue_.push_back(std::move(owned));
    }
    takeQueued();
}

void XcbConnection::takeQueued() {
    while (auto* e = xcb_poll_for_queued_event(c_)) {
        EventPtr owned(e);
        if (preprocessor_) preprocessor_(*owned);
        queue_.push_back(std::move(owned));
    }
}

EventPtr XcbConnection::nextEvent() {
    // The socket is read only when the queue is empty.
    if (queue_.empty()) pullAvailable();
    if (queue_.empty()) return nullptr;
    EventPtr e = std::move(queue_.front());
    queue_.pop_front();
    return e;
}

bool XcbConnection::waitFor(const std::function<bool()>& done, double deadline) {
    if (done()) return true;
    if (!isUsable()) return false;
    xcb_flush(c_);
    for (;;) {
        pullAvailable();
        if (done()) return true;
        if (!isUsable()) return false;
        if (!waitReadable(deadline)) {
            // At the deadline, done() gets one last check, since the final pull may have satisfied
            // it.
            if (now() >= deadline) return done();
        }
    }
}

} // namespace platform::x11
