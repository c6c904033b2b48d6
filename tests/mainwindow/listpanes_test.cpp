// The sequence list panes of the real window on the sample project, against a loopback
// TCP peer: sending from the lists, periodic rows, the Active box, reordering by
// dragging, the clipboard across representations, delete and cut with their
// question, the documentation subject, the edit command and refills while minimised.
#include "windowrig.h"

#include "comm/commchannel.h"
#include "controls/common/seqlistview.h"
#include "controls/receivelist/receiveseqlist.h"
#include "controls/sendlist/sendseqlist.h"
#include "core/desktopservices.h"
#include "core/timing.h"
#include "mainwindow/documentationpane.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Sample project: Send 0 "Hello" (Hello CR LF), 1 "Status request" (STATUS? CR LF),
// 2 "Ping every second" (periodic); Receive 2 "Hello answers Status" answers "Hello"
// with Send Sequence 1.
class ListPanes : public ::testing::Test {
protected:
    // The order matters: the project is opened before the channel is set, because the sample file
    // brings its own channel address, which would replace the peer's.
    void SetUp() override
    {
        setDesktopServices(nullptr);
        // The clipboard is shared between tests, so text copied by an earlier one is removed.
        headlessDesktopServices().clearClipboard();
        ASSERT_TRUE(peer.server.isListening());
        ASSERT_TRUE(rig.lifecycle->openProject(QStringLiteral(TRAVINEL_SAMPLES_DIR "/demo.ptp"), false, false));
        rig.useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
        send = rig.child<SendSeqList>("SendSeqList1");
        receive = rig.child<ReceiveSeqList>("ReceiveSeqList1");
        ASSERT_TRUE(send && receive);
        // Events sent by QTest do not reach the application's button state.
        for (SeqListControl* list : {static_cast<SeqListControl*>(send), static_cast<SeqListControl*>(receive)})
            list->setButtonProbe([this] { return held; });
        // Tests count messages from zero, so whatever came up while opening the project is
        // dropped.
        rig.messages.clear();
    }
    // Runs even after a failed ASSERT. If that left a drag half done, the button is released here,
    // while the lists still exist.
    void TearDown() override
    {
        if (held != Qt::NoButton)
            QTest::mouseRelease(send->view()->viewport(), Qt::LeftButton);
    }

