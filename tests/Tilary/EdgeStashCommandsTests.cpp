// The edge stash through the view model: the shortcut, the commands' log lines and published list,
// the quiet restore before the process ends and the recovery of a run that ended abruptly.

#include "TilaTestSupport.h"

#include <gmock/gmock.h>

using namespace tilary;
using namespace tilary::test;
using ::testing::IsEmpty;

namespace {

// Editor is the only application and is frontmost, so the park shortcut always acts on it.
class EdgeStashCommandsTest : public ViewModelTest {
protected:
    void SetUp() override {
        ViewModelTest::SetUp();
        editor = addApp(10, "org.example.editor", "Editor");
        sim.setFrontmost(10);
    }
    // The shortcut is Control+Option+H. The result says whether the injected key was taken as the
    // park hot key.
    bool pressPark() { return sim.injectHotKey(platform::keyCode::h, TilaViewModel::controlOption); }

    platform::WindowRef editor;
};

} // namespace

// Parking to the left puts x at -594, so 6 points of the 600-wide window stay on screen. The stash
// entry id joins the pid and the edge ("10-left"). Pressing again restores kSomewhere.
TEST_F(EdgeStashCommandsTest, TheShortcutParksAndUnparksTheFrontWindowAndPublishesTheList) {
    auto& m = start();
    ASSERT_TRUE(pressPark());
    loop.runPending();
    EXPECT_EQ(frame(editor), (Rect{-594, 150, 600, 400}));
    ASSERT_EQ(m.stashedWindows().size(), 1u);
    EXPECT_EQ(m.stashedWindows()[0].id(), "10-left");
    EXPECT_TRUE(logged("info stash Edge stash stashed: Editor (pid=10)"));
    EXPECT_EQ(lastToast(), (Toast{"Parked Editor to screen edge", false}));

    ASSERT_TRUE(pressPark());
    loop.runPending();
    EXPECT_EQ(frame(editor), kSomewhere);
    EXPECT_THAT(m.stashedWindows(), IsEmpty());
    EXPECT_TRUE(logged("info stash Edge stash unstashed: Editor (pid=10)"));

    // An explicit edge skips the default left. unstashWindow takes the same "pid-edge" id the list
    // publishes.
    m.toggleStashPID(10, StashedWindowEdge::right);
    EXPECT_EQ(frame(editor).x, 1434);
    m.unstashWindow("10-right");
    EXPECT_EQ(frame(editor), kSomewhere);
    EXPECT_THAT(m.stashedWindows(), IsEmpty());
}

// A normal quit brings parked windows back without toasts and removes the parked-windows file. A
// run that ends without applicationWillTerminate leaves both the window and the file behind for
// the next start to repair.
TEST_F(EdgeStashCommandsTest, QuittingRestoresQuietlyAndAnAbruptEndIsRepairedAtTheNextStart) {
    {
        auto& m = start();
        // With std::nullopt the edge is left to the view model, which is expected to park to the
        // left.
        m.toggleStashPID(10, std::nullopt);
        toasts.clear();
        m.applicationWillTerminate();
        EXPECT_EQ(frame(editor), kSomewhere);
        EXPECT_THAT(toasts, IsEmpty());
        EXPECT_TRUE(logged("info stash Restored 1 parked window(s) before quitting"));
        EXPECT_FALSE(std::filesystem::exists(m.parkedWindowsFile()));

        // Parked again, then the process dies without a word.
        m.toggleStashPID(10, std::nullopt);
        ASSERT_TRUE(std::filesystem::exists(m.parkedWindowsFile()));
        // Resetting the view model without applicationWillTerminate is the abrupt end: the window
        // stays off screen and the file stays.
        vm.reset();
    }
    EXPECT_EQ(frame(editor).x, -594);
    // The next start reads the file, moves the window back, logs how many came back and how many
    // were gone or moved, and deletes the file.
    auto& m = start();
    EXPECT_EQ(frame(editor), kSomewhere);
    EXPECT_TRUE(
        logged("info stash Brought back 1 window(s) parked when Tilary last ended (0 gone or moved since)"));
    EXPECT_FALSE(std::filesystem::exists(m.parkedWindowsFile()));
    EXPECT_THAT(m.stashedWindows(), IsEmpty());
}

// A file with the wrong shape is renamed with a ".damaged" suffix, a warning is logged, and no
// window is touched.
TEST_F(EdgeStashCommandsTest, ADamagedFileIsLoggedAndSetAsideAtStart) {
    std::filesystem::create_directories(tmp / "store");
    testsupport::writeFile(tmp / "store" / "parked-windows.json", "{\"version\": 1, \"windows\": [7]}");
    auto& m = start();
    EXPECT_TRUE(std::filesystem::exists(tmp / "store" / "parked-windows.json.damaged"));
    EXPECT_FALSE(std::filesystem::exists(m.parkedWindowsFile()));
    bool warned = false;
    // rfind with position 0 matches only at the start of the line, so this is a prefix test.
    for (const auto& line : logLines())
        warned |=
            line.rfind("warn stash Parked windows of the last run could not be read: the file is damaged",
                       0) == 0;
    EXPECT_TRUE(warned);
    EXPECT_EQ(frame(editor), kSomewhere);
}
