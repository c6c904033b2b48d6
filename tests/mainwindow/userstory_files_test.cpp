// A user's way through the project files in the main window, against a loopback TCP
// peer: a Send Sequence added, saved with Save As in the program's file dialog, a new
// project, the project reopened from the recent list and its sequence sent; closing a
// changed project; a project dropped while communication runs.
#include "whenmodal.h"
#include "windowrig.h"

#include "controls/common/seqlistcontrol.h"
#include "controls/common/seqlistview.h"
#include "core/representation.h"
#include "settings/projectfile.h"

#include <QAction>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Fixture for a user working with project files. The members are built in the order dir, folder,
// peer, rig and destroyed in reverse, so the window and its engine go first, while the peer they
// talk to and the project folder still exist. Each test gets a fresh temporary folder, peer and
// window.
class UserStory : public ::testing::Test {
protected:
    UserStory()
    {
        // The trailing slash lets the tests append a file name directly, and the recent list is
        // expected to show the same prefix.
        folder = dir.path() + QLatin1Char('/');
        rig.options.values.paths.projectDirectory = folder;
        rig.useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
    }

    QAction* item(const char* name) const { return rig.child<QAction>(name); }
    // Types a name into the program's Save Project dialog and presses Enter.
    void saveAsTyping(const QString& name)
    {
        // Without the test double the window falls back to the program's own file dialog, which
        // whenModal can then find as a QFileDialog.
        rig.window.setCommonDialog(nullptr);
        QString title;
        // The watch has to be armed before the menu item is triggered, because trigger() returns
        // only after the modal dialog has closed. The action runs inside that call, so its
        // references to title and name are still valid.
        whenModal<QFileDialog>([&](QFileDialog& dialog) {
            title = dialog.windowTitle();
            auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(name);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        item("mnuFileSaveAs")->trigger();
        // Later steps expect the queued answers again, so the double goes back in place.
        rig.window.setCommonDialog(&rig.commonDialog);
        // The title stays empty when the action did not run, so this check also fails if no dialog
        // came up.
        EXPECT_EQ(title, QStringLiteral("Save Project"));
    }
    // The Send button in the row of the Send Sequence list.
    void clickSendButton(int row)
    {
        auto* list = rig.child<SeqListControl>("SendSeqList1");
        // A scroll area receives its mouse events on the viewport, so the click is sent there and
        // not to the list control.
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, Qt::NoModifier, list->stateControlRect(row).center());
    }
    void startCommunication()
    {
        rig.press(Qt::Key_F5);
        // Both ends must be up: the engine can report running before the peer has seen the
        // connection. The wait ends early once both hold, or after 3000 ms.
        rig.steps(3000, [&] { return rig.engine->commRunning() && peer.connected(); });
        ASSERT_TRUE(rig.engine->commRunning()) << rig.engine->runFlags().lastCommErrorText.toStdString();
    }

    QTemporaryDir dir;
    QString folder;
    TcpPeer peer;
    WindowRig rig;
};

TEST_F(UserStory, SaveAsNewReopenFromTheRecentListAndSend)
{
    // The seven bytes 48 65 6C 6C 6F 0D 0A are "Hello" with CR and LF, which is what the peer must
    // receive at the end.
    rig.addSendSequence(QStringLiteral("Greeting"), QStringLiteral("48 65 6C 6C 6F 0D 0A"));
    saveAsTyping(QStringLiteral("Story"));
    const QString file = folder + QStringLiteral("Story.ptp");
    ASSERT_TRUE(QFile::exists(file)) << "the dialog added the suffix";
    EXPECT_FALSE(rig.window.projectModified());

    item("mnuFileNew")->trigger();
    EXPECT_EQ(rig.lists.sendSeqCount(), 0);
    // The rig records each message box, so an empty list proves that no save question came up.
    EXPECT_TRUE(rig.messages.isEmpty()) << "nothing changed, nothing asked";

    QAction* recent = item("mnuRecentProject0");
    ASSERT_TRUE(recent->isVisible());
    // The menu shows the full path without the .ptp suffix.
    EXPECT_EQ(recent->text(), folder + QStringLiteral("Story"));
    recent->trigger();
    ASSERT_EQ(rig.lists.sendSeqCount(), 1);
    EXPECT_EQ(rig.lists.sendSequence(0).name, QStringLiteral("Greeting"));
    // The channel must point at the peer after reopening, or the sequence sent below would not
    // arrive there.
    EXPECT_EQ(rig.options.values.comm.CommChannelA, QStringLiteral("127.0.0.1:%1").arg(peer.port()));

    startCommunication();
    clickSendButton(0);
    rig.steps(3000, [&] { return peer.received.size() >= 7; });
    EXPECT_EQ(peer.received, QByteArray("Hello\r\n"));
    EXPECT_TRUE(rig.messages.isEmpty()) << rig.messages.value(0).text.toStdString();
}

TEST_F(UserStory, ClosingAChangedProjectAsksYesSavesNoDiscardsCancelStays)
{
    rig.addSendSequence(QStringLiteral("First"), QStringLiteral("31"));
    rig.commonDialog.choose(folder + QStringLiteral("Close.ptp"));
    item("mnuFileSaveAs")->trigger();
    startCommunication();
    // Added after the save, so the project counts as changed when the window is closed.
    rig.addSendSequence(QStringLiteral("Second"), QStringLiteral("32"));

    // Cancel: the program stays open and communication goes on.
    rig.answers = {MessageAnswer::Cancel};
    EXPECT_FALSE(rig.window.close());
    EXPECT_TRUE(rig.window.isVisible());
    EXPECT_TRUE(rig.engine->commRunning());

    // Yes: the named project is saved, then the program ends.
    rig.answers = {MessageAnswer::Yes};
    EXPECT_TRUE(rig.window.close());
    EXPECT_TRUE(rig.engine->runFlags().quitRequested);
    EXPECT_FALSE(rig.engine->commRunning());
    ProjectReadRequest request;
    request.sendCapacity = request.receiveCapacity = 10;
    ProjectFileContent content;
    ASSERT_EQ(readProjectFileContent(folder + QStringLiteral("Close.ptp"), request, content).status,
              ProjectReadStatus::Ok);
    // Two sequences in the file show that Yes saved again: Save As had written just the first.
    EXPECT_EQ(content.sendSequences.size(), 2);
    // One question for Cancel and one for Yes; neither Save As nor starting communication asked.
    EXPECT_EQ(rig.projectPrompts(), 2);
}

TEST_F(UserStory, ClosingWithNoDiscardsTheChanges)
{
    rig.addSendSequence(QStringLiteral("First"), QStringLiteral("31"));
    rig.commonDialog.choose(folder + QStringLiteral("Discard.ptp"));
    item("mnuFileSaveAs")->trigger();
    // The file's bytes are taken before the second sequence is added, so any later write that
    // stores it shows up in the comparison at the end.
    const QByteArray saved = [&] {
        QFile f(folder + QStringLiteral("Discard.ptp"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    rig.addSendSequence(QStringLiteral("Second"), QStringLiteral("32"));
    rig.answers = {MessageAnswer::No};
    EXPECT_TRUE(rig.window.close());
    EXPECT_TRUE(rig.engine->runFlags().quitRequested);
    QFile f(folder + QStringLiteral("Discard.ptp"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), saved);
}

TEST_F(UserStory, AProjectDroppedWhileCommunicationRuns)
{
    // The two projects send different bytes, 4F ("O") here and 43 ("C") in the current one, so the
    // last byte at the peer tells which project was sent.
    rig.addSendSequence(QStringLiteral("Other"), QStringLiteral("4F"));
    rig.commonDialog.choose(folder + QStringLiteral("Other.ptp"));
    item("mnuFileSaveAs")->trigger();
    item("mnuFileNew")->trigger();
    // Left unsaved on purpose, so that the drop raises the save question.
    rig.addSendSequence(QStringLiteral("Current"), QStringLiteral("43"));
    startCommunication();

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder + QStringLiteral("Other.ptp"))});
    // Onto the rows of the Receive Sequence list.
    QWidget* rows = rig.child<SeqListControl>("ReceiveSeqList1")->view()->viewport();
    const QPoint at = rows->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_TRUE(rig.engine->commRunning()) << "nothing happens inside the drop";
    // The answer can still be set here because the project is opened later from the event loop,
    // which runs in the wait below. No discards "Current".
    rig.answers = {MessageAnswer::No};
    QTest::qWait(50);
    EXPECT_EQ(rig.projectPrompts(), 1);
    EXPECT_FALSE(rig.engine->commRunning()) << "stopped before the project came in";
    ASSERT_EQ(rig.lists.sendSeqCount(), 1);
    EXPECT_EQ(rig.lists.sendSequence(0).name, QStringLiteral("Other"));
    EXPECT_EQ(rig.options.values.paths.projectName, QStringLiteral("Other"));

    // It runs again with the dropped project.
    startCommunication();
    clickSendButton(0);
    rig.steps(3000, [&] { return peer.received.endsWith("O"); });
    EXPECT_TRUE(peer.received.endsWith("O"));
}

} // namespace
