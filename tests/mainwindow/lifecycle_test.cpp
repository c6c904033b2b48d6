// The life of the main window: the main loop, closing (asked, saved, stopped), the
// release of the program's objects only after the loop, and the program started with
// the real window and the sample project.
#include "windowrig.h"

#include "app/programmain.h"
#include "platform/helperlib/helperlibrary.h"
#include "comm/commchannel.h"
#include "core/sequencelists.h"
#include "mainwindow/scriptfilecommands.h"
#include "mainwindow/scripteditorpane.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Follows the main window from the start of its loop to the release of the engine's channels.
// Closing goes through the project question, the script question, saving the layout and stopping
// communication, and a cancelled question leaves all of it undone. Closing only requests the quit;
// the channel stays until MainLoop has returned and unloadMainWindow is called, since a script may
// still be running inside the loop. The fixture tests use a rig with a loopback peer, a memory
// store and prepared answers, while the last test runs ProgramMain with a real window.
class Lifecycle : public ::testing::Test {
protected:
    void startConnected()
    {
        rig.useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
        rig.engine->startCommunication(true);
        ASSERT_EQ(rig.engine->runFlags().commStopped, 0) << rig.engine->runFlags().lastCommErrorText.toStdString();
        rig.steps(3000, [&] { return peer.connected(); });
    }
    // One key written with the layout stands for the whole; the tests rely on it being absent from
    // a fresh store.
    bool layoutSaved() const { return rig.store.contains(QStringLiteral("Settings"), QStringLiteral("MainWidth")); }

    TcpPeer peer;
    WindowRig rig;
};

TEST_F(Lifecycle, ClosingWhileAScriptWaitsReleasesNothingTheScriptStillUses)
{
    startConnected();
    // Lives outside the script callback, which runs later, inside MainLoop.
    int stepsAfterClose = 0;
    bool channelAliveInScript = false;
    rig.scripting.run = [&] {
        // A waiting script command: steps until the script is asked to stop; the user
        // closes the window meanwhile.
        QTimer::singleShot(0, &rig.window, [&] { rig.window.close(); });
        // Plays a waiting script command. The limit of 5000 passes keeps the test from hanging if
        // the stop request never comes.
        for (int i = 0; i < 5000 && !rig.scripting.stopRequest; ++i)
            rig.engine->processIdleCycle(false, false);
        // The statement after the waiting command still reaches its channel.
        ClCommChannel* channel = rig.engine->access().getCommChannel(1);
        // Looked up after the close has been handled: the channel must still exist for a script
        // that has not returned yet.
        channelAliveInScript = channel != nullptr;
        if (channel)
            (void)channel->channelStatus();
        // Ten more passes after the stop request, as a script may take a while to finish its last
        // statements.
        for (; stepsAfterClose < 10; ++stepsAfterClose)
            rig.engine->processIdleCycle(false, false);
    };
    // Only sets a request; the script runs inside MainLoop below.
    rig.engine->requestScriptRun();
    rig.window.MainLoop();

    EXPECT_EQ(rig.scripting.runs, 1);
    EXPECT_TRUE(rig.engine->runFlags().quitRequested);
    EXPECT_TRUE(channelAliveInScript);
    EXPECT_EQ(rig.engine->runFlags().commStopped, 1);
    EXPECT_FALSE(rig.window.isVisible());
    // Released once the loop has returned.
    EXPECT_NE(rig.engine->access().getCommChannel(1), nullptr);
    // This call is what releases the channel: the same lookup gives a pointer before it and null
    // after it.
    rig.window.unloadMainWindow();
    EXPECT_EQ(rig.engine->access().getCommChannel(1), nullptr);
}

TEST_F(Lifecycle, ClosingAsksSavesTheLayoutAndStops)
{
    startConnected();
    ASSERT_FALSE(layoutSaved());
    // Project and script have unsaved changes: the script is asked about after the
    // project; No drops both.
    rig.window.EnableSave();
    rig.window.scriptPane().files().EnableScriptSave();
    // Used up in the order of the questions, the project's first and the script's second, so
    // messages[1] is the script's.
    rig.answers = {MessageAnswer::No, MessageAnswer::No};
    EXPECT_TRUE(rig.window.close());
    EXPECT_EQ(rig.projectPrompts(), 1);
    ASSERT_EQ(rig.messages.size(), 2);
    EXPECT_EQ(rig.messages[1].text, QStringLiteral("Save changes for this script ?"));
    EXPECT_EQ(rig.messages[1].buttons, MessageButtons::YesNoCancel);
    EXPECT_TRUE(rig.dialogs.calls.contains(QStringLiteral("stopLogging 1")));
    EXPECT_TRUE(rig.engine->runFlags().quitRequested);
    EXPECT_EQ(rig.engine->runFlags().commStopped, 1);
    EXPECT_TRUE(layoutSaved());
    EXPECT_TRUE(rig.store.contains(QStringLiteral("TextSetup"), QStringLiteral("ActualCommDisplayMode")));
    // The loop ends at once; nothing is asked a second time at the unload.
    rig.window.MainLoop();
    rig.window.unloadMainWindow();
    EXPECT_EQ(rig.projectPrompts(), 1);
}

