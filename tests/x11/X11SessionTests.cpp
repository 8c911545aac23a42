// The session's event registrations: each ends with its handle, also in the middle of a drain, so a
// backend part that is gone hears nothing more.

#include "Platform/X11/X11Clients.h"
#include "Platform/X11/X11Session.h"
#include "X11TestSupport.h"

using platform::PollMainLoop;
using platform::Subscription;
using platform::x11::ClientChange;
using platform::x11::X11Clients;
using platform::x11::X11Session;
using namespace tilary::xtest;

namespace {

class X11SessionEvents : public SessionTest<1> {
protected:
    // A root property only this test changes: one PropertyNotify per change reaches every listener.
    void ping() {
        const std::uint32_t value = 1;
        xcb_change_property(x.c(), XCB_PROP_MODE_REPLACE, x.root(), pingAtom, XCB_ATOM_CARDINAL, 32, 1,
                            &value);
        x.sync();
    }
    bool isPing(const xcb_generic_event_t& e) const {
        return (e.response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
               reinterpret_cast<const xcb_property_notify_event_t&>(e).atom == pingAtom;
    }

    PollMainLoop loop;
    XClient x;
    xcb_atom_t pingAtom = x.atoms["_TILARY_TEST_PING"];
};

TEST_F(X11SessionEvents, ListenersEndedDuringADrainAreNotCalledAgain) {
    X11Session s(loop, {});
    ASSERT_TRUE(s.usable());
    // The server must have the session's root event mask before another client pings.
    ASSERT_TRUE(s.conn().sync());
    int first = 0, second = 0, third = 0;
    Subscription a, b, c;
    a = s.addListener([&](const xcb_generic_event_t& e) {
        if (!isPing(e)) return;
        ++first;
        a.reset(); // itself, while it runs
        b.reset(); // the next one, before its turn
    });
    b = s.addListener([&](const xcb_generic_event_t& e) { second += isPing(e); });
    c = s.addListener([&](const xcb_generic_event_t& e) { third += isPing(e); });
    int hookRuns = 0;
    Subscription hook = s.addDrainEndHook([&] {
        ++hookRuns;
        hook.reset();
    });

    ping();
    ping();
    ASSERT_TRUE(loop.runUntil([&] { return third == 2; }, std::chrono::duration<double>(kWait).count()));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(hookRuns, 1);
}

TEST_F(X11SessionEvents, AClientRegistryGoneBeforeItsSessionHearsNothingMore) {
    X11Session s(loop, {});
    ASSERT_TRUE(s.usable());
    ASSERT_TRUE(s.conn().sync());
    int changes = 0;
    {
        X11Clients clients(s);
        clients.start();
        auto changed = clients.onClientChange([&](const ClientChange&) { ++changes; });
    }
    // A new client changes the client list and sends configure events: before, the registry's
    // listeners outlived it and ran on freed memory.
    bool listed = false;
    Subscription watch = s.addListener([&](const xcb_generic_event_t& e) {
        listed |= (e.response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                  reinterpret_cast<const xcb_property_notify_event_t&>(e).atom == s.atoms().NET_CLIENT_LIST;
    });
    auto w = startTestClient({"--title", "after the registry"});
    ASSERT_TRUE(w);
    ASSERT_TRUE(loop.runUntil([&] { return listed; }, std::chrono::duration<double>(kWait).count()));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(s.usable());
}

} // namespace
