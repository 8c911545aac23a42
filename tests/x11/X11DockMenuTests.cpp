// Task buttons of a panel as the right-click interceptor sees them on real X: a dock-type window of
// our test client and two client windows whose _NET_WM_ICON_GEOMETRY puts their buttons in it.

#include "TilaryCore/AccessibilityWindowService.h"
#include "TilaryCore/DockRightClickInterceptor.h"
#include "X11TestSupport.h"

using platform::Point;
using platform::Rect;
using namespace tilary;
using namespace tilary::xtest;

namespace {

constexpr std::uint32_t kAltL = 0xffe9, kSuperL = 0xffeb;
constexpr Rect kFirstButton{0, 1400, 300, 40};
constexpr Rect kSecondButton{300, 1400, 300, 40};

struct Report {
    DockAppHit hit;
    Point point;
};

class X11DockMenu : public SessionTest<1> {
protected:
    void SetUp() override {
        SessionTest<1>::SetUp();
        backend = std::make_unique<Backend>();
        ASSERT_TRUE(backend->x11->isConnected());
        panel = startTestClient({"--type", "dock", "--pos", "0,1400", "--size", "2560x40", "--strut-partial",
                                 "0,0,0,40,0,0,0,0,0,0,0,2559", "--report"});
        first = startTestClient({"--title", "First", "--pos", "100,100", "--size", "400x300", "--report"});
        second = startTestClient({"--title", "Second", "--pos", "700,100", "--size", "400x300", "--report"});
        ASSERT_TRUE(panel && first && second);
        ASSERT_TRUE(backend->waitManaged(*panel) && backend->waitManaged(*first) &&
                    backend->waitManaged(*second));
        setButton(first->window, kFirstButton);
        setButton(second->window, kSecondButton);
        auto d = backend->desktop();
        ASSERT_TRUE(backend->waitFor([&] { return d.screens.screens().at(0).visibleFrame.maxY() == 1400; }));
    }
    // What a panel does for each task button it draws.
    void setButton(xcb_window_t window, Rect r) {
        std::uint32_t v[4] = {static_cast<std::uint32_t>(r.x), static_cast<std::uint32_t>(r.y),
                              static_cast<std::uint32_t>(r.width), static_cast<std::uint32_t>(r.height)};
        xcb_change_property(x.c(), XCB_PROP_MODE_REPLACE, window, x.atoms["_NET_WM_ICON_GEOMETRY"],
                            XCB_ATOM_CARDINAL, 32, 4, v);
        x.sync();
    }
    // A right click through XTEST; true once the interceptor has seen press and release.
    void click(int px, int py, std::optional<std::uint32_t> modifier = std::nullopt) {
        x.input.motion(px, py);
        if (modifier) x.input.key(*modifier, true);
        x.input.button(3, true);
        x.input.button(3, false);
        if (modifier) x.input.key(*modifier, false);
        x.sync();
        backend->settle();
    }

    std::unique_ptr<Backend> backend;
    XClient x;
    std::unique_ptr<TestWindow> panel, first, second;
};

} // namespace

TEST_F(X11DockMenu, ThePanelsButtonUnderThePointerNamesItsClientsProcess) {
    auto& ax = backend->x11->desktop().accessibility;
    auto element = ax.elementAtPosition({450, 1420});
    ASSERT_TRUE(element);
    EXPECT_EQ(ax.elementProcess(*element), panel->pid()) << "owned by the panel";
    auto item = ax.readDockItem(*element);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->subrole, DockRightClickInterceptor::applicationDockItemSubrole);
    EXPECT_EQ(item->isApplicationRunning, true);
    EXPECT_EQ(item->pid, second->pid());
    EXPECT_EQ(item->frame, kSecondButton);
    EXPECT_EQ(backend->desktop().workspace.dockProcessIds(), std::vector<platform::ProcessId>{panel->pid()});

    // The panel where no button is, and an ordinary window, are plain elements.
    auto bare = ax.elementAtPosition({1500, 1420});
    ASSERT_TRUE(bare);
    EXPECT_EQ(ax.readDockItem(*bare)->subrole, "");
    auto plain = ax.elementAtPosition({300, 200});
    ASSERT_TRUE(plain);
    EXPECT_EQ(ax.elementProcess(*plain), first->pid());
    EXPECT_EQ(ax.readDockItem(*plain)->subrole, "");

    // A button whose client went away is no item any more.
    second.reset();
    EXPECT_FALSE(ax.readDockItem(*element));
}

TEST_F(X11DockMenu, ARightClickOnAButtonIsTakenAndEveryOtherPressReachesItsWindow) {
    AccessibilityWindowService windowService(backend->desktop());
    DockRightClickInterceptor interceptor(windowService, backend->desktop());
    std::vector<Report> reports;
    int releases = 0;
    interceptor.onRightClickRunningDockApp = [&](const DockAppHit& hit, platform::ElementRef, Point p) {
        reports.push_back({hit, p});
    };
    interceptor.onSwallowedRelease = [&] { ++releases; };
    ASSERT_TRUE(interceptor.start());

    click(450, 1420);
    ASSERT_TRUE(backend->waitFor([&] { return reports.size() == 1 && releases == 1; }));
    EXPECT_EQ(reports[0].hit.pid, second->pid());
    EXPECT_EQ(reports[0].hit.iconFrameAX, kSecondButton);
    EXPECT_EQ(reports[0].point, (Point{450, 1420}));

    click(100, 1420, kAltL); // Alt: the panel's own business
    click(200, 1421, kSuperL);
    click(1500, 1422); // the panel, no button there
    click(300, 200);   // an ordinary window
    EXPECT_EQ(panel->process->readLine(), "button 3 100 1420") << "the taken press never reached the panel";
    EXPECT_EQ(panel->process->readLine(), "button 3 200 1421");
    EXPECT_EQ(panel->process->readLine(), "button 3 1500 1422");
    EXPECT_EQ(first->process->readLine(), "button 3 300 200");
    EXPECT_EQ(reports.size(), 1u);

    // Asked to, the next press goes to the panel whatever it lands on.
    interceptor.passNextRightPress();
    click(50, 1420);
    EXPECT_EQ(panel->process->readLine(), "button 3 50 1420");
    click(60, 1420);
    ASSERT_TRUE(backend->waitFor([&] { return reports.size() == 2; }));
    EXPECT_EQ(reports[1].hit.pid, first->pid());
}
