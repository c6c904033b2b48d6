// The sequence dialogs in the real program, as a user reaches them: the Edit menu's
// list entries open the edit dialogs, sending a Send Sequence with wildcards asks for
// the values, Find selects its hit in the communication window; a loopback TCP peer
// sees what goes out.
#include "app/programdialogs.h"
#include "app/programmain.h"
#include "comm/engineinterfaces.h"
#include "controls/editsequence/editsequence.h"
#include "controls/common/seqlistview.h"
#include "controls/receivelist/receiveseqlist.h"
#include "controls/sendlist/sendseqlist.h"
#include "core/sequencelists.h"
#include "dialogs/frmeditaction.h"
#include "dialogs/frmeditevent.h"
#include "dialogs/frmfind.h"
#include "dialogs/frmsendsequenceparameter.h"
#include "dialogs/sequencedialogs.h"
#include "mainwindow/commwindowpane.h"
#include "mainwindow/frmmain.h"
#include "platform/helperlib/helperlibrary.h"
#include "settings/programoptions.h"
#include "settings/settingsstore.h"
#include "windowrig.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// Shows the dialog and waits until it is the active window. The key helpers below send to the
// focus widget of the application, so keys sent earlier could end up in the main window.
void activate(QWidget& dialog)
{
    dialog.show();
    dialog.activateWindow();
    // A dialog owned by the active main window counts as active before it has the
    // focus; its keys go where the focus is.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &dialog; }));
}

