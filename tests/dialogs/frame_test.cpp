// What both edit dialogs share: the blank record, Enter chaining, navigation and its
// question, OK/Apply/Cancel/Delete, the documentation box and the edit mode. Each
// test runs on the Send and on the Receive dialog.
#include "core/rtftext.h"
#include "dialogrig.h"

#include "controls/editsequence/editsequence.h"
#include "dialogs/frmeditaction.h"
#include "dialogs/frmeditevent.h"
#include "output/gui/clprojectnotesmgr.h"
#include "core/shortcuts.h"
#include "settings/dialogs/dialogwidgets.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QInputMethodEvent>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {

// The helpers take a send flag and route to the Send or the Receive side, so one test body can
// drive both dialogs in a loop over kVariants. Both passes of such a loop share one host: the two
// lists are separate, but recorded calls, messages, options and the sequence clipboard carry over
// from the Send pass to the Receive pass. A test that counts or compares those has to clear them
// itself. AFailedApplyKeepsTheRecordAndTheDialog works on the Send dialog alone, because it needs
// that dialog's interval field.
class Frame : public DialogRig {
protected:
    // The dialog works on the fixture's host unless another one is passed. Such a host must be
    // declared before the returned pointer, so that it is destroyed after the dialog.
    std::unique_ptr<SequenceDialogFrame> open(bool send, int index, TestHost* other = nullptr)
    {
        TestHost& h = other ? *other : host;
        if (send)
            return openEditDialog<frmEditAction>(h, index);
        return openEditDialog<frmEditEvent>(h, index);
    }
    // Returns the index to open the new record with, which saves a test from assuming that the
    // list was empty.
    int add(bool send, const QString& name, const ClSequence& sequence)
    {
        return send ? addSend(name, sequence) : addReceive(name, sequence);
    }
    int count(bool send) const { return send ? host.lists.sendSeqCount() : host.lists.receiveSeqCount(); }
    // The index may also equal count(): that slot is the blank record behind the stored ones, and
    // its name reads as empty.
    QString nameOf(bool send, int index)
    {
        return send ? host.lists.sendSequence(index).name : host.lists.receiveSequence(index).name;
    }
    ClSequence sequenceAt(bool send, int index)
    {
        return send ? host.lists.sendSequence(index).sequence : host.lists.receiveSequence(index).sequence;
    }
    QString documentationOf(bool send, int index)
    {
        return send ? host.lists.sendSequence(index).documentation
                    : host.lists.receiveSequence(index).documentation;
    }
    // The beginning of the entry that the host records when a new record is stored;
    // callsStarting() takes it as its prefix.
    static QString addCall(bool send) { return send ? QStringLiteral("AddAction") : QStringLiteral("AddEvent"); }
    QStringList callsStarting(const QString& prefix) const
    {
        QStringList out;
        for (const QString& c : host.calls)
            if (c.startsWith(prefix))
                out << c;
        return out;
    }
    // Types real keys instead of setting the text, because setPlainText() does not count as an
    // edit by the user: Apply stays disabled after it, as the popup test relies on.
    static void typeDoc(SequenceDialogFrame& dialog, const QString& text)
    {
        QTest::keyClicks(controlsOf(dialog).rtfDoc, text);
    }
};

// Send runs first, then Receive. A failure message that streams the flag shows 1 for Send and 0
// for Receive.
const bool kVariants[] = {true, false};

} // namespace

TEST_F(Frame, OpeningOnTheBlankRecord)
{
    for (bool send : kVariants) {
        add(send, QStringLiteral("one"), asciiSequence(QStringLiteral("A")));
        add(send, QStringLiteral("two"), asciiSequence(QStringLiteral("B")));
        // Two stored records take the indexes 0 and 1, so the blank record is at 2. An index
        // beyond that, here 99, is pulled back to it.
        auto dialog = open(send, 99);
        const auto ui = controlsOf(*dialog);
        EXPECT_EQ(dialog->currentIndex(), 2) << send;
        EXPECT_EQ(ui.lblIndex->text(), QStringLiteral("2"));
        EXPECT_FALSE(ui.cmdDelete->isEnabled());
        // Qt clicks a dialog's default button on Enter. On the blank record Enter has to store and
        // start the next record instead, so OK may be the default only on a stored one.
        EXPECT_FALSE(ui.cmdOK->isDefault());
        EXPECT_FALSE(ui.cmdApply->isEnabled());
        // The blank record is the last position, so there is nothing to go forward to, while the
        // stored records lie behind "<".
        EXPECT_FALSE(ui.cmdForward->isEnabled());
        EXPECT_TRUE(ui.cmdBack->isEnabled());
        EXPECT_FALSE(ui.rtfDoc->isEnabled());
        EXPECT_EQ(ui.rtfDoc->toPlainText(),
                  ClProjectNotesMgr::placeholderText(ClProjectNotesMgr::NOTE_NEW_SEQUENCE));
        EXPECT_EQ(QApplication::focusWidget(), ui.txtName);
        EXPECT_EQ(ui.comboChecksumSpec->currentText(), QStringLiteral("# (off, no checksum)"));
        EXPECT_EQ(ui.tabStrip->currentIndex(), 0);

        // A stored record: Delete and the default OK.
        ui.cmdBack->click();
        EXPECT_EQ(dialog->currentIndex(), 1);
        EXPECT_EQ(ui.txtName->text(), QStringLiteral("two"));
        EXPECT_TRUE(ui.cmdDelete->isEnabled());
        EXPECT_TRUE(ui.cmdOK->isDefault());
        EXPECT_TRUE(ui.rtfDoc->isEnabled());
        EXPECT_FALSE(ui.cmdApply->isEnabled()) << "a record just shown is not modified";
    }
}

