// The Edit Send Sequence dialog's own fields: the repeat interval and its check,
// the periodic attribute, and how Receive Sequence answers follow wildcards and
// deletions.
#include "dialogrig.h"

#include "controls/editsequence/editsequence.h"
#include "dialogs/frmeditaction.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class EditAction : public DialogRig {
protected:
    // The caller owns the dialog. In a loop it is destroyed at the end of each pass, so the
    // widgets must be fetched again for the next one.
    std::unique_ptr<frmEditAction> open(int index) { return openEditDialog<frmEditAction>(host, index); }
};

} // namespace

// Applies each typed value to the same record. An illegal value must bring one warning, put a
// legal value into the box and store nothing; a second Apply then stores the corrected value
// without a question.
TEST_F(EditAction, TheIntervalIsCheckedAndCorrected)
{
    struct Case {
        const char* typed;
        const char* shown; // the box after the check
        bool passes;
        int storedMs;      // after the second attempt
    };
    // The box holds seconds and the record milliseconds, with limits of 0.01 and 9999: "0.25"
    // stores 250, "10000" is cut to 9999 and stores 9999000. Text that is no number is treated
    // like one that is too small and becomes 0.01, or 10 ms. "1.0" and "  2.5 " are legal but are
    // rewritten in their shortest form.
    const Case cases[] = {
        {"0", "0.01", false, 10},      {"abc", "0.01", false, 10},   {"10000", "9999", false, 9999000},
        {"0.25", "0.25", true, 250},   {"5", "5", true, 5000},       {"9999", "9999", true, 9999000},
        {"-1", "0.01", false, 10},     {"0.005", "0.01", false, 10}, {"1.0", "1", true, 1000},
        {"  2.5 ", "2.5", true, 2500}, {"", "0.01", false, 10},
    };
    const int index = addSend(QStringLiteral("tick"), asciiSequence(QStringLiteral("T")));
    for (const Case& c : cases) {
        auto dialog = open(index);
        const auto ui = controlsOf(*dialog);
        // Setting the text directly bypasses the key filter of the box, so that letters can get in
        // and reach the check.
        ui.txtInterval->setText(QString::fromLatin1(c.typed));
        host.messages.clear();
        ui.cmdApply->click();
        EXPECT_EQ(ui.txtInterval->text(), QString::fromLatin1(c.shown)) << c.typed;
        if (c.passes) {
            EXPECT_TRUE(host.messages.isEmpty()) << c.typed;
        } else {
            // Has to be an ASSERT, because the lines below read the first message.
            ASSERT_EQ(host.messages.size(), 1) << c.typed;
            EXPECT_EQ(host.messages[0].text, QStringLiteral("Illegal value. Please correct."));
            EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
            EXPECT_EQ(host.messages[0].title, QStringLiteral("Edit Send Sequence"));
            EXPECT_TRUE(ui.cmdApply->isEnabled()) << "nothing stored";
            EXPECT_EQ(host.lists.sendSequence(index).repeatIntervalMs, kDefaultRepeatIntervalMs);
            host.messages.clear();
            ui.cmdApply->click();
            EXPECT_TRUE(host.messages.isEmpty()) << "the corrected value passes";
        }
        // Reached by both branches: a disabled Apply button shows that nothing is left to store.
        EXPECT_FALSE(ui.cmdApply->isEnabled()) << c.typed;
        EXPECT_EQ(host.lists.sendSequence(index).repeatIntervalMs, c.storedMs) << c.typed;
        // The record is shared by all passes. Without this a refused value would be compared with
        // the interval stored by the pass before, not with the default.
        host.lists.sendSequence(index).repeatIntervalMs = kDefaultRepeatIntervalMs;
    }
}

TEST_F(EditAction, LeavingTheIntervalBoxChecksIt)
{
    const int index = addSend(QStringLiteral("tick"), asciiSequence(QStringLiteral("T")));
    auto dialog = open(index);
    const auto ui = controlsOf(*dialog);
    // The interval box is enabled only while Repeat is ticked, and a disabled widget cannot take
    // the focus.
    ui.chkRepeat->setChecked(true);
    ui.txtInterval->setFocus();
    QTest::keyClicks(ui.txtInterval, QStringLiteral("x7"));
    // SetUp has set the counter to 0, and of the two keys only the x is refused, so there is
    // exactly one beep.
    EXPECT_EQ(desktop.beeps, 1) << "a letter is refused";
    ui.txtInterval->setText(QStringLiteral("20000"));
    ui.txtActionName->setFocus();
    // Lets the events queued by the focus change run before the result is checked.
    QCoreApplication::processEvents();
    // One message only, although the focus leaves the box and is brought back to it.
    EXPECT_EQ(host.messageTexts(), QStringList({QStringLiteral("Illegal value. Please correct.")}));
    EXPECT_EQ(ui.txtInterval->text(), QStringLiteral("9999"));
    EXPECT_EQ(QApplication::focusWidget(), ui.txtInterval);
}