// Keys at the widget that has the focus, as the user types them.
void typeAtFocus(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
// The focus is looked up anew at each call. When a Return moves on to the next field, the
// following keys go to that field without the test naming it.
void keyAtFocus(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

// A run of the program whose main loop works through the steps in turn: each is
// called at every pass until it returns true; the run ends after the last one, or
// after the time-out with the step that did not finish named.
class ProgramRun {
public:
    using Step = std::pair<const char*, std::function<bool()>>;

    // Connects the real program with its dialogs and replaces the two points at which it would
    // wait for a user: message boxes are answered at once, and modal dialogs are handed to a
    // function of the test.
    ProgramRun() : program(store, library, &window), dialogs(program, window)
    {
        // No Welcome dialog in the way.
        store.write(QStringLiteral("Settings"), QStringLiteral("SkipScriptingWelcomeScreen"), QStringLiteral("true"));
        window.setDialogs(&dialogs);
        program.wildcardDialog = dialogs.sequenceDialogs();
        // The texts are collected, and the test expects the list to be empty at its end. An
        // unexpected message thus fails the test without stopping the run.
        window.setMessageBoxAnswer([this](const MessageBoxRequest& request) {
            messages << request.text;
            return MessageAnswer::Ok;
        });
        // Takes the place of the dialog's own modal loop: the dialog is shown, operated and left
        // within this call, while the code that opened it waits as it would for a user.
        dialogs.sequenceDialogs()->runModal = [this](QDialog& dialog) {
            activate(dialog);
            // A dialog that no step has prepared for is a failure. It is rejected so that the
            // program goes on and the run can still end.
            if (!modal) {
                ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
                dialog.reject();
                return;
            }
            modal(dialog);
            // Each function serves one dialog. It is cleared after it has returned and not before,
            // since clearing it destroys the closure that is running.
            modal = nullptr;
        };
    }
    // The members are destroyed in reverse order, dialogs before window, so the window must let go
    // of its pointer first.
    ~ProgramRun() { window.setDialogs(nullptr); }

    // Main() returns only when the program ends, so the steps are called from within its main loop
    // by way of the close request. The local variables they use stay alive for as long as that
    // loop runs.
    void run(std::vector<Step> steps, int timeoutMs = 60000)
    {
        size_t next = 0;
        QElapsedTimer clock;
        clock.start();
        window.setSystemCloseRequest([&] {
            // Steps that are done at once follow each other in the same pass. One that returns
            // false is called again from its beginning, so a step has to test its condition before
            // it does anything that must happen once.
            while (next < steps.size() && steps[next].second())
                ++next;
            // The time is looked at between passes. A step that blocks is not interrupted by it.
            return next >= steps.size() || clock.elapsed() > timeoutMs;
        });
        ASSERT_EQ(program.Main({}), ProgramMain::kExitNormal);
        // After a time-out next still points at the step that never returned true, and its name
        // goes into the message.
        EXPECT_EQ(next, steps.size()) << "stuck at: " << (next < steps.size() ? steps[next].first : "");
    }

    CommControl& comm() { return *program.engine(); }
    // The pointer is followed without a check, so the program must have its lists by then. The
    // steps call this while Main() is running.
    SequenceLists& lists() { return *program.lists(); }
    SendSeqList* sendList() { return window.findChild<SendSeqList*>(QStringLiteral("SendSeqList1")); }
    ReceiveSeqList* receiveList() { return window.findChild<ReceiveSeqList*>(QStringLiteral("ReceiveSeqList1")); }
    // A click on the Send button of a row.
    void clickSend(int row)
    {
        SendSeqList* list = sendList();
        // The rectangle of the row's state control is used as viewport coordinates, so the click
        // takes the same way as one by mouse.
        QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->stateControlRect(row).center());
    }
    bool commRunning() { return program.engine()->commRunning(); }

    // The order of these members matters: program is built from store, library and window, and
    // dialogs from program and window. Destruction runs the other way round.
    MemorySettingsStore store;
    HelperLibrary library;
    frmMain window;
    ProgramMain program;
    ProgramDialogs dialogs;
    QStringList messages;
    // Drives the next modal dialog of the sequence dialogs.
    std::function<void(QDialog&)> modal;
};

// Waits (step after step) until the peer has received at least n bytes.
std::function<bool()> received(LoopbackPeer& peer, int n)
{
    // Holds the peer by reference, so the peer must outlive the run. The count covers everything
    // since received was last cleared, which is why the steps clear it before they cause new
    // traffic.
    return [&peer, n] { return peer.received.size() >= n; };
}

// One run goes through the whole chain, and later steps build on earlier ones: the first Send
// Sequence becomes the answer of the Receive Sequence, and its bytes in the HEX window are what
// Find looks for at the end.
TEST(SequenceDialogsInTheProgram, EditSendReceiveWildcardsAndFind)
{
    // Declared before the run, so that it is still there when the program is taken down.
    LoopbackPeer peer;
    ASSERT_TRUE(peer.server.isListening());
    ProgramRun run;
    int wildcardAsks = 0;
    QElapsedTimer quiet;
    QString hexSelection;

    run.run({
        // The window's own activation at its showing is through first.
        {"the window active", [&] { return QTest::qWaitForWindowActive(&run.window); }},
        {"channel", [&] {
             run.program.options().values.comm.CommType = 0;
             run.program.options().values.comm.CommChannelA = QStringLiteral("127.0.0.1:%1").arg(peer.port());
             // Writing the values is not enough; the channel is taken over by this call. It must
             // come before the first sending, which opens the connection.
             run.window.optionsHost().applyChannelSettings(run.program.options().values.comm);
             return true;
         }},
        {"Edit > Edit Send Sequence List", [&] {
             // Set before the menu entry is triggered, because the dialog asks for its function as
             // soon as it opens.
             run.modal = [&](QDialog& shown) {
                 // A cast to a reference throws if another kind of dialog has come up, so a wrong
                 // one does not go unnoticed.
                 auto& dialog = dynamic_cast<frmEditAction&>(shown);
                 EXPECT_EQ(dialog.currentIndex(), 0);
                 EXPECT_EQ(QApplication::focusWidget(), findControl(dialog, "txtActionName"));
                 typeAtFocus(QStringLiteral("AB CR"));
                 keyAtFocus(Qt::Key_Return);
                 EXPECT_EQ(QApplication::focusWidget(), findControl<EditSequence>(dialog, "EditSequence1")->picture());
                 // click() does not move the keyboard focus by itself, so the digits typed next go
                 // into the sequence.
                 findControl<QRadioButton>(dialog, "OptionEditMode1")->click();
                 // Six digits make three bytes: 41 and 42 for "AB", and 0D for the carriage
                 // return.
                 typeAtFocus(QStringLiteral("41420D"));
                 keyAtFocus(Qt::Key_Return);
                 findControl<QPushButton>(dialog, "cmdOK")->click();
             };
             menuItem(run.window, QStringLiteral("Edit &Send Sequence List..."))->trigger();
             return true;
         }},
        {"the new row, sent by its button", [&] {
             SendSeqList* list = run.sendList();
             // The new row may not be there at the first pass. Returning false here, before the
             // checks and the click, lets the step be repeated without sending twice.
             if (list->rowCount() != 1)
                 return false;
             EXPECT_EQ(list->row(0).name, QStringLiteral("AB CR"));
             EXPECT_EQ(list->row(0).sequence, QStringLiteral("41 42 0D")) << "the lists follow the HEX mode";
             run.clickSend(0);
             return true;
         }},
        {"41 42 0D at the peer", received(peer, 3)},
        {"Edit > Edit Receive Sequence List", [&] {
             // The step before waited for at least three bytes. This comparison also rules out
             // wrong or additional ones.
             EXPECT_EQ(peer.received, QByteArray("\x41\x42\x0D"));
             run.window.execUserStop();
             run.modal = [&](QDialog& shown) {
                 auto& dialog = dynamic_cast<frmEditEvent&>(shown);
                 typeAtFocus(QStringLiteral("ping"));
                 keyAtFocus(Qt::Key_Return);
                 // Here the letters are to be taken as text, so the mode is switched over before
                 // "ping" is typed as the sequence. The same word before it was the name.
                 findControl<QRadioButton>(dialog, "OptionEditMode0")->click();
                 typeAtFocus(QStringLiteral("ping"));
                 auto* answer = findControl<QComboBox>(dialog, "ComboAnswer");
                 // The entries of the send list start at index 1 of the box, with their own number
                 // counted from 0 in the text. Index 1 is therefore sequence 0.
                 EXPECT_EQ(answer->itemText(1), QStringLiteral("0:  AB CR"));
                 answer->setCurrentIndex(1);
                 keyAtFocus(Qt::Key_Return);
                 findControl<QPushButton>(dialog, "cmdOK")->click();
             };
             menuItem(run.window, QStringLiteral("Edit &Receive Sequence List..."))->trigger();
             return true;
         }},
        {"the receive row, started", [&] {
             if (run.receiveList()->rowCount() != 1)
                 return false;
             EXPECT_EQ(run.receiveList()->row(0).third, QStringLiteral("AB CR"));
             // Removes the three bytes of the first sending; otherwise the wait for the answer
             // would be over before it came.
             peer.received.clear();
             peer.socket.reset(); // the connection of the first start is gone
             menuItem(run.window, QStringLiteral("St&art Communication"))->trigger();
             return true;
         }},
        {"connected", [&] {
             // Both ends have to be ready. A "ping" sent before the program is receiving might not
             // be answered.
             if (!peer.connected() || !run.commRunning())
                 return false;
             peer.send("ping");
             return true;
         }},
        {"the answer at the peer", received(peer, 3)},
        {"a Send Sequence with wildcards", [&] {
             EXPECT_EQ(peer.received, QByteArray("\x41\x42\x0D"));
             run.window.execUserStop();
             run.modal = [&](QDialog& shown) {
                 auto& dialog = dynamic_cast<frmEditAction&>(shown);
                 // The dialog opens on the existing entry 0. One step forward leads past the last
                 // entry to a new one with index 1.
                 findControl<QPushButton>(dialog, "cmdForward")->click();
                 EXPECT_EQ(dialog.currentIndex(), 1);
                 // The click on the button has not put the focus into the name field, so it is set
                 // by hand.
                 findControl(dialog, "txtActionName")->setFocus();
                 typeAtFocus(QStringLiteral("wild"));
                 keyAtFocus(Qt::Key_Return);
                 findControl<QRadioButton>(dialog, "OptionEditMode0")->click();
                 typeAtFocus(QStringLiteral("A"));
                 // Each F7 enters one wildcard. The sequence becomes "A", two wildcards and "B",
                 // which the next step checks as A<?><?>B.
                 keyAtFocus(Qt::Key_F7);
                 keyAtFocus(Qt::Key_F7);
                 typeAtFocus(QStringLiteral("B"));
                 keyAtFocus(Qt::Key_Return);
                 findControl<QPushButton>(dialog, "cmdOK")->click();
             };
             menuItem(run.window, QStringLiteral("Edit &Send Sequence List..."))->trigger();
             return true;
         }},
        {"sending it asks: xy", [&] {
             if (run.lists().sendSeqCount() != 2)
                 return false;
             EXPECT_EQ(run.lists().sendSequence(1).sequence.getSeqRepresentation(0, false), QStringLiteral("A<?><?>B"));
             peer.received.clear();
             run.modal = [&](QDialog& shown) {
                 ++wildcardAsks;
                 auto& dialog = dynamic_cast<frmSendSequenceParameter&>(shown);
                 EXPECT_EQ(findControl<QPushButton>(dialog, "cmdSend")->text(), QStringLiteral("Send"));
                 // One character for each wildcard: "x" and "y" take the two places between "A"
                 // and "B", and the peer must get the four bytes "AxyB".
                 typeAtFocus(QStringLiteral("xy"));
                 keyAtFocus(Qt::Key_Return);
             };
             run.clickSend(1);
             return true;
         }},
        {"AxyB at the peer", received(peer, 4)},
        {"sending it again: Cancel", [&] {
             EXPECT_EQ(peer.received, QByteArray("AxyB"));
             peer.received.clear();
             run.modal = [&](QDialog& shown) {
                 ++wildcardAsks;
                 findControl<QPushButton>(dynamic_cast<frmSendSequenceParameter&>(shown), "cmdCancel")->click();
             };
             // A periodic row: its button pressed, and released again by the Cancel.
             run.lists().sendSequence(1).repeat = 1;
             // The record was changed directly, which the list control does not see, so its row is
             // brought up to date separately.
             run.sendList()->ModifyAction(1, QStringLiteral("wild"), QStringLiteral("A <?> <?> B"), QStringLiteral("R"));
             run.clickSend(1);
             // Can be checked right after the click, as the dialog has been opened and cancelled
             // within it.
             EXPECT_EQ(run.lists().sendSequence(1).periodicActive, 0);
             EXPECT_FALSE(run.sendList()->buttonPressed(1));
             quiet.start();
             return true;
         }},
        {"nothing at the peer", [&] {
             // That nothing is sent can be shown only by waiting. Returning false keeps the
             // program's loop running for half a second, in which bytes sent in spite of the
             // Cancel would arrive.
             if (quiet.elapsed() < 500)
                 return false;
             EXPECT_TRUE(peer.received.isEmpty()) << peer.received.toStdString();
             // One question was answered with "xy", the other cancelled.
             EXPECT_EQ(wildcardAsks, 2);
             return true;
         }},
        {"the HEX window", [&] {
             run.window.execUserStop();
             findControl<QTabBar>(run.window, "tsTabCommunication")->setCurrentIndex(1);
             return true;
         }},
        {"Find in it", [&] {
             EXPECT_EQ(run.window.currentCommWindow(), 1);
             const QString hex = findControl<CommTextBox>(run.window, "rtfWin1")->toPlainText();
             // Waits until the bytes of "AxyB" are in the HEX window. They were sent after the
             // first "AB", so what is searched for is then there as well.
             if (!hex.contains(QStringLiteral("41 78 79 42")))
                 return false;
             menuItem(run.window, QStringLiteral("&Find Sequence in Communication Window...      Ctrl+F"))->trigger();
             frmFind* find = run.dialogs.sequenceDialogs()->findDialog();
             // Gives up with true rather than false, since a repeated step would trigger the menu
             // entry again at each pass until the time-out.
             if (!find) {
                 ADD_FAILURE() << "no Find dialog";
                 return true;
             }
             // Find does not come through runModal, so it has to be activated here before keys are
             // typed.
             activate(*find);
             findControl<QTabWidget>(*find, "tbsFind")->setCurrentIndex(2);
             EXPECT_TRUE(findControl<QRadioButton>(*find, "OptionEditMode1")->isChecked());
             findControl<EditSequence>(*find, "EditSequence1")->SetCursor(0);
             // Matches the "41 42" of the first sequence and not "AxyB", where 78 and 79 stand
             // between the two bytes.
             typeAtFocus(QStringLiteral("4142"));
             findControl<QPushButton>(*find, "cmdFindDefinedSequence")->click();
             // Read while the dialog is still open and compared after the run, so the step itself
             // need not stop on a wrong selection.
             hexSelection = findControl<CommTextBox>(run.window, "rtfWin1")->textCursor().selectedText();
             findControl<QPushButton>(*find, "CmdCancel2")->click();
             return true;
         }},
    });

    EXPECT_EQ(hexSelection, QStringLiteral("41 42"));
    // The Cancel must also have removed the dialog, not just hidden it from the user.
    EXPECT_EQ(run.dialogs.sequenceDialogs()->findDialog(), nullptr);
    EXPECT_TRUE(run.window.noticeText().isEmpty()) << run.window.noticeText().toStdString();
    EXPECT_TRUE(run.messages.isEmpty()) << run.messages.join(QStringLiteral(" | ")).toStdString();
}

} // namespace
