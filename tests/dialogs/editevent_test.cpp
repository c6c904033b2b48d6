// The Edit Receive Sequence dialog's own fields: the answer list, the comment and
// its switches, trigger, stop and the checksum validation mode.
#include "dialogrig.h"

#include "controls/editsequence/editsequence.h"
#include "dialogs/frmeditaction.h"
#include "dialogs/frmeditevent.h"
#include "settings/dialogs/dialogwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Checks that the values shown in the receive sequence dialog and the records in the host's lists
// agree in both directions. A test fills the lists with addSend and addReceive, opens the dialog
// on an index, drives the widgets it gets from controlsOf, and leaves with OK. It then reads the
// record back from host.lists and, in places, the host's call log. The lists and options have to
// be prepared before open, because the dialog loads its fields from them.
class EditEvent : public DialogRig {
protected:
    // An index equal to the number of receive sequences starts a new record, which is why tests
    // with an empty receive list use open(0). The caller owns the dialog.
    std::unique_ptr<frmEditEvent> open(int index) { return openEditDialog<frmEditEvent>(host, index); }
    // Joins the text and the item data, as in "3:  D=3", so one comparison covers what the user
    // reads and the send index behind it. Missing data would read as 0, because toInt() gives 0
    // for an empty variant.
    static QStringList entries(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << QStringLiteral("%1=%2").arg(box->itemText(i)).arg(box->itemData(i).toInt());
        return out;
    }
};

} // namespace

// B and C contain wildcards and get no entry. D is then in row 2 but keeps 3 in its text and data,
// so the data and not the row identifies the send sequence.
TEST_F(EditEvent, TheAnswerListHoldsTheSendSequencesWithoutWildcards)
{
    addSend(QStringLiteral("A"), asciiSequence(QStringLiteral("a")));
    addSend(QStringLiteral("B"), asciiSequence(QStringLiteral("b?")));
    addSend(QStringLiteral("C"), asciiSequence(QStringLiteral("c#")));
    addSend(QStringLiteral("D"), asciiSequence(QStringLiteral("d")));
    auto dialog = open(0);
    const auto ui = controlsOf(*dialog);
    EXPECT_EQ(entries(ui.ComboAnswer),
              QStringList({QStringLiteral("No Answer=-1"), QStringLiteral("0:  A=0"), QStringLiteral("3:  D=3")}));
    EXPECT_TRUE(ui.ComboAnswer->isEnabled());
    EXPECT_FALSE(ui.labActionsWithoutWildcards->isHidden());
    EXPECT_TRUE(ui.labSendAnswerNotPossible->isHidden());
}

TEST_F(EditEvent, ANewRecordStartsFromTheResetValues)
{
    auto dialog = open(0);
    const auto ui = controlsOf(*dialog);
    EXPECT_EQ(ui.ComboAnswer->currentText(), QStringLiteral("No Answer"));
    EXPECT_TRUE(ui.TxtComment->text().isEmpty());
    EXPECT_FALSE(ui.ChkLineBreakAfterComment->isChecked());
    EXPECT_FALSE(ui.ChkTimeStampAfterComment->isChecked());
    EXPECT_TRUE(ui.chkTrigger->isChecked());
    EXPECT_FALSE(ui.chkStop->isChecked());
    EXPECT_EQ(ui.comboValidation->currentText(), QStringLiteral("Detect Checksum OK"));
    QTest::keyClicks(ui.txtEventName, QStringLiteral("ping"));
    typeInto(ui.EditSequence1, QStringLiteral("ping"));
    // Enter in the name field is enough to store the record; OK is not clicked here.
    pressEnter(ui.txtEventName);
    // Has to be an ASSERT, since the next line takes a reference to record 0.
    ASSERT_EQ(host.lists.receiveSeqCount(), 1);
    const ReceiveSequenceRecord& record = host.lists.receiveSequence(0);
    EXPECT_EQ(record.answerIndex, -1);
    EXPECT_EQ(record.active, 1);
    EXPECT_EQ(record.snapshotTrigger, 1);
    // The field between the two bars is the answer's name, empty because no answer was chosen.
    EXPECT_TRUE(host.calls.contains(QStringLiteral("AddEvent ping|p i n g||1")))
        << host.calls.join(QStringLiteral(", ")).toStdString();
}