TEST_F(EditAction, TheStoredIntervalShowsInSeconds)
{
    struct Case {
        int ms;
        const char* shown;
    };
    // The seconds keep up to three decimals and drop trailing zeros: 1234567 ms shows as 1234.567,
    // 250 as 0.25 and 5000 as 5.
    const Case cases[] = {{5000, "5"}, {250, "0.25"}, {10, "0.01"}, {1234567, "1234.567"}, {9999000, "9999"}};
    for (const Case& c : cases) {
        const int index = addSend(QStringLiteral("p"), asciiSequence(QStringLiteral("P")));
        host.lists.sendSequence(index).repeatIntervalMs = c.ms;
        auto dialog = open(index);
        const auto ui = controlsOf(*dialog);
        EXPECT_EQ(ui.txtInterval->text(), QString::fromLatin1(c.shown)) << c.ms;
        // Filling the box from the record must not count as a change by the user.
        EXPECT_FALSE(ui.cmdApply->isEnabled());
    }
}

TEST_F(EditAction, RepeatMakesThePeriodicAttribute)
{
    struct Case {
        int storedRepeat;
        bool tick;
        const char* attribute;
    };
    // Any stored value above 0 opens as ticked, and a tick is stored as 1, so the 7 of the last
    // case is expected to come back as 1.
    const Case cases[] = {{0, true, "R"}, {1, false, ""}, {0, false, ""}, {1, true, "R"}, {7, true, "R"}};
    for (const Case& c : cases) {
        host.calls.clear();
        const int index = addSend(QStringLiteral("p"), asciiSequence(QStringLiteral("P")));
        host.lists.sendSequence(index).repeat = static_cast<qint16>(c.storedRepeat);
        auto dialog = open(index);
        const auto ui = controlsOf(*dialog);
        EXPECT_EQ(ui.chkRepeat->isChecked(), c.storedRepeat > 0);
        EXPECT_EQ(ui.txtInterval->isEnabled(), c.storedRepeat > 0);
        // Where the box already has this state no signal is sent, so in those cases the interval
        // box must have been enabled or disabled correctly on opening.
        ui.chkRepeat->setChecked(c.tick);
        EXPECT_EQ(ui.txtInterval->isEnabled(), c.tick);
        EXPECT_EQ(ui.labInterval[0]->isEnabled(), c.tick);
        // Changes the name from "p" in each pass, so that OK has something to store even where the
        // tick stays as it was.
        ui.txtActionName->setText(QStringLiteral("periodic"));
        ui.cmdOK->click();
        EXPECT_EQ(host.lists.sendSequence(index).repeat, c.tick ? 1 : 0);
        // The attribute follows the last bar: "R" for a repeated sequence and nothing for the
        // others. The P before it is the sequence as text.
        EXPECT_TRUE(host.calls.contains(QStringLiteral("ModifyAction %1|periodic|P|%2").arg(index).arg(c.attribute)))
            << host.calls.join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(EditAction, WildcardsInAnAnswerAskFirst)
{
    const QString question =
        QStringLiteral("This sequence contains wildcards now. You cannot use a sequence with wildcards as an automatic "
                       "answer for a receive sequence (see 'Actions'). Press OK to use wildcards and remove this "
                       "sequence from the receive sequence answers.");
    // Takes index 0, so that the answer gets index 1 and the Back button later has a record to go
    // to.
    addSend(QStringLiteral("zero"), asciiSequence(QStringLiteral("0")));
    const int answer = addSend(QStringLiteral("reply"), asciiSequence(QStringLiteral("OK")));
    const int receive = addReceive(QStringLiteral("ping"), asciiSequence(QStringLiteral("ping")), answer);
    auto dialog = open(answer);
    const auto ui = controlsOf(*dialog);
    // Puts the cursor behind the two characters, so that F7 appends the wildcard instead of
    // placing it before them.
    ui.EditSequence1->SetCursor(2);
    QTest::keyClick(ui.EditSequence1->picture(), Qt::Key_F7);
    ASSERT_EQ(editorCodes(ui.EditSequence1), QList<int>({'O', 'K', SEQ_WILDCARD}));

    ui.cmdApply->click(); // the default button of the question is Cancel
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].text, question);
    EXPECT_EQ(host.messages[0].buttons, DialogButtons::OkCancel);
    EXPECT_TRUE(host.messages[0].secondIsDefault);
    EXPECT_EQ(host.messages[0].helpContext, 21);
    // Cancel must leave everything as it was: the stored codes, the link from the receive
    // sequence, the unsaved edit and the record shown.
    EXPECT_EQ(codesOf(host.lists.sendSequence(answer).sequence), QList<int>({'O', 'K'}));
    EXPECT_EQ(host.lists.receiveSequence(receive).answerIndex, answer);
    EXPECT_TRUE(ui.cmdApply->isEnabled());
    EXPECT_EQ(dialog->currentIndex(), answer);

    // Queues the consent for the next box; the same edit is then applied again without typing
    // anything.
    host.answers = {DialogAnswer::Ok};
    ui.cmdApply->click();
    EXPECT_EQ(codesOf(host.lists.sendSequence(answer).sequence), QList<int>({'O', 'K', SEQ_WILDCARD}));
    // The sequence now has a wildcard, so the link is cut to -1 and the receive list has to be
    // redrawn.
    EXPECT_EQ(host.lists.receiveSequence(receive).answerIndex, -1);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("RefreshReceiveSeqList1")));

    // Wildcards in a sequence that answers nothing: no question.
    host.messages.clear();
    ui.cmdBack->click();
    // F8 enters the other kind of wildcard, which containsWildcards counts as well.
    QTest::keyClick(ui.EditSequence1->picture(), Qt::Key_F8);
    ui.cmdApply->click();
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_TRUE(host.lists.sendSequence(0).sequence.containsWildcards());
}