// Enter takes two different paths here: with an empty editor it only moves the focus from the name
// to the editor, and with a filled one it stores the record and shows the next blank one.
TEST_F(Frame, EnterOnTheBlankRecordStoresItAndStartsTheNext)
{
    for (bool send : kVariants) {
        auto dialog = open(send, 0);
        const auto ui = controlsOf(*dialog);
        QTest::keyClicks(ui.txtName, QStringLiteral("first"));
        pressEnter(ui.txtName);
        EXPECT_EQ(count(send), 0) << "an empty editor only takes the focus";
        EXPECT_EQ(QApplication::focusWidget(), ui.EditSequence1->picture());
        EXPECT_FALSE(dialog->isHidden());

        // Mode 1 takes hexadecimal digits, two for each character: 41420D becomes the three codes
        // 0x41, 0x42 and 0x0D.
        ui.OptionEditMode[1]->click();
        typeInto(ui.EditSequence1, QStringLiteral("41420D"));
        pressEnter(ui.EditSequence1->picture());
        ASSERT_EQ(count(send), 1) << send;
        EXPECT_EQ(nameOf(send, 0), QStringLiteral("first"));
        EXPECT_EQ(codesOf(sequenceAt(send, 0)), QList<int>({0x41, 0x42, 0x0D}));
        EXPECT_EQ(callsStarting(addCall(send)).size(), 1);
        // The recorded call carries the sequence in hexadecimal between bars, so this checks what
        // was handed to the host and not only what the list holds.
        EXPECT_TRUE(callsStarting(addCall(send)).value(0).contains(QStringLiteral("|41 42 0D|")))
            << callsStarting(addCall(send)).value(0).toStdString();
        EXPECT_EQ(dialog->currentIndex(), 1) << "the next blank record";
        EXPECT_TRUE(ui.txtName->text().isEmpty());
        EXPECT_EQ(ui.EditSequence1->size(), 0);
        EXPECT_EQ(QApplication::focusWidget(), ui.txtName);
        EXPECT_FALSE(ui.cmdApply->isEnabled());

        // No click is needed first: the focus is already back in the name field, so records can be
        // entered one after another from the keyboard.
        QTest::keyClicks(ui.txtName, QStringLiteral("second"));
        typeInto(ui.EditSequence1, QStringLiteral("31"));
        // The editor is already filled, so this Enter in the name field stores at once, unlike the
        // first one above.
        pressEnter(ui.txtName);
        ASSERT_EQ(count(send), 2);
        EXPECT_EQ(nameOf(send, 1), QStringLiteral("second"));
        EXPECT_EQ(host.callCount(QStringLiteral("EnableSave")) > 0, true);
        // The chosen mode is written to the host's options, which the Receive pass shares, so it
        // is put back for the next dialog.
        ui.OptionEditMode[0]->click();
    }
}