TEST_F(Lifecycle, FileExitClosesLikeTheCloseBox)
{
    QAction* exitItem = nullptr;
    for (QAction* a : rig.child<QMenu>("mnuFile")->actions())
        if (a->text() == QStringLiteral("E&xit"))
            exitItem = a;
    ASSERT_NE(exitItem, nullptr);
    // With nothing unsaved there would be no question to count; the script is left unchanged, so
    // one answer is enough.
    rig.window.EnableSave();
    rig.answers = {MessageAnswer::No};
    exitItem->trigger();
    EXPECT_TRUE(rig.engine->runFlags().quitRequested);
    EXPECT_EQ(rig.projectPrompts(), 1);
    EXPECT_TRUE(layoutSaved());
    EXPECT_FALSE(rig.window.isVisible());
}

TEST_F(Lifecycle, CancellingTheProjectPromptKeepsEverything)
{
    startConnected();
    rig.window.EnableSave();
    // Cancel at the first question ends the whole close: no script question, no saved layout, and
    // communication goes on.
    rig.answers = {MessageAnswer::Cancel};
    EXPECT_FALSE(rig.window.close());
    EXPECT_EQ(rig.projectPrompts(), 1);
    EXPECT_TRUE(rig.dialogs.calls.isEmpty()); // no script prompt
    EXPECT_FALSE(rig.engine->runFlags().quitRequested);
    EXPECT_TRUE(rig.window.isVisible());
    EXPECT_EQ(rig.engine->runFlags().commStopped, 0);
    EXPECT_FALSE(layoutSaved());
    // A second close that is not cancelled goes through.
    rig.answers = {MessageAnswer::No};
    EXPECT_TRUE(rig.window.close());
    EXPECT_TRUE(rig.engine->runFlags().quitRequested);
}

TEST_F(Lifecycle, AnEndFromOutsideAsksAndSavesNothingButStops)
{
    startConnected();
    // The project is modified on purpose, so that the missing question below means something.
    rig.window.EnableSave();
    int polls = 0;
    // Polled by the loop: the first three calls give false and the fourth gives true, so the loop
    // makes some passes before it is ended.
    rig.window.setSystemCloseRequest([&] { return ++polls > 3; });
    rig.window.MainLoop();
    EXPECT_TRUE(rig.engine->runFlags().quitRequested);
    EXPECT_TRUE(rig.window.endedFromOutside());
    EXPECT_EQ(rig.projectPrompts(), 0);
    EXPECT_FALSE(layoutSaved());
    EXPECT_EQ(rig.engine->runFlags().commStopped, 1);
    EXPECT_TRUE(rig.dialogs.calls.contains(QStringLiteral("stopLogging 1")));
}

TEST_F(Lifecycle, AQuitRequestedBeforeTheLoopEndsWithoutQuestions)
{
    rig.engine->requestQuit(); // a command-line run that ended normally
    rig.window.MainLoop();
    EXPECT_FALSE(rig.window.mainLoopRunning());
    // Marked as modified after the loop, to show that the unload does not ask either.
    rig.window.EnableSave();
    rig.window.unloadMainWindow();
    EXPECT_EQ(rig.projectPrompts(), 0);
    EXPECT_FALSE(layoutSaved());
    EXPECT_FALSE(rig.window.isVisible());
}

TEST(ProgramWithWindow, OpensTheSampleProjectAndEndsCleanly)
{
    // Store and window are declared outside the inner block, so they outlive the program object
    // that uses them.
    MemorySettingsStore store;
    frmMain window;
    QList<MessageBoxRequest> messages;
    window.setMessageBoxAnswer([&](const MessageBoxRequest& r) {
        messages.append(r);
        return MessageAnswer::Ok;
    });
    int passes = 0;
    bool sawLoop = false;
    // Called on the loop's passes: it notes whether the loop was running and ends it at call 21,
    // as Main returns only after the loop.
    window.setSystemCloseRequest([&] {
        sawLoop = sawLoop || window.mainLoopRunning();
        return ++passes > 20;
    });
    {
        HelperLibrary library;
        ProgramMain program(store, library, &window);
        ASSERT_EQ(program.Main({QStringLiteral(TRAVINEL_SAMPLES_DIR "/demo.ptp")}), ProgramMain::kExitNormal);
        EXPECT_TRUE(messages.isEmpty()) << messages.value(0).text.toStdString();
        EXPECT_TRUE(sawLoop);
        EXPECT_TRUE(window.windowTitle().endsWith(QStringLiteral(" - Project: demo"))) << window.windowTitle().toStdString();
        ASSERT_NE(program.lists(), nullptr);
        EXPECT_EQ(program.lists()->sendSeqCount(), 3);
        EXPECT_EQ(program.lists()->receiveSeqCount(), 3);
        EXPECT_EQ(program.options().values.comm.CommChannelA, QStringLiteral("127.0.0.1:50505"));
        EXPECT_EQ(program.lists()->sendSequence(2).repeat, 1);
        // Receive Sequence 2 answers with Send Sequence 1.
        EXPECT_EQ(program.lists()->answerIndexOf(2), 1);
        EXPECT_EQ(program.engine()->access().getCommChannel(1), nullptr) << "released at the end";
    }
    // The program is gone by now, and the window must not keep a pointer to what it released.
    EXPECT_FALSE((window.run() != nullptr));
}

} // namespace