TEST_F(EditEvent, EveryFieldIsStored)
{
    addSend(QStringLiteral("pong"), asciiSequence(QStringLiteral("pong")));
    const int index = addReceive(QStringLiteral("ping"), asciiSequence(QStringLiteral("ping")));
    // A new record starts with active at 1, so 0 here shows whether OK overwrites a value that the
    // dialog does not edit.
    host.lists.receiveSequence(index).active = 0;
    auto dialog = open(index);
    const auto ui = controlsOf(*dialog);
    // Row 0 is "No Answer", so row 1 is send sequence 0; the record must hold 0 and not the row.
    ui.ComboAnswer->setCurrentIndex(1);
    ui.TxtComment->setText(QStringLiteral("got %_S"));
    ui.ChkLineBreakAfterComment->setChecked(true);
    ui.ChkTimeStampAfterComment->setChecked(true);
    // The switches are all set to the opposite of what a new record starts with, so a field left
    // at its reset value would fail the checks below.
    ui.chkTrigger->setChecked(false);
    ui.chkStop->setChecked(true);
    ui.comboValidation->setCurrentIndex(2);
    ui.cmdOK->click();
    const ReceiveSequenceRecord& record = host.lists.receiveSequence(index);
    EXPECT_EQ(record.answerIndex, 0);
    EXPECT_EQ(record.answerName, QStringLiteral("pong"));
    EXPECT_EQ(record.comment, QStringLiteral("got %_S"));
    EXPECT_EQ(record.lineBreakAfterComment, 1);
    EXPECT_EQ(record.timeStampAfterComment, 1);
    EXPECT_EQ(record.snapshotTrigger, 0);
    EXPECT_EQ(record.stopCommunication, 1);
    EXPECT_EQ(record.checksumValidation, 2);
    EXPECT_EQ(record.active, 0) << "the list's check box is not the dialog's";
    EXPECT_TRUE(host.calls.contains(QStringLiteral("ModifyEvent 0|ping|p i n g|pong")));

    // And loaded back.
    auto again = open(index);
    // The second dialog is built from the record alone, so these checks cover loading
    // independently of the widgets used for storing.
    const auto againUi = controlsOf(*again);
    EXPECT_EQ(againUi.ComboAnswer->currentText(), QStringLiteral("0:  pong"));
    EXPECT_TRUE(againUi.chkStop->isChecked());
    EXPECT_FALSE(againUi.chkTrigger->isChecked());
    EXPECT_EQ(againUi.comboValidation->currentIndex(), 2);
}

// The combo box has three states here: an entry for a send sequence, "No Answer" in row 0, and no
// row at all (-1) when the stored answer exists but has wildcards. The last must not be mistaken
// for "No Answer", or OK would wipe the stored index.
TEST_F(EditEvent, AnAnswerWithoutAnEntryIsKeptUnlessAnotherIsPicked)
{
    struct Case {
        int pick;           // entry picked by the user, -1 none
        int storedAnswer;   // afterwards
    };
    // Without a pick the stored 1 stays; picking row 0 stores -1 for "No Answer"; picking row 1
    // stores 0, the index of A.
    const Case cases[] = {{-1, 1}, {0, -1}, {1, 0}};
    for (const Case& c : cases) {
        // Every round changes record 0, so both lists are rebuilt to keep the indices used below
        // valid.
        host.lists.sendSeq_initList();
        host.lists.receiveSeq_initList();
        addSend(QStringLiteral("A"), asciiSequence(QStringLiteral("a")));
        addSend(QStringLiteral("W"), asciiSequence(QStringLiteral("w?")));
        // The last argument is the answer index: this record answers W, which has no entry, and
        // the next one answers A.
        addReceive(QStringLiteral("answers W"), asciiSequence(QStringLiteral("x")), 1);
        addReceive(QStringLiteral("answers A"), asciiSequence(QStringLiteral("y")), 0);
        // The record before shows A: the next one must not take that choice over.
        auto dialog = open(1);
        const auto ui = controlsOf(*dialog);
        EXPECT_EQ(ui.ComboAnswer->currentText(), QStringLiteral("0:  A"));
        // Moves from record 1 to record 0 within the same dialog, so the combo box is reloaded
        // while it still shows A.
        ui.cmdBack->click();
        EXPECT_EQ(ui.ComboAnswer->currentIndex(), -1) << "no entry for an answer with wildcards";
        // With no row selected, the value to store comes from the record and not from the combo
        // box.
        EXPECT_EQ(dialog->answerToStore(), 1);
        // Clearing the selection while loading must not count as an edit by the user.
        EXPECT_FALSE(ui.cmdApply->isEnabled());
        if (c.pick >= 0)
            ui.ComboAnswer->setCurrentIndex(c.pick);
        // Gives OK a change to store in the round without a pick as well.
        ui.TxtComment->setText(QStringLiteral("changed"));
        ui.cmdOK->click();
        EXPECT_EQ(host.lists.receiveSequence(0).answerIndex, c.storedAnswer) << c.pick;
        EXPECT_EQ(host.lists.receiveSequence(0).comment, QStringLiteral("changed"));
    }
}

// Index 9 points past the only send sequence. Unlike an answer with wildcards there is nothing to
// keep, so the dialog shows "No Answer" and stores -1.
TEST_F(EditEvent, AnAnswerNamingNoSendSequenceShowsNoAnswer)
{
    addSend(QStringLiteral("A"), asciiSequence(QStringLiteral("a")));
    const int index = addReceive(QStringLiteral("dangling"), asciiSequence(QStringLiteral("d")), 9);
    auto dialog = open(index);
    const auto ui = controlsOf(*dialog);
    EXPECT_EQ(ui.ComboAnswer->currentText(), QStringLiteral("No Answer"));
    // No field is edited in this test, so Apply is enabled by hand before OK; the record then
    // changes from 9 to -1.
    ui.cmdApply->setEnabled(true);
    ui.cmdOK->click();
    EXPECT_EQ(host.lists.receiveSequence(index).answerIndex, -1);
}

