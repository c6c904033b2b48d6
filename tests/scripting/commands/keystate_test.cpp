// TN.GetKeyState from the program's own key events.
#include "scripting/commands/scriptkeystate.h"

#include "core/keycodes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace {

TEST(KeyState, KeysOfTheProgramsWindowAreDownUntilReleased)
{
    // Created before the presses, because it learns the state of a key from the events that arrive
    // while it exists.
    ApplicationKeyState keys;
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // A negative value means down and 0 means up, so the checks test the sign and not an exact
    // number.
    EXPECT_EQ(keys.keyState('A'), 0);
    QTest::keyPress(&window, Qt::Key_A);
    QTest::keyPress(&window, Qt::Key_F5);
    QTest::keyPress(&window, Qt::Key_CapsLock);
    EXPECT_LT(keys.keyState('A'), 0);
    // Function keys have consecutive codes, so F1 + 4 is F5.
    EXPECT_LT(keys.keyState(vk::F1 + 4), 0);
    EXPECT_EQ(keys.keyState('B'), 0);
    // A toggle key: down, but its toggle state is not known (lowest bit 0).
    EXPECT_LT(keys.keyState(vk::Capital), 0);
    EXPECT_EQ(keys.keyState(vk::Capital) & 1, 0);

    QTest::keyRelease(&window, Qt::Key_A);
    QTest::keyRelease(&window, Qt::Key_CapsLock);
    EXPECT_EQ(keys.keyState('A'), 0);
    EXPECT_EQ(keys.keyState(vk::Capital), 0);
    // F5 is deliberately left pressed: the step below needs a held key to clear.
    EXPECT_LT(keys.keyState(vk::F1 + 4), 0);

    // Keys held while the program loses the focus count as released.
    QApplicationStateChangeEvent inactive(Qt::ApplicationInactive);
    // Sent straight to the application object, so the test does not depend on a window manager
    // taking the focus away.
    QCoreApplication::sendEvent(qApp, &inactive);
    EXPECT_EQ(keys.keyState(vk::F1 + 4), 0);
}

TEST(KeyState, AutoRepeatDoesNotReleaseAKey)
{
    ApplicationKeyState keys;
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::keyPress(&window, Qt::Key_X);
    // The last argument marks the release as auto-repeat. Such a release must leave the key down
    // until the real one follows.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(&window, &repeatRelease);
    EXPECT_LT(keys.keyState('X'), 0);
    QTest::keyRelease(&window, Qt::Key_X);
    EXPECT_EQ(keys.keyState('X'), 0);
}

TEST(KeyState, NothingIsDownWithoutTheApplicationsEvents)
{
    NoKeyState keys;
    EXPECT_EQ(keys.keyState(vk::Shift), 0);
    EXPECT_EQ(keys.keyState('A'), 0);
}

} // namespace
