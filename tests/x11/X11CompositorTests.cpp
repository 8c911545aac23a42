// Whether a compositor runs, from the owner of _NET_WM_CM_S0: a real compositor starting and
// stopping under the backend, and every way an owner can end, followed by events and by the timer
// that stands in for them on a server without XFixes.

#include "Platform/X11/X11Compositor.h"
#include "Platform/X11/X11Session.h"
#include "X11TestSupport.h"

#include <gmock/gmock.h>
#include <memory>
#include <string>
#include <vector>

using platform::PollMainLoop;
using platform::Subscription;
using platform::x11::CompositorOptions;
using platform::x11::X11Compositor;
using platform::x11::X11Session;
using ::testing::ElementsAre;
using namespace tilary::xtest;

namespace {

// Adds nothing to SessionTest<1>; it gives both tests in this file a shared fixture name, and the
// parameterized suite derives from it.
class X11CompositorTest : public SessionTest<1> {};

TEST_F(X11CompositorTest, BackendFollowsACompositorStartingAndStopping) {
    Backend b;
    std::vector<std::string> notices;
    b.x11->setNoticeHandler([&](const std::string& text) { notices.push_back(text); });
    auto& screens = b.desktop().screens;
    ASSERT_FALSE(screens.compositingActive()) << "a compositor runs in the test session already";
    std::vector<bool> heard;
    // The handler stays registered only while watch is alive; the assertion checks that a
    // subscription was actually handed out.
    Subscription watch = screens.onCompositingChange([&](bool on) { heard.push_back(on); });
    ASSERT_TRUE(watch);

    // xcompmgr takes the _NET_WM_CM_S0 selection on start, and terminate makes it give the
    // selection up, which is what the backend has to notice.
    ChildProcess compositor({"xcompmgr", "-n"});
    ASSERT_TRUE(compositor.started());
    ASSERT_TRUE(b.waitFor([&] { return !heard.empty(); })) << "no report after xcompmgr started";
    EXPECT_TRUE(screens.compositingActive());

    compositor.terminate();
    ASSERT_TRUE(b.waitFor([&] { return heard.size() >= 2; })) << "no report after xcompmgr stopped";
    EXPECT_FALSE(screens.compositingActive());
    // Settling after the second report gives any duplicate notification a chance to arrive, so
    // ElementsAre can check there was exactly one report per change.
    b.settle();
    EXPECT_THAT(heard, ElementsAre(true, false));
    // Followed by events, not by the slow timer.
    EXPECT_THAT(notices, ::testing::Not(::testing::Contains(::testing::HasSubstr("XFixes"))));
}

// How the test's own client gives the selection up.
enum class OwnerEnd { released, windowDestroyed, clientClosed };

struct OwnerCase {
    const char* name;
    bool useXFixes;
    OwnerEnd end;
    // Makes gtest print the case by its name rather than as raw bytes.
    friend void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }
};

class X11CompositorOwnerTest : public X11CompositorTest, public ::testing::WithParamInterface<OwnerCase> {};

// Uses a bare X11Session and X11Compositor on its own PollMainLoop instead of Backend, so that
// useXFixes can be forced off and the timer path tested.
TEST_P(X11CompositorOwnerTest, EveryEndOfTheOwnerIsReportedOnce) {
    const auto& param = GetParam();
    PollMainLoop loop;
    X11Session s(loop, {});
    ASSERT_TRUE(s.usable());
    std::vector<std::string> notices;
    s.setNoticeHandler([&](const std::string& text) { notices.push_back(text); });
    // At 0.02 s the polling timer runs many times within kWait, so the timer cases finish about as
    // quickly as the event cases.
    X11Compositor compositor(s, CompositorOptions{.useXFixes = param.useXFixes, .pollInterval = 0.02});
    compositor.start();
    ASSERT_EQ(compositor.followsEvents(), param.useXFixes);
    ASSERT_FALSE(compositor.active()) << "a compositor runs in the test session already";
    std::vector<bool> heard;
    Subscription watch = compositor.onChange([&](bool on) { heard.push_back(on); });
    // Drives the loop until at least n reports have arrived, or until kWait runs out; returns
    // whether the condition was met.
    auto waitHeard = [&](std::size_t n) {
        return loop.runUntil([&] { return heard.size() >= n; }, std::chrono::duration<double>(kWait).count());
    };

    // The owner is a separate connection held in a unique_ptr, so the clientClosed case can close
    // it by destroying the object.
    auto owner = std::make_unique<XClient>();
    ASSERT_TRUE(owner->ok());
    const xcb_atom_t selection = owner->atoms["_NET_WM_CM_S0"];
    const xcb_window_t w = xcb_generate_id(owner->c());
    // Selection ownership needs a window; a 1×1 input-only window needs no visual and draws
    // nothing.
    xcb_create_window(owner->c(), XCB_COPY_FROM_PARENT, w, owner->root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(owner->c(), w, selection, XCB_CURRENT_TIME);
    // The sync makes sure the server has recorded the ownership before the compositor side starts
    // waiting for it.
    owner->sync();
    ASSERT_TRUE(waitHeard(1)) << "no report of the new owner";
    EXPECT_TRUE(compositor.active());

    switch (param.end) {
    case OwnerEnd::released:
        xcb_set_selection_owner(owner->c(), XCB_WINDOW_NONE, selection, XCB_CURRENT_TIME);
        owner->sync();
        break;
    case OwnerEnd::windowDestroyed:
        xcb_destroy_window(owner->c(), w);
        owner->sync();
        break;
    case OwnerEnd::clientClosed:
        // Closing the connection destroys its window, and with it the server clears the selection
        // owner; nothing is sent explicitly.
        owner.reset();
        break;
    }
    ASSERT_TRUE(waitHeard(2)) << "no report of the owner's end";
    EXPECT_FALSE(compositor.active());
    // One more round of the timer (or of the events) reports nothing new.
    loop.runUntil([] { return false; }, 0.05);
    EXPECT_THAT(heard, ElementsAre(true, false));
    if (param.useXFixes)
        EXPECT_TRUE(notices.empty());
    else
        EXPECT_THAT(notices, ElementsAre(::testing::HasSubstr("no XFixes")));
}

// The lambda uses each case's name as the test's suffix.
INSTANTIATE_TEST_SUITE_P(Ends, X11CompositorOwnerTest,
                         ::testing::Values(OwnerCase{"EventsReleased", true, OwnerEnd::released},
                                           OwnerCase{"EventsWindowDestroyed", true,
                                                     OwnerEnd::windowDestroyed},
                                           OwnerCase{"EventsClientClosed", true, OwnerEnd::clientClosed},
                                           OwnerCase{"TimerReleased", false, OwnerEnd::released},
                                           OwnerCase{"TimerClientClosed", false, OwnerEnd::clientClosed}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