// Ctrl+Enter and Shift+Ctrl+Enter are the editor's shortcuts for CR and LF: on the blank
// record they go into the sequence and neither store the record nor move on.
TEST_F(Frame, CtrlEnterInTheEditorIsACharacterNotTheFormsEnter)
{
    // The shortcut table is shared by the whole program, so the test loads the defaults it depends
    // on. The guard below resets the table even when a failed ASSERT leaves the function early.
    userShortcutsFromString(kDefaultUserShortcuts, userShortcutTable());
    const auto resetTable = qScopeGuard([] { resetUserShortcuts(userShortcutTable()); });
    for (bool send : kVariants) {
        auto dialog = open(send, 0);
        const auto ui = controlsOf(*dialog);
        QTest::keyClicks(ui.txtName, QStringLiteral("line"));
        pressEnter(ui.txtName);
        QWidget* editor = ui.EditSequence1->picture();
        // An ASSERT, because the key presses below go to the editor directly and would prove
        // little about Enter if the focus were elsewhere.
        ASSERT_EQ(QApplication::focusWidget(), editor);
        typeInto(ui.EditSequence1, QStringLiteral("ok"));
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(count(send), 0) << send;
        EXPECT_EQ(dialog->currentIndex(), 0);
        // Ctrl+Enter gave 13 and Shift+Ctrl+Enter gave 10, in the order they were pressed.
        EXPECT_EQ(editorCodes(ui.EditSequence1), QList<int>({'o', 'k', 13, 10})) << send;
        // Enter without a modifier is still the form's own key: it stores the record, including
        // the two line end characters typed before.
        pressEnter(editor);
        ASSERT_EQ(count(send), 1) << send;
        EXPECT_EQ(codesOf(sequenceAt(send, 0)), QList<int>({'o', 'k', 13, 10}));
    }
}

// "<" from a changed record 1 asks once and then moves to record 0 with either answer; the answer
// only decides whether the new name is stored or dropped.
TEST_F(Frame, LeavingAModifiedRecordAsks)
{
    struct Case {
        DialogAnswer answer;
        bool stored;
    };
    const Case cases[] = {{DialogAnswer::No, false}, {DialogAnswer::Yes, true}};
    for (bool send : kVariants) {
        for (const Case& c : cases) {
            // Each case needs exactly "zero" at 0 and "one" at 1. The case before left its records
            // behind, one of them possibly renamed, so the list is emptied first.
            if (send)
                host.lists.sendSeq_initList();
            else
                host.lists.receiveSeq_initList();
            add(send, QStringLiteral("zero"), asciiSequence(QStringLiteral("0")));
            add(send, QStringLiteral("one"), asciiSequence(QStringLiteral("1")));
            auto dialog = open(send, 1);
            const auto ui = controlsOf(*dialog);
            ui.txtName->setText(QStringLiteral("renamed"));
            EXPECT_TRUE(ui.cmdApply->isEnabled());
            host.messages.clear();
            // Answers are queued before the click, because the question is asked and answered
            // while click() is still running.
            host.answers = {c.answer};
            ui.cmdBack->click();
            ASSERT_EQ(host.messages.size(), 1);
            EXPECT_EQ(host.messages[0].text,
                      QStringLiteral("The current sequence has been modified. Do you want to apply the new sequence? "
                                     "(Choose 'No' to discard the changes.)"));
            EXPECT_EQ(host.messages[0].buttons, DialogButtons::YesNo);
            EXPECT_EQ(host.messages[0].title, dialog->windowTitle());
            EXPECT_EQ(dialog->currentIndex(), 0);
            // Looks at record 1 although the dialog now shows record 0: the answer concerns the
            // record that was left.
            EXPECT_EQ(nameOf(send, 1), c.stored ? QStringLiteral("renamed") : QStringLiteral("one"));
            // An unmodified record moves without a question.
            host.messages.clear();
            ui.cmdForward->click();
            EXPECT_TRUE(host.messages.isEmpty());
            EXPECT_EQ(dialog->currentIndex(), 1);
        }
    }
}

// An interval of 0 is not accepted. The apply fails, the record stays as it was, and the dialog
// puts a valid interval into its field, so the next OK succeeds with 10 ms.
TEST_F(Frame, AFailedApplyKeepsTheRecordAndTheDialog)
{
    addSend(QStringLiteral("zero"), asciiSequence(QStringLiteral("0")));
    addSend(QStringLiteral("one"), asciiSequence(QStringLiteral("1")));
    host.lists.currentSendSeqIndex = 1;
    // Created as its own type and not through open(), which returns the base shared with the
    // Receive dialog; the interval field belongs to Send only. The record to show therefore has to
    // be selected in the list beforehand.
    frmEditAction dialog(host);
    const auto ui = controlsOf(dialog);
    ASSERT_TRUE(showAndActivate(dialog));
    ui.txtInterval->setText(QStringLiteral("0"));
    ui.txtActionName->setText(QStringLiteral("renamed"));
    // Yes answers the question whether to apply the changes, and Ok closes the message about the
    // interval that follows it.
    host.answers = {DialogAnswer::Yes, DialogAnswer::Ok};
    ui.cmdBack->click();
    EXPECT_EQ(dialog.currentIndex(), 1) << "\"<\" does not move";
    EXPECT_EQ(host.lists.sendSequence(1).name, QStringLiteral("one"));
    // The change is still pending after the failed attempt, so the new name is not lost and can be
    // applied again.
    EXPECT_TRUE(ui.cmdApply->isEnabled());
    ui.cmdOK->click();
    EXPECT_TRUE(dialog.isVisible() == false) << "the corrected interval passes the second time";
    EXPECT_EQ(host.lists.sendSequence(1).name, QStringLiteral("renamed"));
    EXPECT_EQ(host.lists.sendSequence(1).repeatIntervalMs, 10);
}