TEST_F(EditEvent, ValidationModesOutsideTheListAreClamped)
{
    struct Case {
        int stored;
        int shown;
    };
    // The valid rows are 0 to 2. A stored 7 is shown as 2 and -3 as 0; 32767 is the largest value
    // the qint16 field can hold.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {7, 2}, {-3, 0}, {32767, 2}};
    for (const Case& c : cases) {
        // The list is not cleared between rounds, so each case gets a record of its own at a
        // growing index.
        const int index = addReceive(QStringLiteral("v"), asciiSequence(QStringLiteral("v")));
        host.lists.receiveSequence(index).checksumValidation = static_cast<qint16>(c.stored);
        auto dialog = open(index);
        const auto ui = controlsOf(*dialog);
        EXPECT_EQ(ui.comboValidation->currentIndex(), c.shown) << c.stored;
        // Renaming gives OK something to store, and the clamped mode is written back with it: a
        // record that held 7 holds 2 afterwards.
        ui.txtEventName->setText(QStringLiteral("v2"));
        ui.cmdOK->click();
        EXPECT_EQ(host.lists.receiveSequence(index).checksumValidation, c.shown) << c.stored;
    }
}

TEST_F(EditEvent, InMonitoringTheAnswerIsShownAndKept)
{
    // Must be set before open, as the dialog is checked in the state it opens with.
    host.options.comm.CommType = 1;
    addSend(QStringLiteral("A"), asciiSequence(QStringLiteral("a")));
    addSend(QStringLiteral("B"), asciiSequence(QStringLiteral("b")));
    const int index = addReceive(QStringLiteral("r"), asciiSequence(QStringLiteral("r")), 1);
    auto dialog = open(index);
    const auto ui = controlsOf(*dialog);
    EXPECT_FALSE(ui.ComboAnswer->isEnabled());
    EXPECT_FALSE(ui.labAnswerWithSequence->isEnabled());
    // The two hints swap places compared with the first test, where the answer could be chosen.
    EXPECT_FALSE(ui.labSendAnswerNotPossible->isHidden());
    EXPECT_TRUE(ui.labActionsWithoutWildcards->isHidden());
    EXPECT_EQ(ui.ComboAnswer->currentText(), QStringLiteral("1:  B"));
    ui.TxtComment->setText(QStringLiteral("c"));
    ui.cmdOK->click();
    // The disabled combo box still has row 2 selected, so storing the changed comment must leave
    // the answer at 1.
    EXPECT_EQ(host.lists.receiveSequence(index).answerIndex, 1);
    EXPECT_EQ(host.lists.receiveSequence(index).answerName, QStringLiteral("B"));
}

TEST_F(EditEvent, ReceiveSpecialCharactersCanBeEntered)
{
    auto dialog = open(0);
    const auto ui = controlsOf(*dialog);
    for (Qt::Key key : {Qt::Key_F7, Qt::Key_F8, Qt::Key_F10})
        QTest::keyClick(ui.EditSequence1->picture(), key);
    const QList<int> codes = editorCodes(ui.EditSequence1);
    // Only the presence of the three codes is checked, not their order or which key produced
    // which.
    EXPECT_TRUE(codes.contains(SEQ_WILDCARD));
    EXPECT_TRUE(codes.contains(SEQ_OPTIONAL));
    EXPECT_TRUE(codes.contains(SEQ_BREAK));
}

// The pages do not widen the frame: both edit dialogs are about as wide, so neither
// runs off a laptop screen; the long trigger text wraps and still ticks its box.
TEST_F(EditEvent, ThePagesKeepTheFrameAsWideAsTheSendDialog)
{
    auto send = openEditDialog<frmEditAction>(host, 0);
    // Read before reject, while the dialog is still shown at its laid out width.
    const int sendWidth = send->width();
    send->reject();
    auto dialog = open(0);
    const auto ui = controlsOf(*dialog);
    // Allows ten percent more in integer arithmetic: a send dialog 700 wide permits up to 770.
    EXPECT_LE(dialog->width(), sendWidth * 11 / 10) << "send " << sendWidth;
    EXPECT_EQ(buttonCaption(ui.chkTrigger),
              QStringLiteral("Use this sequence as a trigger for the snapshot: If the sequence appears in the "
                             "communication data received, Travinel will create a snapshot of this data in the "
                             "communication window. "));
    // The caption is a label of its own, tied to the check box as its buddy, and is looked up
    // through that link.
    ClickLabel* text = nullptr;
    for (ClickLabel* label : dialog->findChildren<ClickLabel*>())
        if (label->buddy() == ui.chkTrigger)
            text = label;
    ASSERT_NE(text, nullptr);
    // The label's page has to be the current one before the mouse click is sent to it.
    ui.tabStrip->setCurrentIndex(2);
    // Compared with the state before the click, so the test does not depend on how a new record
    // sets the box.
    const bool before = ui.chkTrigger->isChecked();
    QTest::mouseClick(text, Qt::LeftButton);
    EXPECT_NE(ui.chkTrigger->isChecked(), before);
}