    // Goes through the F5 key like a user and therefore expects communication to be stopped. It
    // waits for both ends: the peer has accepted and the channel can transmit.
    void startCommunication()
    {
        rig.press(Qt::Key_F5);
        rig.steps(5000, [&] {
            ClCommChannel* c = rig.engine->access().getCommChannel(1);
            return peer.connected() && c && c->readyForTransmission();
        });
        ASSERT_EQ(rig.engine->runFlags().commStopped, 0) << rig.engine->runFlags().lastCommErrorText.toStdString();
    }
    // Counts in everything received since the test began, so a second arrival of the same bytes
    // has to be asked for with count 2.
    bool waitFor(const QByteArray& bytes, int count = 1, int ms = 5000)
    {
        return rig.steps(ms, [&] { return peer.received.count(bytes) >= count; });
    }
    static QPoint cell(SeqListControl* list, int row, int column) { return list->cellRect(row, column).center(); }
    // Hits the control in the row's state column: the send button in the Send list, the Active box
    // in the Receive list.
    void clickButton(SeqListControl* list, int row)
    {
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, Qt::NoModifier, list->stateControlRect(row).center());
    }
    // Right click on a row and choose the popup entry.
    void popup(SeqListControl* list, int row, const QString& entry)
    {
        // Installed before the click, because the click opens the menu. The runner triggers the
        // named entry only when it is enabled; a disabled one changes nothing, and the test's
        // later checks fail.
        list->setPopupRunner([entry](QMenu& menu, const QPoint&) {
            for (QAction* a : menu.actions())
                if (a->objectName() == entry && a->isEnabled())
                    a->trigger();
        });
        QTest::mouseClick(list->view()->viewport(), Qt::RightButton, Qt::NoModifier,
                          cell(list, row, SeqListModel::ColName));
    }
    void press(SeqListControl* list, const QPoint& pos)
    {
        // Set before the event is sent, since the list may ask the probe for the button state
        // while it handles the press.
        held = Qt::LeftButton;
        QTest::mousePress(list->view()->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    }
    void moveTo(SeqListControl* list, const QPoint& pos) { QTest::mouseMove(list->view()->viewport(), pos); }
    void release(SeqListControl* list, const QPoint& pos)
    {
        // Cleared first for the same reason: during the release event the probe must already
        // report no button.
        held = Qt::NoButton;
        QTest::mouseRelease(list->view()->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    }
    // Left press on row from of the Send list and moves down to row to; no release.
    void dragSend(int from, int to)
    {
        const QPoint start = cell(send, from, SeqListModel::ColName);
        press(send, start);
        // The first move stays 12 px below the press to get the drag going; after that there is
        // one move per row. From 0 to 2 the offsets are 12 px, one row height and two row heights.
        for (int r = from; r <= to; ++r)
            moveTo(send, start + QPoint(0, (r - from) * SeqListControl::kRowHeightPx + (r == from ? 12 : 0)));
    }
    // The names as the project data has them; compared with shownNames, they tell whether the
    // control has followed a change.
    QStringList sendNames() const
    {
        QStringList out;
        for (const SendSequenceRecord& r : rig.lists.sendSequences())
            out << r.name;
        return out;
    }
    // rowCount leaves out the add-new row, so the result lines up with the names in the data.
    QStringList shownNames(SeqListControl* list) const
    {
        QStringList out;
        for (int i = 0; i < list->rowCount(); ++i)
            out << list->row(i).name;
        return out;
    }
    bool saveEnabled() const { return rig.child<QAction>("Save")->isEnabled(); }

    // Declared before the rig, so the window and its connection are destroyed first.
    LoopbackPeer peer;
    WindowRig rig;
    // Found among the window's children and owned there; valid as long as the rig lives.
    SendSeqList* send = nullptr;
    ReceiveSeqList* receive = nullptr;
    // The button state the lists see through their probe; press and release keep it in step with
    // the events.
    Qt::MouseButtons held = Qt::NoButton;
};

TEST_F(ListPanes, TheListsShowTheProjectAndHelloIsSentByItsButton)
{
    EXPECT_EQ(shownNames(send), sendNames());
    EXPECT_EQ(send->row(0).sequence, "H e l l o <CR> <LF>");
    EXPECT_EQ(send->buttonCaption(2), ">..>");
    // The third column of a Receive row shows the name of the Send Sequence it answers with, here
    // index 1.
    EXPECT_EQ(receive->row(2).third, "Status request");
    EXPECT_TRUE(receive->activeChecked(2));
    // The button starts communication when it is stopped.
    clickButton(send, 0);
    ASSERT_TRUE(waitFor("Hello\r\n"));
    // Compares the whole stream and not just a part of it, so an extra or repeated send would fail
    // here.
    EXPECT_EQ(peer.received, QByteArray("Hello\r\n"));
    EXPECT_EQ(rig.engine->runFlags().commStopped, 0);
    EXPECT_FALSE(send->buttonPressed(0));
}

TEST_F(ListPanes, APeriodicRowRepeatsUntilF6AndItsButtonIsReleased)
{
    // Shortened in the record before communication starts: at 100 ms, four sends fit easily into
    // the 3000 ms allowed below.
    rig.lists.sendSequence(2).repeatIntervalMs = 100;
    startCommunication();
    clickButton(send, 2);
    EXPECT_TRUE(send->buttonPressed(2));
    ASSERT_TRUE(waitFor("PING\r\n", 4, 3000));
    EXPECT_NE(rig.lists.sendSequence(2).periodicActive, 0);
    rig.press(Qt::Key_F6);
    // F6 is only stored while communication runs, so the stop comes with one of the next steps.
    rig.steps(200, [&] { return rig.engine->runFlags().commStopped != 0; });
    ASSERT_NE(rig.engine->runFlags().commStopped, 0);
    EXPECT_FALSE(send->buttonPressed(2));
    EXPECT_EQ(send->row(2).third, "R");
    EXPECT_EQ(rig.lists.sendSequence(2).periodicActive, 0);
    // Taken after the stop; the 400 ms that follow would hold about four more sends if the
    // repetition were still alive.
    const qsizetype sent = peer.received.count("PING\r\n");
    rig.steps(400);
    EXPECT_EQ(peer.received.count("PING\r\n"), sent);
}

TEST_F(ListPanes, UntickingAReceiveSequenceStopsItsAnswersAndMarksTheProject)
{
    startCommunication();
    // The peer's "Hello" matches Receive Sequence 2, whose answer is the status request.
    peer.send("Hello");
    ASSERT_TRUE(waitFor("STATUS?\r\n"));
    EXPECT_FALSE(rig.window.projectModified());
    clickButton(receive, 2);
    EXPECT_EQ(rig.lists.receiveSequence(2).active, 0);
    EXPECT_TRUE(rig.window.projectModified());
    EXPECT_EQ(receive->toolTipOf(2, 0), "2:   Inactive, will be ignored");
    peer.send("Hello");
    // A missing answer cannot be waited for, so the test lets a fixed 500 ms pass and then expects
    // the count to be still 1.
    rig.steps(500);
    EXPECT_EQ(peer.received.count("STATUS?\r\n"), 1);
    // Ticked again, it answers again.
    clickButton(receive, 2);
    peer.send("Hello");
    // Two in total: the answer from before the box was unticked and the new one.
    EXPECT_TRUE(waitFor("STATUS?\r\n", 2));
}

TEST_F(ListPanes, AnUnlockedDragReordersTheListsAndEnablesSave)
{
    EXPECT_FALSE(saveEnabled());
    // The same drag is made twice, first with the list locked, when it must change nothing, then
    // after a click on the lock icon.
    dragSend(0, 2);
    release(send, cell(send, 2, SeqListModel::ColName));
    EXPECT_EQ(sendNames(), QStringList({"Hello", "Status request", "Ping every second"})) << "locked";

    QTest::mouseClick(send->lockIcon(0), Qt::LeftButton);
    dragSend(0, 2);
    release(send, cell(send, 2, SeqListModel::ColName));
    // Row 0 lands at index 2 and the two rows it passed move up by one.
    EXPECT_EQ(sendNames(), QStringList({"Status request", "Ping every second", "Hello"}));
    EXPECT_EQ(shownNames(send), sendNames());
    EXPECT_TRUE(saveEnabled());
    // The answer moved with its Send Sequence.
    EXPECT_EQ(rig.lists.answerIndexOf(2), 0);
    EXPECT_EQ(receive->row(2).third, "Status request");
    // The selection follows the moved row to its new index, and so does the documentation title.
    EXPECT_EQ(send->selectedRow(), 2);
    EXPECT_EQ(rig.docPane().title(), "About Send Sequence Index 2 : Hello");
}

TEST_F(ListPanes, EscDuringADragKeepsTheOrderAndTheFullNames)
{
    const QString longName = QStringLiteral("Hello, with a name far too long to be shown whole in its column");
    rig.lists.sendSequence(0).name = longName;
    // The name was changed directly in the record, so the list has to be refilled before its
    // shortened caption can be checked.
    rig.window.projectHost().RefreshSendSeqList1();
    ASSERT_TRUE(send->nameCaption(0).endsWith("..."));
    QTest::mouseClick(send->lockIcon(0), Qt::LeftButton);
    dragSend(0, 2);
    ASSERT_TRUE(send->rowDragging());
    // During the drag the control already shows the new order. The row must carry the full name
    // and not the shortened caption, or the name would be lost when the rows are put back.
    ASSERT_EQ(send->row(2).name, longName);
    QTest::keyClick(send->view(), Qt::Key_Escape);
    EXPECT_FALSE(send->rowDragging());
    // The button comes up after Esc has ended the drag; this late release must not reorder
    // anything.
    release(send, cell(send, 0, SeqListModel::ColName));
    EXPECT_EQ(sendNames(), QStringList({longName, "Status request", "Ping every second"}));
    EXPECT_EQ(shownNames(send), sendNames());
    EXPECT_FALSE(saveEnabled());
}

TEST_F(ListPanes, CopyInHexAndPasteInAsciiGivesTheSameRecord)
{
    // This reference is used only until the paste, which inserts a record into the same list.
    SendSequenceRecord& hello = rig.lists.sendSequence(0);
    hello.documentation = QStringLiteral("{\\rtf1 Greets the peer.}");
    hello.checksumSpec = QStringLiteral("XOR 0 L");
    // Mode 1 is Hex, so the seven bytes of Hello CR LF are copied as 48 65 6C 6C 6F 0D 0A. Mode 0
    // below is ASCII.
    rig.window.setSequencesDisplayMode(1);
    popup(send, 0, "mnuPopUpCopy");
    EXPECT_EQ(getClipboardText(), "48 65 6C 6C 6F 0D 0A");
    // What was copied (the pane may later write the shown text back in its own form).
    const QString documentation = hello.documentation;
    rig.window.setSequencesDisplayMode(0);
    popup(send, 0, "mnuPopUpPasteAfter");
    ASSERT_EQ(rig.lists.sendSeqCount(), 4);
    // Read as ASCII, the clipboard text would give twenty characters. The test expects the seven
    // copied bytes, together with the name, documentation and checksum that the text does not
    // contain.
    const SendSequenceRecord& pasted = rig.lists.sendSequence(1);
    EXPECT_EQ(pasted.name, "Hello");
    EXPECT_EQ(pasted.sequence.getSeqRepresentation(1, true), "48 65 6C 6C 6F 0D 0A");
    EXPECT_EQ(pasted.documentation, documentation);
    EXPECT_EQ(pasted.checksumSpec, "XOR 0 L");
    EXPECT_EQ(send->row(1).name, "Hello");
    EXPECT_TRUE(saveEnabled());
    // The edit dialog opens on the pasted sequence at the end of the step.
    EXPECT_EQ(rig.lists.currentSendSeqIndex, 1);
    rig.steps(50, [&] { return !rig.dialogs.calls.isEmpty(); });
    EXPECT_EQ(rig.dialogs.calls, QStringList({"EditSend 1"}));
}

TEST_F(ListPanes, PasteOfTextThatGivesNoSequenceSaysWhichRepresentation)
{
    // Mode 3 is Binary. The clipboard text cannot be read that way, so nothing may be inserted,
    // and the one message has to name the mode.
    rig.window.setSequencesDisplayMode(3);
    setClipboardText(QStringLiteral("not binary"));
    popup(send, 1, "mnuPopUpPasteBefore");
    EXPECT_EQ(rig.lists.sendSeqCount(), 3);
    ASSERT_EQ(rig.messages.size(), 1);
    EXPECT_EQ(rig.messages[0].text, "Clipboard text format does not match current edit mode (Binary). Check data "
                                    "format of clipboard contents and try again.");
    EXPECT_EQ(rig.messages[0].icon, MessageIcon::Critical);
}

// One removal on a freshly opened project: which list and row, by Cut or by Delete, the answer
// given, and the question and state expected afterwards.
struct DeleteCase {
    const char* what;
    bool receiveList;
    bool cut;
    int row;
    MessageAnswer answer;
    // Also decides whether a question is expected at all: with an empty title the test demands
    // that no message appeared.
    const char* title; // "" no question
    const char* text;
    int countAfter;
    // The index that Receive Sequence 2 answers with afterwards: 1 if nothing was removed, 0 if
    // the row before it went, -1 if the answer itself was deleted.
    int answerOfReceive2; // -2: not looked at
};

TEST_F(ListPanes, DeleteAndCutAskAsTheyMustAndStopCommunicationFirst)
{
    // Shown for Delete and Cut alike when a Receive Sequence uses the row as its answer; a plain
    // Cut asks nothing.
    const char* answerText = "Deleting a sequence cannot be undone. Besides, one or several Receive Sequences use "
                             "this Send Sequence as an automatic answer. Are you sure to delete this sequence?";
    const DeleteCase cases[] = {
        {"delete, cancelled", false, false, 0, MessageAnswer::Cancel, "Delete Send Sequence \"Hello\"",
         "Deleting a Send Sequence cannot be undone. Are you sure to delete this Send Sequence?", 3, 1},
        {"delete", false, false, 0, MessageAnswer::Ok, "Delete Send Sequence \"Hello\"",
         "Deleting a Send Sequence cannot be undone. Are you sure to delete this Send Sequence?", 2, 0},
        {"delete an answer", false, false, 1, MessageAnswer::Ok, "Delete Send Sequence \"Status request\"",
         answerText, 2, -1},
        {"cut an answer, cancelled", false, true, 1, MessageAnswer::Cancel,
         "Delete Send Sequence \"Status request\"", answerText, 3, 1},
        {"cut an answer", false, true, 1, MessageAnswer::Ok, "Delete Send Sequence \"Status request\"", answerText,
         2, -1},
        {"cut", false, true, 0, MessageAnswer::Ok, "", "", 2, 0},
        {"delete receive", true, false, 1, MessageAnswer::Ok, "Delete Receive Sequence \"Echo of ping\"",
         "Deleting a Receive Sequence cannot be undone. Are you sure to delete this Receive Sequence?", 2, -2},
        {"cut receive", true, true, 1, MessageAnswer::Ok, "", "", 2, -2},
    };
    for (const DeleteCase& c : cases) {
        // Each case starts again from three Send and three Receive Sequences. Opening the project
        // also brings back its own channel, so the peer's address is set again.
        ASSERT_TRUE(rig.lifecycle->openProject(QStringLiteral(TRAVINEL_SAMPLES_DIR "/demo.ptp"), false, false));
        rig.useChannel(QStringLiteral("127.0.0.1:%1").arg(peer.port()));
        startCommunication();
        rig.messages.clear();
        rig.answers = {c.answer};
        SeqListControl* list = c.receiveList ? static_cast<SeqListControl*>(receive) : send;
        // Read before the removal, after which the index belongs to another row or to none.
        const QString name = c.receiveList ? rig.lists.receiveSequence(c.row).name : rig.lists.sendSequence(c.row).name;
        if (c.cut) {
            popup(list, c.row, "mnuPopUpCut");
        } else {
            // Delete acts on the selected row, so the row is clicked first; Cut gets its row from
            // the right click.
            QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              cell(list, c.row, SeqListModel::ColName));
            QTest::keyClick(list->view(), Qt::Key_Delete);
        }
        // Holds for the cancelled cases too: communication stops before the question and does not
        // start again after Cancel.
        EXPECT_NE(rig.engine->runFlags().commStopped, 0) << c.what;
        if (*c.title) {
            ASSERT_EQ(rig.messages.size(), 1) << c.what;
            EXPECT_EQ(rig.messages[0].title, QString::fromUtf8(c.title)) << c.what;
            EXPECT_EQ(rig.messages[0].text, QString::fromUtf8(c.text)) << c.what;
            EXPECT_EQ(rig.messages[0].buttons, MessageButtons::OkCancel) << c.what;
            EXPECT_EQ(rig.messages[0].icon, MessageIcon::Warning) << c.what;
        } else {
            EXPECT_TRUE(rig.messages.isEmpty()) << c.what;
        }
        const int count = c.receiveList ? rig.lists.receiveSeqCount() : rig.lists.sendSeqCount();
        EXPECT_EQ(count, c.countAfter) << c.what;
        EXPECT_EQ(list->rowCount(), count) << c.what;
        // Both lists begin with three rows, so a smaller count means that the cut went through.
        // The name is looked up in the clipboard's send record for a cut Receive Sequence as well.
        if (c.cut && count < 3) {
            EXPECT_EQ(rig.lists.sequenceClipboard().clipboardSendRecord.name, name) << c.what;
        }
        if (!c.cut && count < 3) {
            // The row that now has the index is selected.
            EXPECT_EQ(list->selectedRow(), c.row) << c.what;
        }
        if (c.answerOfReceive2 != -2) {
            EXPECT_EQ(rig.lists.answerIndexOf(2), c.answerOfReceive2) << c.what;
        }
    }
}