// A record with neither a name nor a sequence cannot stay in the list. OK removes it without the
// question that Delete asks, since emptying both fields already shows the intent.
TEST_F(Frame, EmptyingAStoredRecordAndOkRemovesIt)
{
    for (bool send : kVariants) {
        add(send, QStringLiteral("a"), asciiSequence(QStringLiteral("A")));
        add(send, QStringLiteral("b"), asciiSequence(QStringLiteral("B")));
        add(send, QStringLiteral("c"), asciiSequence(QStringLiteral("C")));
        auto dialog = open(send, 1);
        const auto ui = controlsOf(*dialog);
        host.messages.clear();
        // Blanks alone count as no name; together with the cleared editor this makes the record
        // empty.
        ui.txtName->setText(QStringLiteral("   "));
        ui.EditSequence1->clear();
        ui.cmdOK->click();
        EXPECT_TRUE(host.messages.isEmpty()) << "no delete question";
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        ASSERT_EQ(count(send), 2);
        // Of a, b and c the middle one was removed, so c moved from index 2 to index 1.
        EXPECT_EQ(nameOf(send, 1), QStringLiteral("c")) << "the records behind move down";
        if (send)
            host.lists.sendSeq_initList();
        else
            host.lists.receiveSeq_initList();
    }
}

// After a deletion the index stays the same and the record that moved down to it is shown; when
// none is left, that is the blank record.
TEST_F(Frame, DeleteAsksThenShowsTheRecordAtTheIndex)
{
    for (bool send : kVariants) {
        add(send, QStringLiteral("a"), asciiSequence(QStringLiteral("A")));
        add(send, QStringLiteral("b"), asciiSequence(QStringLiteral("B")));
        auto dialog = open(send, 0);
        const auto ui = controlsOf(*dialog);
        // Only the first question gets this answer, which keeps both records. The later clicks
        // have no answer queued, and the host's default one confirms the deletion.
        host.answers = {DialogAnswer::Cancel};
        ui.cmdDelete->click();
        EXPECT_EQ(count(send), 2);
        host.messages.clear();
        ui.cmdDelete->click();
        ASSERT_EQ(host.messages.size(), 1);
        EXPECT_EQ(host.messages[0].text,
                  QStringLiteral("Deleting a sequence cannot be undone. Are you sure to delete this sequence?"));
        EXPECT_EQ(host.messages[0].buttons, DialogButtons::OkCancel);
        EXPECT_EQ(count(send), 1);
        // Record a at index 0 is gone and b took its place, so the dialog shows b without having
        // moved.
        EXPECT_EQ(ui.txtName->text(), QStringLiteral("b"));
        EXPECT_FALSE(ui.cmdApply->isEnabled());
        // Deletes the last stored record. Index 0 is now the blank record, with no neighbour on
        // either side.
        ui.cmdDelete->click();
        EXPECT_EQ(count(send), 0);
        EXPECT_EQ(dialog->currentIndex(), 0);
        EXPECT_FALSE(ui.cmdDelete->isEnabled()) << "the blank record";
        EXPECT_FALSE(ui.cmdForward->isEnabled());
        EXPECT_FALSE(ui.cmdBack->isEnabled());
    }
}

