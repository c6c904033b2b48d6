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
    std::unique_ptr<frmEditAction> open(int index) { return openEditDialog<frmEditAction>(host, index); }
};

} // namespace

TEST_F(EditAction, TheIntervalIsCheckedAndCorrected)
{
    struct Case {
        const char* typed;
        const char* shown; // the box after the check
        bool passes;
        int storedMs;      // after the second attempt
    };
    const Case cases[] = {
        {"0", "0.01", false, 10},      {"abc", "0.01", false, 10},   {"10000", "9999", false, 9999000},
        {"0.25", "0.25", true, 250},   {"5", "5", true, 5000},       {"9999", "9999", true, 9999000},
        {"-1", "0.01", false, 10},     {"0.005", "0.01", false, 10}, {"1.0", "1", true, 1000},
        {"  2.5 ", "2.5", true, 2500}, {"", "0.01", false, 10},
    };
    const int index = addSend(QStringLiteral("tick"), asciiSequence(QStringLiteral("T")));
    for (const Case& c : cases) {
        auto dialog = open(index);
        dialog->txtInterval->setText(QString::fromLatin1(c.typed));
        host.messages.clear();
        dialog->cmdApply->click();
        EXPECT_EQ(dialog->txtInterval->text(), QString::fromLatin1(c.shown)) << c.typed;
        if (c.passes) {
            EXPECT_TRUE(host.messages.isEmpty()) << c.typed;
        } else {
            ASSERT_EQ(host.messages.size(), 1) << c.typed;
            EXPECT_EQ(host.messages[0].text, QStringLiteral("Illegal value. Please correct."));
            EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
            EXPECT_EQ(host.messages[0].title, QStringLiteral("Edit Send Sequence"));
            EXPECT_TRUE(dialog->cmdApply->isEnabled()) << "nothing stored";
            EXPECT_EQ(host.lists.sendSequence(index).repeatIntervalMs, kDefaultRepeatIntervalMs);
            host.messages.clear();
            dialog->cmdApply->click();
            EXPECT_TRUE(host.messages.isEmpty()) << "the corrected value passes";
        }
        EXPECT_FALSE(dialog->cmdApply->isEnabled()) << c.typed;
        EXPECT_EQ(host.lists.sendSequence(index).repeatIntervalMs, c.storedMs) << c.typed;
        host.lists.sendSequence(index).repeatIntervalMs = kDefaultRepeatIntervalMs;
    }
}

TEST_F(EditAction, LeavingTheIntervalBoxChecksIt)
{
    const int index = addSend(QStringLiteral("tick"), asciiSequence(QStringLiteral("T")));
    auto dialog = open(index);
    dialog->chkRepeat->setChecked(true);
    dialog->txtInterval->setFocus();
    QTest::keyClicks(dialog->txtInterval, QStringLiteral("x7"));
    EXPECT_EQ(desktop.beeps, 1) << "a letter is refused";
    dialog->txtInterval->setText(QStringLiteral("20000"));
    dialog->txtActionName->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(host.messageTexts(), QStringList({QStringLiteral("Illegal value. Please correct.")}));
    EXPECT_EQ(dialog->txtInterval->text(), QStringLiteral("9999"));
    EXPECT_EQ(QApplication::focusWidget(), dialog->txtInterval);
}

TEST_F(EditAction, TheStoredIntervalShowsInSeconds)
{
    struct Case {
        int ms;
        const char* shown;
    };
    const Case cases[] = {{5000, "5"}, {250, "0.25"}, {10, "0.01"}, {1234567, "1234.567"}, {9999000, "9999"}};
    for (const Case& c : cases) {
        const int index = addSend(QStringLiteral("p"), asciiSequence(QStringLiteral("P")));
        host.lists.sendSequence(index).repeatIntervalMs = c.ms;
        auto dialog = open(index);
        EXPECT_EQ(dialog->txtInterval->text(), QString::fromLatin1(c.shown)) << c.ms;
        EXPECT_FALSE(dialog->cmdApply->isEnabled());
    }
}