TEST_F(ListPanes, TheSelectedRowIsTheDocumentationSubject)
{
    QTest::mouseClick(send->view()->viewport(), Qt::LeftButton, Qt::NoModifier, cell(send, 1, SeqListModel::ColName));
    EXPECT_EQ(rig.docPane().title(), "About Send Sequence Index 1 : Status request");
    QTest::mouseClick(receive->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      cell(receive, 0, SeqListModel::ColSequence));
    EXPECT_EQ(rig.docPane().title(), "About Receive Sequence Index 0 : Status line");
    // The add-new row shows the project's notes.
    QTest::mouseClick(receive->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      cell(receive, receive->rowCount(), SeqListModel::ColName));
    EXPECT_TRUE(rig.docPane().title().startsWith("About project")) << rig.docPane().title().toStdString();
}

TEST_F(ListPanes, EditOpensTheDialogAfterTheDocumentationWasWrittenBack)
{
    QTest::mouseClick(send->view()->viewport(), Qt::LeftButton, Qt::NoModifier, cell(send, 1, SeqListModel::ColName));
    // The documentation is unlocked before the text is changed, as a user would have to do.
    rig.docPane().setDocumentationLock(false);
    rig.child<QTextEdit>("rtfDoc")->setPlainText(QStringLiteral("Asks for the status."));
    QString seenByDialog;
    // Reads the record at the moment the dialog opens; a check after the steps could not tell
    // whether the text was written back before or after that.
    rig.dialogs.onEdit = [&] { seenByDialog = rig.lists.sendSequence(1).documentation; };
    QTest::mouseDClick(send->view()->viewport(), Qt::LeftButton, Qt::NoModifier, cell(send, 1, SeqListModel::ColSequence));
    // The double click only stores the command; the dialog opens in one of the steps that follow.
    EXPECT_EQ(rig.window.pendingCommand(), "EditSendSeq");
    rig.steps(50, [&] { return !rig.dialogs.calls.isEmpty(); });
    EXPECT_EQ(rig.dialogs.calls, QStringList({"EditSend 1"}));
    // Searches for the text instead of comparing it, since the pane writes documentation back in
    // its own form.
    EXPECT_TRUE(seenByDialog.contains("Asks for the status.")) << seenByDialog.toStdString();
    // After the dialog the row's documentation shows again.
    EXPECT_EQ(rig.docPane().title(), "About Send Sequence Index 1 : Status request");

    // The add-new row asks for a new sequence: the dialog opens on the blank record.
    rig.dialogs.calls.clear();
    QTest::mouseDClick(receive->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       cell(receive, receive->rowCount(), SeqListModel::ColName));
    rig.steps(50, [&] { return !rig.dialogs.calls.isEmpty(); });
    // Index 3 is one past the last of the three Receive Sequences, the place of the new record.
    EXPECT_EQ(rig.dialogs.calls, QStringList({"EditReceive 3"}));
}

