// Parts of the host that work without a window: the answers of script dialogs and
// the pacing of main-loop steps.
#include "scripting/scriptdialogs.h"
#include "scripting/scriptsteppacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// The low bits choose the button set, the steps of 256 choose the default button, and the result
// is that button's VBScript number. For example, 2 | 512 is the third of Abort, Retry, Ignore and
// gives 5. 4 | 768 asks for a fourth button where there are two and falls back to the first, 6.
TEST(HeadlessScriptDialogs, DefaultButtonOfEverySet)
{
    struct Case {
        int flags;
        int result;
    };
    const Case cases[] = {{0, 1},     {1, 1},         {1 | 256, 2},   {2 | 512, 5}, {3 | 256, 7},
                          {3 | 512, 2}, {4 | 256, 7}, {5 | 256, 2},   {4 | 768, 6}, {16 | 4, 6}, {64 | 1 | 256, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(msgBoxDefaultResult(c.flags), c.result) << c.flags;
}

TEST(HeadlessScriptDialogs, InputBoxTakesItsDefaultText)
{
    HeadlessScriptDialogs dialogs([] { return QStringLiteral("Travinel Studio"); }, false);
    QString answer;
    EXPECT_TRUE(dialogs.inputBox(QStringLiteral("Port?"), QString(), QStringLiteral("COM3"), answer));
    EXPECT_EQ(answer, QStringLiteral("COM3"));
    EXPECT_EQ(dialogs.messageBox(QStringLiteral("Go on?"), 4, QString()), 6);
}

TEST(ScriptStepPacer, OneStepPerInterval)
{
    ScriptStepPacer pacer(std::chrono::milliseconds(5));
    EXPECT_FALSE(pacer.takeDueStep());
    pacer.start();
    EXPECT_TRUE(pacer.takeDueStep()); // at once
    EXPECT_FALSE(pacer.takeDueStep());
    const auto start = std::chrono::steady_clock::now();
    while (!pacer.takeDueStep())
        std::this_thread::yield();
    // The clock is read after the first step was taken, so the measured wait can be shorter than
    // the 5 ms interval; hence the lower bound of 3.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3));
    pacer.stop();
    std::this_thread::sleep_for(std::chrono::milliseconds(12));
    // Reporting a step as done after stop() must not make another one due, even with more than two
    // intervals gone.
    pacer.stepDone();
    EXPECT_FALSE(pacer.takeDueStep());
}

} // namespace