// The list always needs room for the blank record, so a list made for 3 holds only 2 stored ones.
// Storing the third must fail without losing the typed text or closing the dialog, whichever way
// it was requested.
TEST_F(Frame, AFullListKeepsWhatWasTypedAndTheDialogOpen)
{
    enum Way { Ok, Apply, Enter };
    for (bool send : kVariants) {
        for (Way way : {Ok, Apply, Enter}) {
            // A fresh host for each combination, because the messages are compared as a whole list
            // and the calls must not contain an earlier EnableSave.
            TestHost full(3);
            for (const char* name : {"a", "b"}) {
                if (send) {
                    // The name goes into the blank slot at index count first, and adding the
                    // element then turns that slot into a stored record: "a" is written to 0 and
                    // the count becomes 1, then "b" is written to 1.
                    full.lists.sendSequence(full.lists.sendSeqCount()).name = QLatin1String(name);
                    full.lists.sendSeq_addNewElement();
                } else {
                    full.lists.receiveSequence(full.lists.receiveSeqCount()).name = QLatin1String(name);
                    full.lists.receiveSeq_addNewElement();
                }
            }
            auto dialog = open(send, 2, &full);
            const auto ui = controlsOf(*dialog);
            QTest::keyClicks(ui.txtName, QStringLiteral("third"));
            typeInto(ui.EditSequence1, QStringLiteral("XY"));
            // With the editor filled, Enter in the name field tries to store and does not just
            // move the focus, so all three ways end at the full list.
            if (way == Ok)
                ui.cmdOK->click();
            else if (way == Apply)
                ui.cmdApply->click();
            else
                pressEnter(ui.txtName);
            EXPECT_EQ(full.listMessages, QStringList({send ? QStringLiteral("Maximum number of Send Sequences reached")
                                                           : QStringLiteral("Maximum number of Receive Sequences reached")}))
                << send << way;
            EXPECT_TRUE(dialog->isVisible()) << way;
            EXPECT_EQ(ui.txtName->text(), QStringLiteral("third"));
            EXPECT_EQ(editorCodes(ui.EditSequence1), QList<int>({'X', 'Y'}));
            EXPECT_TRUE(ui.cmdApply->isEnabled()) << "still modified";
            EXPECT_EQ(dialog->currentIndex(), 2);
            EXPECT_EQ(send ? full.lists.sendSeqCount() : full.lists.receiveSeqCount(), 2);
            // The typed data must not be left in the list's blank slot when adding it fails; it
            // may live on in the dialog's fields only.
            EXPECT_TRUE((send ? full.lists.sendSequence(2).name : full.lists.receiveSequence(2).name).isEmpty())
                << "the blank record is untouched";
            EXPECT_FALSE(full.calls.contains(QStringLiteral("EnableSave")));
        }
    }
}

// While the name is being replaced the record has no content for a moment. The box is disabled
// then, but its text must survive and not give way to a placeholder.
TEST_F(Frame, RetypingTheNameKeepsTheDocumentation)
{
    for (bool send : kVariants) {
        auto dialog = open(send, 0);
        const auto ui = controlsOf(*dialog);
        QTest::keyClicks(ui.txtName, QStringLiteral("a"));
        EXPECT_TRUE(ui.rtfDoc->isEnabled());
        EXPECT_EQ(ui.rtfDoc->toPlainText(), ClProjectNotesMgr::placeholderText(ClProjectNotesMgr::NOTE_EDITABLE));
        // The first key replaces the placeholder, so the box holds the typed words alone.
        typeDoc(*dialog, QStringLiteral("how it works"));
        EXPECT_EQ(ui.rtfDoc->toPlainText(), QStringLiteral("how it works"));
        // Removes the only letter of the name, which leaves the record without a name until "b" is
        // typed.
        QTest::keyClick(ui.txtName, Qt::Key_Backspace);
        EXPECT_FALSE(ui.rtfDoc->isEnabled()) << "no content for a moment";
        EXPECT_EQ(ui.rtfDoc->toPlainText(), QStringLiteral("how it works"));
        QTest::keyClicks(ui.txtName, QStringLiteral("b"));
        EXPECT_TRUE(ui.rtfDoc->isEnabled());
        EXPECT_EQ(ui.rtfDoc->toPlainText(), QStringLiteral("how it works"));
        typeInto(ui.EditSequence1, QStringLiteral("Z"));
        ui.cmdApply->click();
        ASSERT_EQ(count(send), 1);
        EXPECT_EQ(nameOf(send, 0), QStringLiteral("b"));
        // Searches for the words instead of comparing the whole text, because documentation is
        // stored as RTF with its markup around them.
        EXPECT_TRUE(documentationOf(send, 0).contains(QStringLiteral("how it works")));
    }
}