TEST_F(ListPanes, ListsChangedWhileMinimisedAreCurrentWhenRestored)
{
    rig.window.setSequenceVisibility(false);
    EXPECT_FALSE(send->isVisible());
    SendSequenceRecord added;
    added.name = QStringLiteral("Added while hidden");
    added.sequence.parseText(0, QStringLiteral("abc"), 100);
    // Inserted at index 3, the end of the list, straight into the data while the list control is
    // hidden, so only restoring it can bring the control up to date.
    rig.lists.InsertAction(added, 3, true);
    rig.window.setSequenceVisibility(true);
    ASSERT_TRUE(send->isVisible());
    EXPECT_EQ(shownNames(send), sendNames());
    EXPECT_EQ(send->rowCount(), 4);
    // The model has one row more than the list counts: four sequences and the add-new row.
    EXPECT_EQ(send->model()->rowCount(), 5);
}

TEST_F(ListPanes, KeyboardConsoleTurnsTheListKeysOff)
{
    EXPECT_TRUE(send->allowKeyboardControl());
    startCommunication();
    // While the console is on, typed keys are meant for the channel, so neither list may react to
    // them; switching it off gives the keys back.
    rig.window.keyboardConsoleOn();
    EXPECT_FALSE(send->allowKeyboardControl());
    EXPECT_FALSE(receive->allowKeyboardControl());
    rig.window.keyboardConsoleOff();
    EXPECT_TRUE(send->allowKeyboardControl());
}

