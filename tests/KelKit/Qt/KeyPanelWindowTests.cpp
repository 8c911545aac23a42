/*
 * Tests of KeyPanelWindow: its window flags, the mapping of Qt keys to KelPanelKey, and how key
 * presses and loss of activation reach handlers. The key handler returns whether it used a key;
 * the tests expect an unused key's event to stay unaccepted, so it goes on to other receivers.
 * Child widgets see keys first, and the panel's handler receives what they leave. The deactivation
 * handler is expected to fire only when the panel is shown and another window takes activation,
 * not when the panel is hidden or hides itself.
 */
#include "KelKit/Qt/KelKitQtTestSupport.h"
#include "KelKit/Qt/KeyPanelWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <vector>

namespace kel::qt {
namespace {

// The optional text lets a press type a character into a line edit; keys sent without text carry
// none.
void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           const QString& text = {}) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &event);
}

void deactivate(QWidget* target) {
    QEvent event(QEvent::WindowDeactivate);
    QApplication::sendEvent(target, &event);
}

TEST(KeyPanelWindowTests, IsAFramelessToolWindowAboveOthersNeverAPopup) {
    KeyPanelWindow panel;
    EXPECT_EQ(panel.windowType(), Qt::Tool);
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(panel.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Unlike the overlay windows, the panel stays managed by the window manager and may take
    // focus, so it can receive keys.
    EXPECT_FALSE(panel.windowFlags().testFlag(Qt::X11BypassWindowManagerHint));
    EXPECT_FALSE(panel.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(panel.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_NE(panel.focusPolicy(), Qt::NoFocus);
}

TEST(KeyPanelWindowTests, QtKeysMapToPanelKeys) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        KelPanelKey expected;
    };
    const Case cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, KelPanelKey::escape},
        {Qt::Key_Return, Qt::NoModifier, KelPanelKey::enter},
        {Qt::Key_Enter, Qt::KeypadModifier, KelPanelKey::enter},
        {Qt::Key_Up, Qt::NoModifier, KelPanelKey::up},
        {Qt::Key_Down, Qt::NoModifier, KelPanelKey::down},
        {Qt::Key_Left, Qt::NoModifier, KelPanelKey::left},
        {Qt::Key_Right, Qt::NoModifier, KelPanelKey::right},
        {Qt::Key_Tab, Qt::NoModifier, KelPanelKey::tab},
        {Qt::Key_Tab, Qt::ShiftModifier, KelPanelKey::backtab},
        {Qt::Key_Backtab, Qt::ShiftModifier, KelPanelKey::backtab},
        {Qt::Key_Space, Qt::NoModifier, KelPanelKey::space},
        {Qt::Key_A, Qt::NoModifier, KelPanelKey::other},
        {Qt::Key_F5, Qt::NoModifier, KelPanelKey::other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyPanelWindow::panelKeyFor(c.key, c.modifiers), c.expected) << std::hex << c.key;
}

TEST(KeyPanelWindowTests, KeysGoToTheHandlerUnusedOnesGoOn) {
    KeyPanelWindow panel;
    std::vector<KelPanelKey> seen;
    panel.setKeyHandler([&](KelPanelKey key) {
        seen.push_back(key);
        // Returning false for other marks that key unused, which is why the Q press below stays
        // unaccepted.
        return key != KelPanelKey::other;
    });
    panel.present();
    press(&panel, Qt::Key_Escape);
    press(&panel, Qt::Key_Down);
    press(&panel, Qt::Key_Tab);
    press(&panel, Qt::Key_Tab, Qt::ShiftModifier);
    // The event is kept in a variable so its accepted flag can be read after delivery.
    QKeyEvent unused(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
    QApplication::sendEvent(&panel, &unused);
    EXPECT_FALSE(unused.isAccepted());
    EXPECT_EQ(seen, (std::vector<KelPanelKey>{KelPanelKey::escape, KelPanelKey::down, KelPanelKey::tab,
                                              KelPanelKey::backtab, KelPanelKey::other}));
}

// A search field inside the panel keeps its typing; what it does not use reaches the panel.
TEST(KeyPanelWindowTests, ChildrenHaveTheFirstSay) {
    KeyPanelWindow panel;
    auto* field = new QLineEdit(&panel);
    field->setObjectName("search");
    std::vector<KelPanelKey> seen;
    panel.setKeyHandler([&](KelPanelKey key) {
        seen.push_back(key);
        return true;
    });
    panel.present();
    field->setFocus();
    // The line edit consumes the typed w, so the handler never sees it; Down, Tab and Escape are
    // expected to pass through the field to the panel.
    press(field, Qt::Key_W, Qt::NoModifier, "w");
    press(field, Qt::Key_Down);
    press(field, Qt::Key_Tab);
    press(field, Qt::Key_Escape);
    EXPECT_EQ(field->text(), "w");
    EXPECT_EQ(seen, (std::vector<KelPanelKey>{KelPanelKey::down, KelPanelKey::tab, KelPanelKey::escape}));
}

TEST(KeyPanelWindowTests, LosingActivationWhileShownGoesToTheHandler) {
    KeyPanelWindow panel;
    int deactivations = 0;
    panel.setDeactivationHandler([&] { ++deactivations; });
    // Sent before present, while the panel is hidden, so the handler must not run.
    deactivate(&panel); // hidden: nothing to report
    EXPECT_EQ(deactivations, 0);
    panel.present();
    deactivate(&panel);
    EXPECT_EQ(deactivations, 1);
}

TEST(KeyPanelWindowTests, AnotherWindowBecomingActiveDeactivatesThePanel) {
    KeyPanelWindow panel;
    int deactivations = 0;
    panel.setDeactivationHandler([&] { ++deactivations; });
    panel.resize(200, 100);
    panel.present();
    // The panel has to be the active window first, or activating the other window would take
    // nothing from it.
    ASSERT_TRUE(test::settleUntil([&] { return QApplication::activeWindow() == &panel; }));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(test::settleUntil([&] { return QApplication::activeWindow() == &other; }));
    EXPECT_EQ(deactivations, 1);
}

TEST(KeyPanelWindowTests, HidingTheActivePanelIsNotALossOfActivation) {
    KeyPanelWindow panel;
    int deactivations = 0;
    panel.setDeactivationHandler([&] { ++deactivations; });
    panel.present();
    ASSERT_TRUE(test::settleUntil([&] { return QApplication::activeWindow() == &panel; }));
    // Hiding the panel while it is active must not count as a loss of activation.
    panel.hide();
    test::settle();
    EXPECT_EQ(deactivations, 0);
}

} // namespace
} // namespace kel::qt