// Dead keys, compose and the input methods of other scripts give text without a key
// press; it is an edit of the record all the same, and Apply stores it.
TEST_F(Frame, TextOfAnInputMethodIsAnEditOfTheDocumentation)
{
    for (bool send : kVariants) {
        add(send, QStringLiteral("stored"), asciiSequence(QStringLiteral("A")));
        auto dialog = open(send, 0);
        const auto ui = controlsOf(*dialog);
        ASSERT_FALSE(ui.cmdApply->isEnabled());
        ui.rtfDoc->setFocus();
        // An input method first shows provisional text and commits the final text later. The two
        // events copy that order: this one has only the provisional part, which is not yet part of
        // the document.
        QInputMethodEvent composing(QStringLiteral("e"), {});
        QApplication::sendEvent(ui.rtfDoc, &composing);
        EXPECT_FALSE(ui.cmdApply->isEnabled()) << "nothing is committed while composing";
        QInputMethodEvent committed;
        committed.setCommitString(QStringLiteral("é 中文"));
        QApplication::sendEvent(ui.rtfDoc, &committed);
        EXPECT_EQ(ui.rtfDoc->toPlainText(), QStringLiteral("é 中文")) << "the placeholder went";
        EXPECT_TRUE(ui.cmdApply->isEnabled()) << send;
        ui.cmdApply->click();
        RtfText stored;
        // The text is read back through the RTF reader, which shows that accented and Chinese
        // characters survive being stored and not just being displayed.
        ASSERT_TRUE(rtfToText(documentationOf(send, 0), stored));
        EXPECT_EQ(stored.plainText(), QStringLiteral("é 中文")) << send;
    }
}

// On a new record the name decides whether documentation can be written: a typed sequence makes
// the record modified but does not yet enable the box.
TEST_F(Frame, TheDocumentationBoxFollowsTheContent)
{
    for (bool send : kVariants) {
        auto dialog = open(send, 0);
        const auto ui = controlsOf(*dialog);
        typeInto(ui.EditSequence1, QStringLiteral("Q"));
        EXPECT_FALSE(ui.rtfDoc->isEnabled()) << "the typed sequence is not stored yet";
        EXPECT_TRUE(ui.cmdApply->isEnabled());
        QTest::keyClicks(ui.txtName, QStringLiteral(" "));
        EXPECT_FALSE(ui.rtfDoc->isEnabled()) << "a blank name is none";
        // The name is now a blank followed by "n", and one visible character is enough to enable
        // the box.
        QTest::keyClicks(ui.txtName, QStringLiteral("n"));
        EXPECT_TRUE(ui.rtfDoc->isEnabled());
        EXPECT_EQ(ui.rtfDoc->toPlainText(), ClProjectNotesMgr::placeholderText(ClProjectNotesMgr::NOTE_EDITABLE));
    }
}

// The pages of the third section are filled after the documentation and the buttons
// exist; Tab still goes from their tabs into the shown page and from there on to the
// documentation, and on to the buttons, so Send periodically or the answer can be set
// from the keyboard.
TEST_F(Frame, TabGoesFromTheSettingsTabsIntoTheirPageThenThroughTheDocumentation)
{
    for (bool send : kVariants) {
        add(send, QStringLiteral("one"), asciiSequence(QStringLiteral("A")));
        auto dialog = open(send, 0);
        const auto ui = controlsOf(*dialog);
        ASSERT_TRUE(ui.rtfDoc->isEnabled());
        QWidget* page = ui.tabStrip->currentWidget();
        ui.tabStrip->tabBar()->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), ui.tabStrip->tabBar());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // The loop below only runs while the focus is inside the page, so it would prove nothing
        // if the first Tab had already missed it.
        ASSERT_TRUE(page->isAncestorOf(QApplication::focusWidget()))
            << send << " went to " << QApplication::focusWidget()->objectName().toStdString();
        // The pages of the two dialogs need not have the same number of controls, so Tab is
        // pressed until the focus leaves the page. The limit of 10 ends the loop should the focus
        // circle inside it.
        for (int i = 0; i < 10 && page->isAncestorOf(QApplication::focusWidget()); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), ui.rtfDoc) << send;
        // The box has other controls beside it: Tab leaves it and types nothing.
        const QString notes = ui.rtfDoc->toPlainText();
        // A QTextEdit inserts a tab character by default, so both are checked: the focus moves on
        // and the text stays the same.
        QTest::keyClick(ui.rtfDoc, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), ui.rtfDoc) << send;
        EXPECT_EQ(ui.rtfDoc->toPlainText(), notes) << send;
    }
}

