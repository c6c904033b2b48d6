// The Find dialog: hits in the text of each representation, wildcards, continuing
// and wrapping, what it keeps between openings, and its lists following the sequence
// lists while it is open.
#include "dialogrig.h"

#include "controls/editsequence/editsequence.h"
#include "dialogs/frmeditaction.h"
#include "dialogs/frmfind.h"
#include "dialogs/sequencedialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

namespace {

// Runs the Find dialog against text placed in the host. The fixture holds a SequenceDialogs, which
// creates the dialog and keeps its state from one opening to the next. A search reads
// host.windowText for the current representation, starting at host.findPosition, and reports
// through the host's selection or, on a miss, through a message. Since findPosition carries over
// from search to search, the order of searches within a test matters.
class Find : public DialogRig {
protected:
    void SetUp() override
    {
        // The base class goes first, because the dialogs are built on its host.
        DialogRig::SetUp();
        dialogs = std::make_unique<SequenceDialogs>(host);
    }
    void TearDown() override
    {
        // Reverse order of SetUp: the dialogs go while the host they were built on is still set
        // up.
        dialogs.reset();
        DialogRig::TearDown();
    }
    // Uses EXPECT throughout, as an ASSERT cannot return from a function with a result. Callers
    // therefore check the pointer themselves before using it.
    frmFind* open()
    {
        EXPECT_TRUE(dialogs->showFind());
        frmFind* dialog = dialogs->findDialog();
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            // The tests on focus and key input need an active window, which the window system may
            // grant with a delay.
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        }
        return dialog;
    }
    // Searches the user defined sequence once; the selection or (-1, -1).
    QPair<int, int> search(frmFind* dialog, const ClSequence& sequence)
    {
        // Set to -1 so that a miss, which selects nothing, comes back as (-1, -1) and not as the
        // hit before. findPosition is left alone on purpose, so repeated calls continue behind the
        // last hit.
        host.selectionStart = host.selectionLength = -1;
        host.messages.clear();
        // The second argument is the name that appears in the "Finished searching for" message.
        dialog->findNextInCommWindow(sequence, QStringLiteral("user defined sequence"));
        return {host.selectionStart, host.selectionLength};
    }
    static QStringList items(const QComboBox* box)
    {
        // Only the texts are compared. Row 0 is "---", so send sequence n is in row n + 1.
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    std::unique_ptr<SequenceDialogs> dialogs;
};

} // namespace

// Start and length count characters of the window's text, not codes. In the decimal text "065 066
// 067" the codes 66 and 67 start at 4 and cover "066 067", which is 7 characters.
TEST_F(Find, HitsInTheTextOfEachRepresentation)
{
    struct Case {
        int representation;
        const char* text;
        std::initializer_list<int> codes;
        int start;
        int length;
    };
    // The separator between two values may be a blank or a line break, and text in front is
    // skipped: "12:00:01 " takes 9 characters, so 41 and 42 are found at 9 with length 5. A value
    // must stand alone, so 41 is not found inside "141". The optional code matches one value or
    // none, hence both "41 43" and "41 42 43" are hits.
    const Case cases[] = {
        {0, "xxABCyy", {'B', 'C'}, 3, 2},
        {0, "line1\nAB", {'1', '\n', 'A'}, 4, 3},
        {0, "<CR>", {'<', 'C', 'R', '>'}, 0, 4},
        {0, "abc", {13}, -1, -1},
        {1, "41 42 43", {0x42, 0x43}, 3, 5},
        {1, "12:00:01 41\n42 43", {0x41, 0x42}, 9, 5},
        {1, "[RX] 41 42", {0x41, 0x42}, 5, 5},
        {1, "141 42", {0x41}, -1, -1},
        {2, "065 066 067", {66, 67}, 4, 7},
        {2, "065\n066", {65, 66}, 0, 7},
        {3, "01000001 01000010", {0x41, 0x42}, 0, 17},
        {3, "01000001 01000010", {0x42}, 9, 8},
        {1, "41 42 43", {SEQ_WILDCARD, 0x43}, 3, 5},
        {1, "41 43", {0x41, SEQ_OPTIONAL, 0x43}, 0, 5},
        {1, "41 42 43", {0x41, SEQ_OPTIONAL, 0x43}, 0, 8},
        {1, "41 42 44", {0x41, SEQ_WILDCARD, 0x43}, -1, -1},
    };
    frmFind* dialog = open();
    ASSERT_NE(dialog, nullptr);
    for (const Case& c : cases) {
        // Selects which of the host's texts is searched, so it has to match the slot filled on the
        // next line.
        host.options.textSetup.currentCommWindow = c.representation;
        host.windowText[static_cast<size_t>(c.representation)] = QString::fromLatin1(c.text);
        // A hit in the round before has moved the position, so each case starts from the beginning
        // again.
        host.findPosition = 0;
        ClSequence sequence;
        for (int code : c.codes)
            sequence.appendCharacter(code);
        const auto hit = search(dialog, sequence);
        EXPECT_EQ(hit, qMakePair(c.start, c.length)) << c.text;
        if (c.start >= 0) {
            EXPECT_EQ(host.selectedRepresentation, c.representation);
            // For "xxABCyy" this is 3 + 2 = 5, the index of the first character after the hit.
            EXPECT_EQ(host.findPosition, c.start + c.length) << "the next search starts behind the hit";
        } else {
            EXPECT_EQ(host.messageTexts(), QStringList({QStringLiteral("Finished searching for user defined sequence")}));
        }
    }
}