// The receive list shows the name of the answering sequence, so renaming that sequence must redraw
// the list too, and only once.
TEST_F(EditAction, ARenamedAnswerRedrawsTheReceiveList)
{
    const int answer = addSend(QStringLiteral("reply"), asciiSequence(QStringLiteral("OK")));
    addReceive(QStringLiteral("ping"), asciiSequence(QStringLiteral("ping")), answer);
    auto dialog = open(answer);
    const auto ui = controlsOf(*dialog);
    ui.txtActionName->setText(QStringLiteral("answer"));
    ui.cmdOK->click();
    EXPECT_EQ(host.calls.filter(QStringLiteral("RefreshReceiveSeqList1")).size(), 1);
    // The receive record holds only the index, so the new name is found through it.
    EXPECT_EQ(host.lists.refreshAnswerName(0), QStringLiteral("answer"));
}

TEST_F(EditAction, DeletingRemapsTheAnswers)
{
    for (int i = 0; i < 6; ++i)
        addSend(QStringLiteral("s%1").arg(i), sequenceOf({i}));
    addReceive(QStringLiteral("r1"), sequenceOf({1}), 1);
    addReceive(QStringLiteral("r2"), sequenceOf({2}), 2);
    addReceive(QStringLiteral("r5"), sequenceOf({5}), 5);
    auto dialog = open(2);
    const auto ui = controlsOf(*dialog);
    // No answer is queued, so the host presses the default button, which confirms the deletion
    // here.
    ui.cmdDelete->click();
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].text,
              QStringLiteral("Deleting a sequence cannot be undone. Besides, one or several Receive Sequences use this "
                             "Send Sequence as an automatic answer. Are you sure to delete this sequence?"));
    // With index 2 removed, the answer 1 lies before the gap and stays, 2 loses its target and
    // becomes -1, and 5 moves down to 4.
    EXPECT_EQ(host.lists.receiveSequence(0).answerIndex, 1);
    EXPECT_EQ(host.lists.receiveSequence(1).answerIndex, -1);
    EXPECT_EQ(host.lists.receiveSequence(2).answerIndex, 4);
    // The dialog stays at index 2, where the next record has moved up.
    EXPECT_EQ(ui.txtActionName->text(), QStringLiteral("s3"));

    host.messages.clear();
    // The remaining answers point to 1 and 4 while s3 is at 2, so the question leaves out the
    // sentence about Receive Sequences.
    ui.cmdDelete->click(); // s3 answers nothing
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].text,
              QStringLiteral("Deleting a sequence cannot be undone. Are you sure to delete this sequence?"));
}

TEST_F(EditAction, StoringTheBlankRecordLeadsForwardToTheNextOne)
{
    addSend(QStringLiteral("first"), asciiSequence(QStringLiteral("1")));
    // There is one record, so index 1 opens the blank one behind it.
    auto dialog = open(1);
    const auto ui = controlsOf(*dialog);
    ui.txtActionName->setText(QStringLiteral("second"));
    typeInto(ui.EditSequence1, QStringLiteral("2"));
    ui.cmdApply->click();
    EXPECT_EQ(host.lists.sendSeqCount(), 2);
    // Apply stays on the record just stored. It is now a real one that can be deleted, and a new
    // blank record at index 2 gives Forward somewhere to go.
    EXPECT_EQ(dialog->currentIndex(), 1);
    EXPECT_TRUE(ui.cmdDelete->isEnabled());
    EXPECT_TRUE(ui.cmdForward->isEnabled());
    EXPECT_TRUE(host.calls.contains(QStringLiteral("AddAction second|2|")));
    ui.cmdForward->click();
    EXPECT_EQ(dialog->currentIndex(), 2);
    EXPECT_TRUE(ui.txtActionName->text().isEmpty());
}

TEST_F(EditAction, FunctionCharactersAndWildcardsCanBeEntered)
{
    // The list is empty, so index 0 is the blank record.
    auto dialog = open(0);
    const auto ui = controlsOf(*dialog);
    ui.txtActionName->setText(QStringLiteral("f"));
    for (Qt::Key key : {Qt::Key_F7, Qt::Key_F8, Qt::Key_F10})
        QTest::keyClick(ui.EditSequence1->picture(), key);
    // Only the presence of the three special codes is checked, not their order or which key gave
    // which.
    const QList<int> codes = editorCodes(ui.EditSequence1);
    EXPECT_TRUE(codes.contains(SEQ_WILDCARD));
    EXPECT_TRUE(codes.contains(SEQ_OPTIONAL));
    EXPECT_TRUE(codes.contains(SEQ_BREAK));
}