// Showing the stored mode must not be reported back to the window as a choice. Only a click on an
// option is, and that click also updates the shared options and the editor.
TEST_F(Frame, EditModeReachesTheWindowOnlyFromTheUser)
{
    host.options.textSetup.sequenceEditMode = 2;
    for (bool send : kVariants) {
        // The recorded calls are cleared and the mode is set again in each pass, since the Send
        // pass leaves a call for mode 1 and the option at 1.
        host.calls.clear();
        host.options.textSetup.sequenceEditMode = 2;
        auto dialog = open(send, 0);
        const auto ui = controlsOf(*dialog);
        EXPECT_TRUE(ui.OptionEditMode[2]->isChecked());
        EXPECT_EQ(ui.EditSequence1->EditMode(), 2);
        EXPECT_EQ(host.callCount(QStringLiteral("setSequencesDisplayMode 2")), 0) << "loading tells nobody";
        ui.OptionEditMode[1]->click();
        EXPECT_EQ(host.callCount(QStringLiteral("setSequencesDisplayMode 1")), 1);
        EXPECT_EQ(ui.EditSequence1->EditMode(), 1);
        EXPECT_EQ(host.options.textSetup.sequenceEditMode, 1);
        EXPECT_FALSE(ui.cmdApply->isEnabled()) << "the mode is no change of the record";
    }
}

TEST_F(Frame, TheChecksumSpecificationIsStoredAsTyped)
{
    struct Case {
        const char* typed;
        const char* stored;
    };
    // Text with nothing in front of its # is stored as an empty specification. Anything else is
    // kept literally with its comment, even if the area is invalid: "MOD256 # sum" stays whole,
    // while "   # only a comment" becomes empty.
    const Case cases[] = {
        {"", ""},
        {"# (off, no checksum)", ""},
        {"   # only a comment", ""},
        {"MOD256 # sum", "MOD256 # sum"},
        {"(2, -2) LRC", "(2, -2) LRC"},
        {"(99999) MOD256 # invalid area", "(99999) MOD256 # invalid area"},
    };
    for (bool send : kVariants) {
        const int index = add(send, QStringLiteral("x"), sequenceOf({1, 2, 3, 4}));
        for (const Case& c : cases) {
            // OK closes the dialog, so every case opens a new one on the same record.
            auto dialog = open(send, index);
            const auto ui = controlsOf(*dialog);
            ui.comboChecksumSpec->setEditText(QString::fromLatin1(c.typed));
            ui.cmdOK->click();
            const QString stored = send ? host.lists.sendSequence(index).checksumSpec
                                        : host.lists.receiveSequence(index).checksumSpec;
            EXPECT_EQ(stored, QString::fromLatin1(c.stored)) << c.typed;
        }
    }
}

TEST_F(Frame, ThePreviewShowsTheChecksumOfTheEditedSequence)
{
    for (bool send : kVariants) {
        // The sum is 1 + 2 + 3 + 0 = 6, which hexadecimal mode writes as 06. None of the four
        // characters is itself 06, so a match in the preview comes from the checksum.
        const int index = add(send, QStringLiteral("x"), sequenceOf({1, 2, 3, 0}));
        host.options.textSetup.sequenceEditMode = 1;
        auto dialog = open(send, index);
        const auto ui = controlsOf(*dialog);
        // The checksum page is the last one in both dialogs, so it is found through the count and
        // not by a fixed number.
        ui.tabStrip->setCurrentIndex(ui.tabStrip->count() - 1);
        ui.comboChecksumSpec->setEditText(QStringLiteral("MOD256"));
        EXPECT_TRUE(ui.labChecksumExample->text().startsWith(QStringLiteral("Preview: ")));
        EXPECT_TRUE(ui.labChecksumExample->text().contains(QStringLiteral("06")))
            << ui.labChecksumExample->text().toStdString();
        EXPECT_TRUE(ui.labChecksumExplained->text().startsWith(QStringLiteral("Description: ")));
        // An emptied field does not stay empty: the entry for "off" takes its place, so the user
        // can see that no checksum is used.
        ui.comboChecksumSpec->setEditText(QString());
        EXPECT_EQ(ui.comboChecksumSpec->currentText(), QStringLiteral("# (off, no checksum)"));
    }
}

TEST_F(Frame, TheCursorLabelShowsPositionAndSize)
{
    for (bool send : kVariants) {
        const int index = add(send, QStringLiteral("x"), asciiSequence(QStringLiteral("0123456789")));
        auto dialog = open(send, index);
        const auto ui = controlsOf(*dialog);
        // The cursor counts from 0 and the label from 1, so position 2 is shown as 3 of 10
        // characters.
        ui.EditSequence1->SetCursor(2);
        EXPECT_EQ(ui.labCursorPos->text(), QStringLiteral("Pos. 3 / 10"));
    }
}

