// Application icons the windows publish themselves (_NET_WM_ICON), read through the X11 backend.

#include "X11TestSupport.h"

#include <vector>

using namespace tilary::xtest;

namespace {

class X11AppIcon : public SessionTest<1> {
protected:
    void SetUp() override {
        SessionTest<1>::SetUp();
        backend = std::make_unique<Backend>();
        ASSERT_TRUE(backend->x11->isConnected());
    }
    void setIcon(XClient& x, xcb_window_t w, const std::vector<std::uint32_t>& value) {
        xcb_change_property(x.c(), XCB_PROP_MODE_REPLACE, w, x.atoms["_NET_WM_ICON"], XCB_ATOM_CARDINAL, 32,
                            static_cast<std::uint32_t>(value.size()), value.data());
        x.sync();
    }
    std::unique_ptr<Backend> backend;
};

// (w, h, w * h pixels of one value)
void append(std::vector<std::uint32_t>& out, std::uint32_t w, std::uint32_t h, std::uint32_t pixel) {
    out.push_back(w);
    out.push_back(h);
    out.insert(out.end(), std::size_t(w) * h, pixel);
}

TEST_F(X11AppIcon, PicksTheSmallestSizeAtLeastAskedForAndSurvivesDamage) {
    auto w = startTestClient({"--title", "icon"});
    ASSERT_TRUE(w && backend->waitManaged(*w));
    auto& ws = backend->x11->desktop().workspace;
    XClient x;

    std::vector<std::uint32_t> icon;
    append(icon, 16, 16, 0xff0000ff);
    append(icon, 48, 48, 0xff00ff00);
    append(icon, 32, 32, 0xffff0000);
    setIcon(x, w->window, icon);
    auto image = ws.applicationIconImage(w->pid(), 24);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->argb.size(), 32u * 32u);
    EXPECT_EQ(image->argb.front(), 0xffff0000u);
    // Larger than any: the largest.
    EXPECT_EQ(ws.applicationIconImage(w->pid(), 64)->width, 48);

    // A size claiming more pixels than follow ends the walk with what was read before it.
    std::vector<std::uint32_t> damaged;
    append(damaged, 16, 16, 0xff0000ff);
    damaged.insert(damaged.end(), {64, 64, 1, 2, 3});
    setIcon(x, w->window, damaged);
    image = ws.applicationIconImage(w->pid(), 24);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(ws.applicationIconImage(999999, 24), std::nullopt);
}

// Several processes read at once: each gets its own icon; those without one, and unknown ones, are
// left out.
TEST_F(X11AppIcon, ReadsSeveralProcessesAtOnce) {
    auto red = startTestClient({"--title", "red"});
    auto plain = startTestClient({"--title", "plain"});
    auto green = startTestClient({"--title", "green"});
    ASSERT_TRUE(red && plain && green && backend->waitManaged(*red) && backend->waitManaged(*plain) &&
                backend->waitManaged(*green));
    auto& ws = backend->x11->desktop().workspace;
    XClient x;
    std::vector<std::uint32_t> icon;
    append(icon, 24, 24, 0xffff0000);
    setIcon(x, red->window, icon);
    icon.clear();
    append(icon, 16, 16, 0xff00ff00);
    setIcon(x, green->window, icon);
    setIcon(x, plain->window, {});

    const auto images = ws.applicationIconImages({red->pid(), plain->pid(), 999999, green->pid()}, 24);
    // The window manager may give the plain window an icon of its own, so only the others are sure.
    ASSERT_TRUE(images.count(red->pid()) && images.count(green->pid()));
    EXPECT_FALSE(images.count(999999)) << "no such process";
    EXPECT_EQ(images.at(red->pid()).width, 24);
    EXPECT_EQ(images.at(red->pid()).argb.front(), 0xffff0000u);
    EXPECT_EQ(images.at(green->pid()).width, 16);
    EXPECT_EQ(images.at(green->pid()).argb.front(), 0xff00ff00u);
}

} // namespace