// A periodic send keeps its interval while a row is dragged for two seconds: the drag
// runs on mouse events between main-loop steps, nothing waits. The deviation is
// reported, not judged: it depends on the machine's load.
TEST_F(ListPanes, APeriodicSendKeepsItsIntervalDuringATwoSecondDrag)
{
    constexpr int kInterval = 20;
    rig.lists.sendSequence(2).repeatIntervalMs = kInterval;
    startCommunication();
    // Arrivals are seen between the steps, to a step's precision.
    std::vector<double> arrivals;
    // Number of arrivals already noted; it only grows, so each one gets a single time.
    qsizetype seen = 0;
    // Adds one time for each PING that is new since the last call. Two that arrive within one step
    // get nearly the same time, which makes one gap too short and its neighbour too long.
    auto note = [&] {
        for (const qsizetype n = peer.received.count("PING\r\n"); seen < n; ++seen)
            arrivals.push_back(steadyMilliseconds());
    };
    clickButton(send, 2);
    ASSERT_TRUE(waitFor("PING\r\n", 2));
    note();
    // Drops the times from before the drag but keeps seen, so the old sends are not noted again.
    arrivals.clear();

    QTest::mouseClick(send->lockIcon(0), Qt::LeftButton);
    const QPoint top = cell(send, 0, SeqListModel::ColName);
    press(send, top);
    const double start = steadyMilliseconds();
    int step = 0;
    while (steadyMilliseconds() - start < 2000) {
        // Down and up over the first three rows, one move per step of the main loop.
        const int offset = (step++ / 4) % 2 == 0 ? (step % 4) * 20 : (4 - step % 4) * 20;
        // The remainder keeps the pointer 12, 32 or 52 px below the press point. The sideways
        // shift of one pixel alternates with every step, so two moves in a row are never at the
        // same point.
        moveTo(send, top + QPoint(step % 2, 12 + offset % 60));
        rig.steps(1);
        note();
        // Checked on every pass, because the timing says nothing about dragging once the drag has
        // stopped.
        ASSERT_TRUE(send->rowDragging()) << "the drag ended by itself";
    }
    // Esc before the release, so the two seconds of moving leave the order as it was.
    QTest::keyClick(send->view(), Qt::Key_Escape);
    release(send, top);
    EXPECT_EQ(sendNames(), QStringList({"Hello", "Status request", "Ping every second"}));

    // 2000 / 20 gives 100 sends and three quarters of that is 75. Stopping here with fewer also
    // means that the list of gaps below is not empty when its last element is read.
    ASSERT_GE(arrivals.size(), 2000 / kInterval * 3 / 4) << "periodic sends stalled during the drag";
    std::vector<double> deviations;
    // Each gap between neighbours is compared with the interval: arrivals 23 ms apart give a
    // deviation of 3 ms.
    for (size_t i = 1; i < arrivals.size(); ++i)
        deviations.push_back(std::abs(arrivals[i] - arrivals[i - 1] - kInterval));
    std::sort(deviations.begin(), deviations.end());
    // Index at 99 percent of the sorted list, held to the last element: of 200 deviations it is
    // index 198, while with 100 or fewer it is the largest one.
    const double p99 = deviations[std::min(deviations.size() - 1, deviations.size() * 99 / 100)];
    std::printf("periodic send during a 2 s drag: %zu sends of %d ms, p99 deviation %.2f ms, max %.2f ms\n",
                arrivals.size(), kInterval, p99, deviations.back());
    // Stored with the test's result, so the figure can be followed from run to run without a limit
    // that could fail on a busy machine.
    RecordProperty("p99DeviationMs", QString::number(p99, 'f', 2).toStdString());
}

} // namespace