// The popup's actions exist all the time and could be triggered while no popup is open. They must
// do nothing then, even with text selected, and edit only between opening and closing.
TEST_F(Frame, PopupEntriesEditOnlyWhileThePopupIsShown)
{
    for (bool send : kVariants) {
        const int index = add(send, QStringLiteral("x"), asciiSequence(QStringLiteral("X")));
        auto dialog = open(send, index);
        const auto ui = controlsOf(*dialog);
        ui.rtfDoc->setPlainText(QStringLiteral("some text"));
        ui.rtfDoc->selectAll();
        ui.mnuNoteDelete->trigger();
        ui.mnuNoteCut->trigger();
        EXPECT_EQ(ui.rtfDoc->toPlainText(), QStringLiteral("some text"));
        EXPECT_FALSE(ui.cmdApply->isEnabled());
        // The runner stands in for the menu's blocking call, so its body executes exactly while
        // the popup counts as open. It uses local variables by reference and may therefore run
        // only within this pass.
        dialog->setPopupRunner([&](QMenu& menu, const QPoint&) {
            EXPECT_EQ(dialog->notePopupTag(), QStringLiteral("VIS"));
            EXPECT_TRUE(ui.mnuNoteDelete->isEnabled());
            EXPECT_EQ(&menu, ui.mnuNotePopup);
            ui.mnuNoteDelete->trigger();
        });
        // The signal is handled before emit returns, so the lines after it already see the state
        // after the popup has closed.
        emit ui.rtfDoc->customContextMenuRequested(QPoint(2, 2));
        EXPECT_TRUE(ui.rtfDoc->toPlainText().isEmpty());
        EXPECT_TRUE(ui.cmdApply->isEnabled());
        EXPECT_TRUE(dialog->notePopupTag().isEmpty());
    }
}

TEST_F(Frame, CancelAndEscDropChangesOkWithoutChangesCloses)
{
    for (bool send : kVariants) {
        const int index = add(send, QStringLiteral("kept"), asciiSequence(QStringLiteral("K")));
        // Way 0 is the Cancel button, 1 is Esc, and 2 is OK on an unchanged record. The same
        // record serves all three, as none of them may alter it.
        for (int way = 0; way < 3; ++way) {
            auto dialog = open(send, index);
            const auto ui = controlsOf(*dialog);
            if (way < 2) {
                ui.txtName->setText(QStringLiteral("dropped"));
                if (way == 0)
                    ui.cmdCancel->click();
                else
                    QTest::keyClick(ui.txtName, Qt::Key_Escape);
                EXPECT_EQ(dialog->result(), QDialog::Rejected);
            } else {
                ui.cmdOK->click();
                EXPECT_EQ(dialog->result(), QDialog::Accepted);
            }
            EXPECT_FALSE(dialog->isVisible());
            EXPECT_EQ(nameOf(send, index), QStringLiteral("kept"));
        }
    }
}

TEST_F(Frame, HelpAndTheShortcutLink)
{
    for (bool send : kVariants) {
        // Without this the Receive pass would find the "showOptions 4" entry of the Send pass and
        // succeed without its own click.
        host.calls.clear();
        auto dialog = open(send, 0);
        const auto ui = controlsOf(*dialog);
        ui.cmdHelp->click();
        EXPECT_TRUE(host.calls.contains(QStringLiteral("help %1").arg(send ? 12 : 13)));
        // Called while the options are being shown, which proves that the edit dialog stays open
        // behind them.
        host.onShowOptions = [&](int) { EXPECT_TRUE(dialog->isVisible()); };
        emit ui.labClickShortcut->clicked();
        EXPECT_TRUE(host.calls.contains(QStringLiteral("showOptions 4")));
        EXPECT_FALSE(dialog->isLoading());
        // The callback refers to this pass's dialog, which is destroyed at the end of the pass
        // while the host lives on.
        host.onShowOptions = nullptr;
    }
}

TEST_F(Frame, ASequenceCopiedInTheEditorBecomesTheProgramsClipboard)
{
    for (bool send : kVariants) {
        const int index = add(send, QStringLiteral("x"), asciiSequence(QStringLiteral("COPY")));
        auto dialog = open(send, index);
        const auto ui = controlsOf(*dialog);
        ui.EditSequence1->SetCursor(0);
        QTest::keyClick(ui.EditSequence1->picture(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(ui.EditSequence1->picture(), Qt::Key_C, Qt::ControlModifier);
        // Cancel drops changes to the record, but what was copied before it stays in the program's
        // clipboard.
        ui.cmdCancel->click();
        EXPECT_EQ(codesOf(host.lists.sequenceClipboard().clipboardSequence), codesOf(asciiSequence(QStringLiteral("COPY")))) << send;
        // Both passes copy the same text, so the Receive pass could otherwise succeed with what
        // the Send pass left.
        host.lists.sequenceClipboard().clipboardSequence.clear();
    }
}