TEST_F(EditAction, RepeatMakesThePeriodicAttribute)
{
    struct Case {
        int storedRepeat;
        bool tick;
        const char* attribute;
    };
    const Case cases[] = {{0, true, "R"}, {1, false, ""}, {0, false, ""}, {1, true, "R"}, {7, true, "R"}};
    for (const Case& c : cases) {
        host.calls.clear();
        const int index = addSend(QStringLiteral("p"), asciiSequence(QStringLiteral("P")));
        host.lists.sendSequence(index).repeat = static_cast<qint16>(c.storedRepeat);
        auto dialog = open(index);
        EXPECT_EQ(dialog->chkRepeat->isChecked(), c.storedRepeat > 0);
        EXPECT_EQ(dialog->txtInterval->isEnabled(), c.storedRepeat > 0);
        dialog->chkRepeat->setChecked(c.tick);
        EXPECT_EQ(dialog->txtInterval->isEnabled(), c.tick);
        EXPECT_EQ(dialog->labInterval[0]->isEnabled(), c.tick);
        dialog->txtActionName->setText(QStringLiteral("periodic"));
        dialog->cmdOK->click();
        EXPECT_EQ(host.lists.sendSequence(index).repeat, c.tick ? 1 : 0);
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
    addSend(QStringLiteral("zero"), asciiSequence(QStringLiteral("0")));
    const int answer = addSend(QStringLiteral("reply"), asciiSequence(QStringLiteral("OK")));
    const int receive = addReceive(QStringLiteral("ping"), asciiSequence(QStringLiteral("ping")), answer);
    auto dialog = open(answer);
    dialog->EditSequence1->SetCursor(2);
    QTest::keyClick(dialog->EditSequence1->picture(), Qt::Key_F7);
    ASSERT_EQ(editorCodes(dialog->EditSequence1), QList<int>({'O', 'K', SEQ_WILDCARD}));

    dialog->cmdApply->click(); // the default button of the question is Cancel
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].text, question);
    EXPECT_EQ(host.messages[0].buttons, DialogButtons::OkCancel);
    EXPECT_TRUE(host.messages[0].secondIsDefault);
    EXPECT_EQ(host.messages[0].helpContext, 21);
    EXPECT_EQ(codesOf(host.lists.sendSequence(answer).sequence), QList<int>({'O', 'K'}));
    EXPECT_EQ(host.lists.receiveSequence(receive).answerIndex, answer);
    EXPECT_TRUE(dialog->cmdApply->isEnabled());
    EXPECT_EQ(dialog->currentIndex(), answer);

    host.answers = {DialogAnswer::Ok};
    dialog->cmdApply->click();
    EXPECT_EQ(codesOf(host.lists.sendSequence(answer).sequence), QList<int>({'O', 'K', SEQ_WILDCARD}));
    EXPECT_EQ(host.lists.receiveSequence(receive).answerIndex, -1);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("RefreshReceiveSeqList1")));

    // Wildcards in a sequence that answers nothing: no question.
    host.messages.clear();
    dialog->cmdBack->click();
    QTest::keyClick(dialog->EditSequence1->picture(), Qt::Key_F8);
    dialog->cmdApply->click();
    EXPECT_TRUE(host.messages.isEmpty());
    EXPECT_TRUE(host.lists.sendSequence(0).sequence.containsWildcards());
}

TEST_F(EditAction, ARenamedAnswerRedrawsTheReceiveList)
{
    const int answer = addSend(QStringLiteral("reply"), asciiSequence(QStringLiteral("OK")));
    addReceive(QStringLiteral("ping"), asciiSequence(QStringLiteral("ping")), answer);
    auto dialog = open(answer);
    dialog->txtActionName->setText(QStringLiteral("answer"));
    dialog->cmdOK->click();
    EXPECT_EQ(host.calls.filter(QStringLiteral("RefreshReceiveSeqList1")).size(), 1);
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
    dialog->cmdDelete->click();
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].text,
              QStringLiteral("Deleting a sequence cannot be undone. Besides, one or several Receive Sequences use this "
                             "Send Sequence as an automatic answer. Are you sure to delete this sequence?"));
    EXPECT_EQ(host.lists.receiveSequence(0).answerIndex, 1);
    EXPECT_EQ(host.lists.receiveSequence(1).answerIndex, -1);
    EXPECT_EQ(host.lists.receiveSequence(2).answerIndex, 4);
    EXPECT_EQ(dialog->txtActionName->text(), QStringLiteral("s3"));

    host.messages.clear();
    dialog->cmdDelete->click(); // s3 answers nothing
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].text,
              QStringLiteral("Deleting a sequence cannot be undone. Are you sure to delete this sequence?"));
}

TEST_F(EditAction, StoringTheBlankRecordLeadsForwardToTheNextOne)
{
    addSend(QStringLiteral("first"), asciiSequence(QStringLiteral("1")));
    auto dialog = open(1);
    dialog->txtActionName->setText(QStringLiteral("second"));
    typeInto(dialog->EditSequence1, QStringLiteral("2"));
    dialog->cmdApply->click();
    EXPECT_EQ(host.lists.sendSeqCount(), 2);
    EXPECT_EQ(dialog->currentIndex(), 1);
    EXPECT_TRUE(dialog->cmdDelete->isEnabled());
    EXPECT_TRUE(dialog->cmdForward->isEnabled());
    EXPECT_TRUE(host.calls.contains(QStringLiteral("AddAction second|2|")));
    dialog->cmdForward->click();
    EXPECT_EQ(dialog->currentIndex(), 2);
    EXPECT_TRUE(dialog->txtActionName->text().isEmpty());
}

TEST_F(EditAction, FunctionCharactersAndWildcardsCanBeEntered)
{
    auto dialog = open(0);
    dialog->txtActionName->setText(QStringLiteral("f"));
    for (Qt::Key key : {Qt::Key_F7, Qt::Key_F8, Qt::Key_F10})
        QTest::keyClick(dialog->EditSequence1->picture(), key);
    const QList<int> codes = editorCodes(dialog->EditSequence1);
    EXPECT_TRUE(codes.contains(SEQ_WILDCARD));
    EXPECT_TRUE(codes.contains(SEQ_OPTIONAL));
    EXPECT_TRUE(codes.contains(SEQ_BREAK));
}