// The pattern is at 3 and at 9. The third search starts at 14, the end of the text, finds nothing,
// warns once and puts the position back to 0, so the fourth finds 3 again. Wrapping thus takes an
// extra search and does not happen silently.
TEST_F(Find, FindNextContinuesThenWrapsAround)
{
    host.options.textSetup.currentCommWindow = 1;
    host.windowText[1] = QStringLiteral("41 42 43 42 43");
    frmFind* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const ClSequence pattern = sequenceOf({0x42, 0x43});
    EXPECT_EQ(search(dialog, pattern), qMakePair(3, 5));
    EXPECT_EQ(search(dialog, pattern), qMakePair(9, 5));
    EXPECT_EQ(search(dialog, pattern), qMakePair(-1, -1));
    // search() clears the messages first, so this one belongs to the third search alone.
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_EQ(host.messages[0].title, QStringLiteral("Find Sequence In Communication Window"));
    EXPECT_EQ(host.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(host.findPosition, 0);
    EXPECT_EQ(search(dialog, pattern), qMakePair(3, 5)) << "from the beginning again";
    // A click in the window moves the start to the caret.
    host.findPosition = 8;
    EXPECT_EQ(search(dialog, pattern), qMakePair(9, 5));
}

// The editor's mode decides only how typed keys become codes; the window's representation decides
// how those codes are looked up in the text.
TEST_F(Find, TheEditorsModeDoesNotChangeTheSearch)
{
    host.options.textSetup.currentCommWindow = 0;
    host.windowText[0] = QStringLiteral("..AB..");
    frmFind* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const auto ui = controlsOf(*dialog);
    EXPECT_TRUE(ui.OptionEditMode[0]->isChecked()) << "the window's representation";
    ui.tbsFind->setCurrentIndex(2);
    ui.OptionEditMode[1]->click();
    EXPECT_EQ(ui.EditSequence1->EditMode(), 1);
    // In mode 1 the four digits make two codes, 0x41 and 0x42. The window shows characters, so
    // they are found as "AB" at 2 with length 2.
    typeInto(ui.EditSequence1, QStringLiteral("4142"));
    EXPECT_TRUE(ui.cmdFindDefinedSequence->isEnabled());
    ui.cmdFindDefinedSequence->click();
    EXPECT_EQ(host.selectionStart, 2);
    EXPECT_EQ(host.selectionLength, 2);
    EXPECT_EQ(host.options.textSetup.sequenceEditMode, 0) << "the shared edit mode stays";
}

TEST_F(Find, SendAndReceiveSequencesAreFoundByName)
{
    addSend(QStringLiteral("hello"), asciiSequence(QStringLiteral("hi")));
    addReceive(QStringLiteral("any two"), asciiSequence(QStringLiteral("?!")));
    host.options.textSetup.currentCommWindow = 0;
    host.windowText[0] = QStringLiteral("say hi!");
    // Has to be set before open, because the dialog picks its page from this state when it is
    // shown.
    dialogs->findState().findLastTab = 0;
    frmFind* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const auto ui = controlsOf(*dialog);
    EXPECT_EQ(items(ui.ComboSend), QStringList({QStringLiteral("---"), QStringLiteral("hello")}));
    EXPECT_EQ(items(ui.ComboReceive), QStringList({QStringLiteral("---"), QStringLiteral("any two")}));
    EXPECT_FALSE(ui.cmdFindSendSequence->isEnabled());
    ui.ComboSend->setCurrentIndex(1);
    EXPECT_TRUE(ui.cmdFindSendSequence->isEnabled());
    ui.cmdFindSendSequence->click();
    EXPECT_EQ(host.selectionStart, 4);
    // The first hit "hi" ends at 6, so this search sees only "!" and misses. The miss sets the
    // position back to 0, which lets the receive search below find a hit starting at 5.
    ui.cmdFindSendSequence->click();
    EXPECT_EQ(host.messageTexts(), QStringList({QStringLiteral("Finished searching for send sequence")}));
    ui.ComboReceive->setCurrentIndex(1);
    ui.cmdFindReceiveSequence->click();
    EXPECT_EQ(host.selectionStart, 5) << "any character before the '!'";
    EXPECT_EQ(host.selectionLength, 2);
}

// The selected text is read in the window's representation, so "0D 0A" becomes the codes 13 and
// 10. The selection also overrides the remembered page: 0 is stored, but page 2 is shown.
TEST_F(Find, ASelectionInTheWindowBecomesTheUserSequence)
{
    host.options.textSetup.currentCommWindow = 1;
    host.selectedText = QStringLiteral("0D 0A");
    dialogs->findState().findLastTab = 0;
    frmFind* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const auto ui = controlsOf(*dialog);
    EXPECT_EQ(ui.tbsFind->currentIndex(), 2);
    EXPECT_EQ(editorCodes(ui.EditSequence1), QList<int>({13, 10}));
    EXPECT_TRUE(ui.cmdFindDefinedSequence->isEnabled());
}

TEST_F(Find, ChoicesAreKeptByCancelNotByTheCloseBox)
{
    addSend(QStringLiteral("a"), asciiSequence(QStringLiteral("a")));
    addSend(QStringLiteral("b"), asciiSequence(QStringLiteral("b")));
    addReceive(QStringLiteral("r"), asciiSequence(QStringLiteral("r")));
    frmFind* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // Not const, because it is fetched again for each new dialog; the pointers of a closed one
    // must not be used.
    auto ui = controlsOf(*dialog);
    EXPECT_TRUE(host.findVisible);
    EXPECT_EQ(ui.tbsFind->currentIndex(), 2) << "a new project opens on the user defined sequence";
    ui.tbsFind->setCurrentIndex(0);
    ui.ComboSend->setCurrentIndex(2);
    ui.ComboReceive->setCurrentIndex(1);
    typeInto(ui.EditSequence1, QStringLiteral("kept"));
    // Cancel saves the page, both chosen rows and the typed sequence in the state held by the
    // fixture's dialogs.
    ui.CmdCancel[1]->click();
    EXPECT_FALSE(host.findVisible);
    EXPECT_EQ(dialogs->findDialog(), nullptr);

    dialog = open();
    ASSERT_NE(dialog, nullptr);
    ui = controlsOf(*dialog);
    EXPECT_EQ(ui.tbsFind->currentIndex(), 0);
    EXPECT_EQ(ui.ComboSend->currentIndex(), 2);
    EXPECT_EQ(ui.ComboReceive->currentIndex(), 1);
    EXPECT_EQ(editorCodes(ui.EditSequence1), codesOf(asciiSequence(QStringLiteral("kept"))));
    ui.tbsFind->setCurrentIndex(1);
    ui.ComboSend->setCurrentIndex(1);
    // Neither this character nor the row chosen above may survive the close below; the page change
    // is kept even so.
    typeInto(ui.EditSequence1, QStringLiteral("!"));
    dialog->close();
    EXPECT_FALSE(host.findVisible);

    // A shorter list falls back to "---".
    host.lists.DeleteAction(1, false);
    dialog = open();
    ASSERT_NE(dialog, nullptr);
    ui = controlsOf(*dialog);
    EXPECT_EQ(ui.tbsFind->currentIndex(), 1) << "every tab click is kept";
    // The kept row is 2, but the list now ends at row 1, so row 0 is shown. Had closing saved row
    // 1, "a" would be selected here.
    EXPECT_EQ(ui.ComboSend->currentIndex(), 0);
    EXPECT_FALSE(ui.cmdFindSendSequence->isEnabled());
    EXPECT_EQ(editorCodes(ui.EditSequence1), codesOf(asciiSequence(QStringLiteral("kept"))));

    dialogs->closeFindDialog();
    dialogs->resetFindDialogState();
    // The first reset has already cleared the kept choices; this value shows that a reset also
    // moves the search back to the beginning.
    host.findPosition = 9;
    dialogs->resetFindDialogState();
    EXPECT_EQ(host.findPosition, 0);
    dialog = open();
    ASSERT_NE(dialog, nullptr);
    ui = controlsOf(*dialog);
    EXPECT_EQ(ui.tbsFind->currentIndex(), 2);
    EXPECT_EQ(ui.EditSequence1->size(), 0);
    EXPECT_FALSE(ui.cmdFindDefinedSequence->isEnabled());
}

// The choice is followed by name, not by row: after A is deleted, C moves from row 3 to row 2 and
// stays chosen. After its renaming no entry matches, so the choice falls back to "---".
TEST_F(Find, TheNameListsFollowTheSequenceLists)
{
    addSend(QStringLiteral("A"), asciiSequence(QStringLiteral("a")));
    addSend(QStringLiteral("B"), asciiSequence(QStringLiteral("b")));
    addSend(QStringLiteral("C"), asciiSequence(QStringLiteral("c")));
    frmFind* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const auto ui = controlsOf(*dialog);
    ui.ComboSend->setCurrentIndex(3);

    host.lists.DeleteAction(0, true);
    // The lists are changed directly here, so the dialog has to be told.
    dialogs->sequenceListsChanged();
    EXPECT_EQ(items(ui.ComboSend), QStringList({QStringLiteral("---"), QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_EQ(ui.ComboSend->currentText(), QStringLiteral("C")) << "the chosen sequence stays chosen";

    host.lists.sendSequence(1).name = QStringLiteral("renamed");
    dialogs->sequenceListsChanged();
    EXPECT_EQ(ui.ComboSend->currentIndex(), 0);
    EXPECT_FALSE(ui.cmdFindSendSequence->isEnabled());

    // An edit dialog opened meanwhile tells Find itself.
    dialogs->runModal = [&](QDialog& shown) {
        // Stands in for the modal loop, which would otherwise wait for a user. The cast to a
        // reference throws if another kind of dialog is shown.
        auto& edit = dynamic_cast<frmEditAction&>(shown);
        ASSERT_TRUE(showAndActivate(edit));
        const auto editUi = controlsOf(edit);
        editUi.txtActionName->setText(QStringLiteral("new"));
        typeInto(editUi.EditSequence1, QStringLiteral("n"));
        editUi.cmdOK->click();
    };
    // An index equal to the count adds a new sequence. No sequenceListsChanged follows here, since
    // storing in the edit dialog has to refresh Find.
    dialogs->showEditSendSequence(host.lists.sendSeqCount());
    EXPECT_EQ(items(ui.ComboSend),
              QStringList({QStringLiteral("---"), QStringLiteral("B"), QStringLiteral("renamed"), QStringLiteral("new")}));
}

// The chosen row 2 no longer exists when the button is clicked. The click must notice this, refill
// the list and search nothing, instead of reading a sequence past the end.
TEST_F(Find, FindNextChecksItsEntry)
{
    addSend(QStringLiteral("A"), asciiSequence(QStringLiteral("a")));
    addSend(QStringLiteral("B"), asciiSequence(QStringLiteral("b")));
    host.windowText[0] = QStringLiteral("ab");
    frmFind* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const auto ui = controlsOf(*dialog);
    ui.ComboSend->setCurrentIndex(2);
    // The list shrinks without a word to the dialog.
    host.lists.DeleteAction(1, false);
    // Deleted from the end, so the index of the remaining sequence does not shift in between.
    host.lists.DeleteAction(0, false);
    ui.cmdFindSendSequence->click();
    // The window text contains "b", so a search for the old choice would have left a selection,
    // and a failed one a message.
    EXPECT_TRUE(host.messages.isEmpty()) << "nothing searched";
    EXPECT_EQ(host.selectionStart, -1);
    EXPECT_EQ(items(ui.ComboSend), QStringList({QStringLiteral("---")}));
    EXPECT_FALSE(ui.cmdFindSendSequence->isEnabled());
}

TEST_F(Find, OneDialogAtATime)
{
    frmFind* first = open();
    ASSERT_NE(first, nullptr);
    // Becomes null by itself when the dialog is destroyed, so its end can be checked without
    // touching a dangling pointer.
    QPointer<frmFind> firstAlive(first);
    frmFind* second = open();
    ASSERT_NE(second, nullptr);
    const auto secondUi = controlsOf(*second);
    EXPECT_NE(first, second);
    // Deferred deletions wait for the event loop, so they are carried out here explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstAlive.isNull()) << "the first one is gone";
    // The end of the first dialog must not clear the flag that now belongs to the second.
    EXPECT_TRUE(host.findVisible);
    secondUi.cmdHelp[0]->click();
    EXPECT_TRUE(host.calls.contains(QStringLiteral("help 14")));
    // The key is sent to the editor's inner widget, so Escape has to close the dialog even while
    // the editor has the focus.
    QTest::keyClick(secondUi.EditSequence1->picture(), Qt::Key_Escape);
    EXPECT_EQ(dialogs->findDialog(), nullptr);
    EXPECT_FALSE(host.findVisible);
}

// The dialog opens with the focus in the shown page, so the user types the sequence or
// picks a name at once.
TEST_F(Find, TheShownPageHasTheFocus)
{
    addSend(QStringLiteral("a"), asciiSequence(QStringLiteral("a")));
    addReceive(QStringLiteral("r"), asciiSequence(QStringLiteral("r")));
    for (int tab : {2, 0, 1}) {
        dialogs->findState().findLastTab = tab;
        frmFind* dialog = open();
        ASSERT_NE(dialog, nullptr);
        const auto ui = controlsOf(*dialog);
        ASSERT_EQ(ui.tbsFind->currentIndex(), tab);
        // Indexed by page: 0 send list, 1 receive list, 2 the editor's inner widget.
        QWidget* expected[] = {ui.ComboSend, ui.ComboReceive, ui.EditSequence1->picture()};
        EXPECT_EQ(QApplication::focusWidget(), expected[tab]) << tab;
        if (tab == 2) {
            // Typed into whatever has the focus, not into the editor directly, to show that the
            // user's first keys arrive there.
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("PONG"));
            EXPECT_EQ(editorCodes(ui.EditSequence1), codesOf(asciiSequence(QStringLiteral("PONG"))));
            EXPECT_TRUE(ui.cmdFindDefinedSequence->isEnabled());
        }
        // Closed in each round, so the next one opens a new dialog on the page set at the top of
        // the loop.
        dialogs->closeFindDialog();
    }
}
