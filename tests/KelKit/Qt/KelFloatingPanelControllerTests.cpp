/*
 * Tests of the floating panel controller, driven through toggle, show and hide with content
 * factories that build named widgets, so each test can find its content with findChild. Every
 * controller made by the fixture reports dismissals by bumping one counter, and the tests check
 * that each way of hiding (a second toggle, Escape, loss of activation, an explicit hide) counts
 * exactly once, and that showing again counts nothing. Key and deactivation events are delivered
 * synchronously with sendEvent, and test::settle then drains posted events and deferred deletes
 * before the checks. Other tests check placement on screen, and handlers that replace the content
 * or destroy the controller.
 */
#include "KelKit/Qt/KelFloatingPanelController.h"
#include "KelKit/Qt/KelKitQtTestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>
#include <memory>

namespace kel::qt {
namespace {

using Factory = KelFloatingPanelController::ContentFactory;

// The factory is returned rather than a widget, so the controller decides when the content is
// built; each call makes a fresh QLabel whose object name equals its text, which is how findChild
// finds it later. The captured pointer is read when the factory runs, and the tests pass string
// literals.
Factory label(const char* name) {
    return [name] {
        auto* widget = new QLabel(QString::fromLatin1(name));
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
}

// The event lives on the stack and sendEvent delivers it before returning, so the target's
// handlers have run by the time the caller's next line executes.
void pressEscape(QWidget* target) {
    QKeyEvent event(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Delivers the event a window gets on losing activation without any other window becoming active,
// so only the panel's own handling is tested.
void deactivate(QWidget* target) {
    QEvent event(QEvent::WindowDeactivate);
    QApplication::sendEvent(target, &event);
}

class KelFloatingPanelControllerTests : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so the count starts at 0 every time; tests that
    // make two controllers share it.
    int dismissals = 0;
    // The second argument chooses whether losing activation dismisses the panel. The callback
    // captures this, so the controller must not outlive the fixture; the returned unique_ptr ends
    // with the test body.
    std::unique_ptr<KelFloatingPanelController> make(QSize size, bool dismissOnResignKey) {
        return std::make_unique<KelFloatingPanelController>(size, dismissOnResignKey,
                                                            [this] { ++dismissals; });
    }
};

TEST_F(KelFloatingPanelControllerTests, ToggleTwiceShowsThenHidesAndDismissesOnce) {
    auto controller = make({680, 260}, true);
    EXPECT_FALSE(controller->isVisible());
    controller->toggle(true, std::nullopt, label("bar"));
    EXPECT_TRUE(controller->isVisible());
    ASSERT_NE(controller->panel(), nullptr);
    EXPECT_NE(controller->panel()->findChild<QLabel*>("bar"), nullptr);
    EXPECT_EQ(dismissals, 0);
    // With the panel visible, a second toggle hides it instead of rebuilding the content; the
    // checks come after settle, so any posted work has run first.
    controller->toggle(true, std::nullopt, label("bar"));
    test::settle();
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(dismissals, 1);
}

TEST_F(KelFloatingPanelControllerTests, EscapeHidesAndDismisses) {
    auto controller = make({300, 200}, false);
    controller->show(true, std::nullopt, label("content"));
    // Escape goes to the label inside the panel rather than to the panel, so the key has to reach
    // the controller from the content.
    pressEscape(controller->panel()->findChild<QLabel*>("content"));
    test::settle();
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(dismissals, 1);
}

// The two controllers differ only in dismissOnResignKey; they share the counter, so the 1 at the
// end belongs to `leaving`.
TEST_F(KelFloatingPanelControllerTests, LosingActivationDismissesOnlyWhenAsked) {
    auto staying = make({300, 200}, false);
    staying->show(true, std::nullopt, label("a"));
    deactivate(staying->panel());
    EXPECT_TRUE(staying->isVisible());
    EXPECT_EQ(dismissals, 0);

    auto leaving = make({300, 200}, true);
    leaving->show(true, std::nullopt, label("b"));
    deactivate(leaving->panel());
    EXPECT_FALSE(leaving->isVisible());
    EXPECT_EQ(dismissals, 1);
}

// Hiding an active panel deactivates it: that is the same hide, not a second dismissal.
TEST_F(KelFloatingPanelControllerTests, EveryHideDismissesExactlyOnce) {
    auto controller = make({300, 200}, true);
    controller->hide(); // never shown: nothing created, nothing dismissed
    EXPECT_EQ(controller->panel(), nullptr);
    EXPECT_EQ(dismissals, 0);

    controller->show(true, std::nullopt, label("a"));
    // The panel must really be the active window before hide, or hiding would deactivate nothing
    // and the case named above would go untested.
    ASSERT_TRUE(test::settleUntil([&] { return QApplication::activeWindow() == controller->panel(); }));
    controller->hide();
    test::settle();
    EXPECT_EQ(dismissals, 1);
    // The panel is hidden by now: another hide, a deactivation and an Escape must add nothing, and
    // panel() still returns the hidden widget for them to be sent to.
    controller->hide();
    deactivate(controller->panel());
    pressEscape(controller->panel());
    test::settle();
    EXPECT_EQ(dismissals, 1);
}

TEST_F(KelFloatingPanelControllerTests, ShowingAgainReplacesTheContentWithoutDismissing) {
    auto controller = make({300, 200}, true);
    controller->show(true, std::nullopt, label("first"));
    // A QPointer turns null when its object is deleted, so the later check tells replaced content
    // that was destroyed from content that was only hidden.
    QPointer<QLabel> first = controller->panel()->findChild<QLabel*>("first");
    controller->show(true, std::nullopt, label("second"));
    test::settle();
    EXPECT_TRUE(controller->isVisible());
    EXPECT_EQ(dismissals, 0);
    EXPECT_TRUE(first.isNull());
    EXPECT_NE(controller->panel()->findChild<QLabel*>("second"), nullptr);
    // The replacement keeps the size passed to make.
    EXPECT_EQ(controller->panel()->size(), QSize(300, 200));
}

// A button in the content may show new content from its own click: the old content outlives the
// click and goes once the event loop is back.
TEST_F(KelFloatingPanelControllerTests, ContentMayReplaceItselfFromItsOwnHandler) {
    auto controller = make({300, 200}, true);
    // The button's handler captures this raw pointer, not the unique_ptr, so the lambda needs
    // nothing from the test's scope beyond the controller.
    KelFloatingPanelController* c = controller.get();
    controller->show(true, std::nullopt, [c] {
        auto* button = new QPushButton("next");
        button->setObjectName("next");
        // The button is the connection's context object, so the connection ends when the button is
        // deleted.
        QObject::connect(button, &QPushButton::clicked, button,
                         [c] { c->show(false, std::nullopt, label("page2")); });
        return button;
    });
    QPointer<QPushButton> button = controller->panel()->findChild<QPushButton*>("next");
    ASSERT_FALSE(button.isNull());
    // click runs show from inside the button's own clicked handler; the test expects the button to
    // survive that call and be gone only once settle has run the deferred deletes.
    button->click();
    test::settle();
    EXPECT_TRUE(button.isNull());
    EXPECT_NE(controller->panel()->findChild<QLabel*>("page2"), nullptr);
}

TEST_F(KelFloatingPanelControllerTests, CentredOnTheScreenUnderThePointer) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // Worked example with an available area of 0, 0, 1920, 1080: x = (1920 - 680) / 2 = 620, and y
    // = 540 - 130 - 40 = 370, where 130 is half the 260 height.
    const QRect visible = screen->availableGeometry();
    QCursor::setPos(visible.center());
    auto controller = make({680, 260}, false);
    controller->show(true, std::nullopt, label("bar"));
    // Centred across; 40 above the middle.
    EXPECT_EQ(controller->panel()->pos(), QPoint(visible.x() + (visible.width() - 680) / 2,
                                                 visible.y() + visible.height() / 2 - 130 - 40));
}

TEST_F(KelFloatingPanelControllerTests, AnchoredPanelSharesTheAnchorsBottomLeftCorner) {
    auto controller = make({300, 120}, false);
    // The anchor spans x 100 to 140 and y 200 to 230; a 120-tall panel at (100, 110) ends at 110 +
    // 120 = 230, so its bottom-left corner is the anchor's.
    controller->show(true, platform::Rect{100, 200, 40, 30}, label("popover"));
    EXPECT_EQ(controller->panel()->pos(), QPoint(100, 110));
    // Without centring or an anchor the panel stays where it was.
    controller->hide();
    controller->show(false, std::nullopt, label("again"));
    EXPECT_EQ(controller->panel()->pos(), QPoint(100, 110));
}

TEST_F(KelFloatingPanelControllerTests, DismissHandlerMayDestroyTheController) {
    auto controller = make({300, 200}, true);
    // setOnDismiss replaces the callback given by make, so dismissals stays untouched here; the
    // handler resets the unique_ptr from within the controller's own dismiss path, and the test
    // expects that to finish with the pointer null.
    controller->setOnDismiss([&] { controller.reset(); });
    controller->show(true, std::nullopt, label("a"));
    pressEscape(controller->panel());
    test::settle();
    EXPECT_EQ(controller, nullptr);
}

} // namespace
} // namespace kel::qt
