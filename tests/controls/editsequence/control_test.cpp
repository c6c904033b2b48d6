// The control as the host dialogs use it: creation, properties and their errors,
// loading and reading sequences, the cursor, the shared shortcut table, the popup.
#include "editorrig.h"

#include "core/internalerror_capture.h"
#include "core/keycodes.h"

#include <QAction>
#include <QDialog>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The function keys have consecutive codes, so F7 is six after F1 and F12 eleven.
constexpr int kF7 = vk::F1 + 6;
constexpr int kF12 = vk::F1 + 11;

// Lists the entries by object name in menu order. Visible here is the property of the action, not
// whether the menu is open, and disabled entries are listed as well.
QStringList shownEntries(QMenu& menu)
{
    QStringList out;
    for (QAction* a : menu.actions())
        if (a->isVisible())
            out << a->objectName();
    return out;
}

} // namespace

using Control = EditorRig;

TEST_F(Control, ANewInstanceIsEmptyWithoutCursorSelectionOrSpecialEntries)
{
    EXPECT_EQ(editor->size(), 0);
    EXPECT_EQ(editor->GetCursor(), -1);
    // An empty sequence is still an array with one element, the end mark -1, while size() does not
    // count that mark.
    EXPECT_EQ(editor->GetIntegerSequence(), SequenceArray({-1}));
    EXPECT_EQ(editor->MaxSequenceLen(), 1024);
    EXPECT_EQ(editor->MaxSequenceNotify(), MAX_BEEP);
    EXPECT_EQ(editor->CharacterColorMode(), 0);
    EXPECT_EQ(editor->EditMode(), 0);
    EXPECT_EQ(editor->cellCount(), 0);
    EXPECT_EQ(editor->markStart(), -1);
    EXPECT_EQ(editor->markEnd(), -1);
    // No special character is allowed at first, so the wildcard and function entries are hidden
    // along with their separators. The editing entries stay visible and are merely disabled;
    // "Select all" is enabled even without content.
    EXPECT_EQ(shownEntries(*editor->popupMenu()),
              QStringList({"mnuPopupCut", "mnuPopUpCopy", "mnuPopupPaste", "mnuPopUpDelete", "mnuSeparator1",
                           "mnuMarkAll"}));
    for (const char* name : {"mnuPopupCut", "mnuPopUpCopy", "mnuPopupPaste", "mnuPopUpDelete"})
        EXPECT_FALSE(editor->popupEntry(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_TRUE(editor->popupEntry(QStringLiteral("mnuMarkAll"))->isEnabled());
    EXPECT_EQ(editor->popupEntry(QStringLiteral("mnuMarkAll"))->text(), QStringLiteral("Select all\tCtrl+A"));
}

// One wrong call by the host, with the number and text of the error it must raise.
struct HostError {
    const char* what;
    std::function<void(EditSequence&)> call;
    int number;
    const char* message;
};

// Each property is checked just outside its range. Three codes are loaded so that SetCursor(4) is
// one past the last valid index: 3, behind the last code, is still allowed.
TEST_F(Control, HostErrorsReportAndChangeNothing)
{
    load({1, 2, 3});
    const HostError cases[] = {
        {"limit 0", [](EditSequence& e) { e.setMaxSequenceLen(0); }, 1002,
         "Illegal value for maximum sequence length. Maximum allowed = 32000"},
        {"limit 32001", [](EditSequence& e) { e.setMaxSequenceLen(32001); }, 1002,
         "Illegal value for maximum sequence length. Maximum allowed = 32000"},
        {"limit -5", [](EditSequence& e) { e.setMaxSequenceLen(-5); }, 1002,
         "Illegal value for maximum sequence length. Maximum allowed = 32000"},
        {"colour mode 2", [](EditSequence& e) { e.setCharacterColorMode(2); }, 1002,
         "Illegal value for CharacterColorMode. Valid range 0 - 1."},
        {"colour mode -1", [](EditSequence& e) { e.setCharacterColorMode(-1); }, 1002,
         "Illegal value for CharacterColorMode. Valid range 0 - 1."},
        {"edit mode 4", [](EditSequence& e) { e.setEditMode(4); }, 1002,
         "Illegal value for EditMode. Valid range 0 - 3."},
        {"cursor -1", [](EditSequence& e) { e.SetCursor(-1); }, 1003, "Illegal index for SetCursor()"},
        {"cursor size + 1", [](EditSequence& e) { e.SetCursor(4); }, 1003, "Illegal index for SetCursor()"},
    };
    for (const HostError& c : cases) {
        // Loading has counted as a modification, so the counters start at zero before each call.
        resetCounts();
        EXPECT_TRUE(raisesInternalError([&] { c.call(*editor); }, c.number, QString::fromLatin1(c.message),
                                        QStringLiteral("EditSequence")))
            << c.what;
        EXPECT_EQ(editor->MaxSequenceLen(), 1024) << c.what;
        EXPECT_EQ(editor->CharacterColorMode(), 0) << c.what;
        EXPECT_EQ(editor->EditMode(), 0) << c.what;
        EXPECT_EQ(codes(), QList<int>({1, 2, 3})) << c.what;
        EXPECT_EQ(modifies, 0) << c.what;
    }
    // Both ends of the range are valid. This runs after the error cases because a limit of 1 cuts
    // the three loaded codes.
    for (int accepted : {1, 32000}) {
        editor->setMaxSequenceLen(accepted);
        EXPECT_EQ(editor->MaxSequenceLen(), accepted);
    }
}

// The 5 before the bad 300 is valid by itself, yet it must not be taken over either: an array is
// accepted as a whole or not at all, and the host gets no Modify.
TEST_F(Control, ABadCodeInTheArrayKeepsTheContent)
{
    load({1, 2, 3});
    resetCounts();
    RecordedInternalErrors recorder;
    EXPECT_THROW(editor->SetIntegerSequence(SequenceArray({5, 300, -1})), TravinelError);
    EXPECT_EQ(codes(), QList<int>({1, 2, 3}));
    EXPECT_EQ(editor->cellCount(), 3);
    EXPECT_EQ(modifies, 0);
}

TEST_F(Control, LoweringTheLimitCutsTheContentAndNotifies)
{
    struct Case {
        int loaded;
        int limit;
        int kept;
        int beeps;
    };
    // Cutting 15 codes to 10 beeps once, not once per lost code. Content that fits, even exactly,
    // gives no beep, but lowering the limit reports one modification in every row.
    const Case cases[] = {{15, 10, 10, 1}, {5, 10, 5, 0}, {10, 10, 10, 0}};
    for (const Case& c : cases) {
        // The limit of the previous row must go first, or the 15 codes could already be cut while
        // loading.
        editor->setMaxSequenceLen(1024);
        load(letters(c.loaded));
        resetCounts();
        editor->setMaxSequenceLen(c.limit);
        EXPECT_EQ(codes(), letters(c.kept)) << c.loaded;
        EXPECT_EQ(desktop.beeps, c.beeps) << c.loaded;
        EXPECT_EQ(modifies, 1) << c.loaded;
    }
    resetCounts();
    editor->setMaxSequenceLen(20);
    EXPECT_EQ(codes(), letters(10)) << "raising the limit brings nothing back";
    EXPECT_EQ(modifies, 0);
}

TEST_F(Control, SpecialCharacterTextShowsTheMatchingPopupEntries)
{
    struct Case {
        const char* allowed;
        QStringList specials; // shown beyond the editing entries
    };
    // The order of the expected names is that of the menu. Each group brings its own separator,
    // which stays hidden when no entry of the group is shown, and the "R" adds no entry.
    const Case cases[] = {
        {"", {}},
        {"?", {"mnuSeparator2", "mnuWildcardSingle"}},
        {"#", {"mnuSeparator2", "mnuWildcardZeroSingle"}},
        {"?#R", {"mnuSeparator2", "mnuWildcardSingle", "mnuWildcardZeroSingle"}},
        {"&", {"mnuSeparator3", "mnuFunctionDelay"}},
        {"%!^", {"mnuSeparator3", "mnuFunctionBreak", "mnuFunctionSignals", "mnuFunctionBitmask"}},
        {"?#&%!", {"mnuSeparator2", "mnuWildcardSingle", "mnuWildcardZeroSingle", "mnuSeparator3",
                   "mnuFunctionDelay", "mnuFunctionBreak", "mnuFunctionSignals"}},
    };
    const QStringList editing = {"mnuPopupCut", "mnuPopUpCopy", "mnuPopupPaste", "mnuPopUpDelete", "mnuSeparator1",
                                 "mnuMarkAll"};
    for (const Case& c : cases) {
        editor->setSpecialCharactersAllowed(QString::fromLatin1(c.allowed));
        EXPECT_EQ(shownEntries(*editor->popupMenu()), editing + c.specials) << c.allowed;
        EXPECT_EQ(editor->specialCharactersAllowed(), QString::fromLatin1(c.allowed));
    }
}

TEST_F(Control, TheLetterRSelectsTheReceiveWording)
{
    struct Case {
        const char* entry;
        const char* send;
        const char* receive;
    };
    // The "&&" is Qt's way to write a plain "&" in an action text, where a single one would mark
    // the shortcut letter. The '?' and '^' rows have the same text on both sides, since their
    // wording does not depend on the direction.
    const Case cases[] = {
        {"mnuFunctionDelay", "Function Character '&&' (delay for <x> * 0.01 sec)     F9",
         "Function Character '&&' (pause for <x> * 0.01 sec)       F9"},
        {"mnuFunctionBreak", "Function Character '%' (Break state)                          F10",
         "Function Character '%' (detect Break state)                  F10"},
        {"mnuFunctionSignals", "Function Character '!' (set RTS and DTR signals)        F11",
         "Function Character '!' (CTS/DSR/DCD/RING changes)   F11"},
        {"mnuWildcardSingle", "Wildcard '?' (matches one character)                            F7",
         "Wildcard '?' (matches one character)                            F7"},
        {"mnuFunctionBitmask", "Function Character '^' (bitwise comparison)                F12",
         "Function Character '^' (bitwise comparison)                F12"},
    };
    // No special characters have been set yet, so this shows that the send wording is the initial
    // one.
    for (const Case& c : cases)
        EXPECT_EQ(editor->popupEntry(QString::fromLatin1(c.entry))->text(), QString::fromLatin1(c.send)) << c.entry;
    editor->setSpecialCharactersAllowed(QStringLiteral("?#R"));
    for (const Case& c : cases)
        EXPECT_EQ(editor->popupEntry(QString::fromLatin1(c.entry))->text(), QString::fromLatin1(c.receive)) << c.entry;
    // Only the text of the delay entry has changed with the "R". Whether it is visible depends on
    // "&", which "?#R" does not contain. The wording must therefore be set for hidden entries too.
    EXPECT_FALSE(editor->popupEntry(QStringLiteral("mnuFunctionDelay"))->isVisible());
    // Without the "R" the send texts have to come back; the change is not one way.
    editor->setSpecialCharactersAllowed(QStringLiteral("?#&%!"));
    for (const Case& c : cases)
        EXPECT_EQ(editor->popupEntry(QString::fromLatin1(c.entry))->text(), QString::fromLatin1(c.send)) << c.entry;
}

TEST_F(Control, NarrowingTheSpecialCharactersFiltersTheContentOnce)
{
    // The wide set comes first so that the later "?#" really takes something away. The pause and
    // its parameter 5 are two of the three loaded codes.
    editor->setSpecialCharactersAllowed(QStringLiteral("?#&%!"));
    load({65, SEQ_PAUSE, 5});
    resetCounts();
    editor->setSpecialCharactersAllowed(QStringLiteral("?#"));
    EXPECT_EQ(codes(), QList<int>({65})) << "the pause goes with its parameter";
    EXPECT_EQ(modifies, 1);
    resetCounts();
    // Setting the same text again finds nothing left to remove, so the host must not hear of a
    // modification.
    editor->setSpecialCharactersAllowed(QStringLiteral("?#"));
    EXPECT_EQ(modifies, 0);
    EXPECT_EQ(codes(), QList<int>({65}));
}

TEST_F(Control, ARemovedSpecialCharacterTakesItsParametersWithIt)
{
    struct Case {
        const char* allowed;
        QList<int> loaded;
        QList<int> left;
    };
    // The rows show how many codes follow each special character: one after SEQ_PAUSE,
    // SEQ_MODEMLINE and SEQ_EXCEPT, two after SEQ_BITMASK, none after SEQ_BREAK and SEQ_WILDCARD.
    // A parameter left behind would turn into an ordinary character. In the last row the pause
    // ends the sequence without its parameter, and the removal must stop there.
    const Case cases[] = {
        {"?#", {SEQ_MODEMLINE, 3, 66}, {66}},
        {"?#", {65, SEQ_PAUSE, 200, SEQ_MODEMLINE, 1, 67}, {65, 67}},
        {"?#&", {SEQ_PAUSE, 9, SEQ_MODEMLINE, 2}, {SEQ_PAUSE, 9}},
        {"?#&%!", {SEQ_BITMASK, 15, 3, 68}, {68}},
        {"?#&%!", {SEQ_EXCEPT, 4, SEQ_BREAK, 69}, {SEQ_BREAK, 69}},
        {"", {SEQ_WILDCARD, SEQ_BREAK, 70}, {70}},
        {"?#", {71, SEQ_PAUSE}, {71}},
    };
    for (const Case& c : cases) {
        // Every row starts from the full set, so that the narrowing below is a change and filters
        // what was just loaded.
        editor->setSpecialCharactersAllowed(QStringLiteral("?#&%!^~"));
        load(c.loaded);
        editor->setSpecialCharactersAllowed(QString::fromLatin1(c.allowed));
        EXPECT_EQ(codes(), c.left) << c.allowed;
    }
}

// The allowed characters are still empty here. They restrict what the user enters, while a
// sequence from the host is shown as it is.
TEST_F(Control, LoadedSpecialsStayButTheUserCannotAddOne)
{
    load({1, SEQ_BITMASK, 2});
    EXPECT_EQ(editor->cellText(1), QStringLiteral("^"));
    editor->SetCursor(3);
    // F12 would enter '^' and F7 '?', as their popup texts say. Neither is allowed, so both keys
    // leave the content alone.
    key(kF12);
    key(kF7);
    EXPECT_EQ(codes(), QList<int>({1, SEQ_BITMASK, 2}));
}

TEST_F(Control, LoadingTakesTheCodesUpToTheEndMarkWithinTheLimit)
{
    // The first -1 ends the sequence, so the 5 and 6 behind it are never loaded.
    editor->SetIntegerSequence(SequenceArray({-1, 5, 6, -1}));
    EXPECT_EQ(editor->size(), 0);
    EXPECT_EQ(editor->GetIntegerSequence(), SequenceArray({-1}));

    // With this setting a message box takes the place of the beep. It appears once, although 2000
    // - 1024 = 976 codes are dropped.
    editor->setMaxSequenceNotify(MAX_MSGBOX);
    resetCounts();
    load(letters(2000));
    EXPECT_EQ(editor->size(), 1024);
    EXPECT_EQ(codes(), letters(1024));
    EXPECT_EQ(messages.shown, QStringList({"Maximum sequence length reached"}));
    EXPECT_EQ(messages.titles, QStringList({"Travinel"}));
    EXPECT_EQ(modifies, 1);

    resetCounts();
    // Clearing counts as one modification, like loading.
    editor->clear();
    EXPECT_EQ(editor->size(), 0);
    EXPECT_EQ(editor->cellCount(), 0);
    EXPECT_EQ(modifies, 1);
}

TEST_F(Control, SetCursorPlacesCursorAndCaretAndReportsTwice)
{
    load({65, 66, 67});
    struct Case {
        int index;
        bool endOfText;
        int cursor;
        int caret;
    };
    // The caret is 0 before the character of a cell and 1 behind it. At index 3, behind the last
    // code, there is no character, so endOfText makes no difference and the caret is 0.
    const Case cases[] = {{3, true, 3, 0}, {3, false, 3, 0}, {1, true, 1, 1}, {1, false, 1, 0}, {0, true, 0, 1}};
    for (const Case& c : cases) {
        resetCounts();
        editor->SetCursor(c.index, c.endOfText);
        EXPECT_EQ(editor->GetCursor(), c.cursor) << c.index;
        EXPECT_EQ(editor->caretPosition(), c.caret) << c.index;
        EXPECT_EQ(editor->cellCaret(c.cursor), c.caret) << c.index;
        EXPECT_EQ(editor->focusCell(), c.cursor) << c.index;
        // The count equals the size only if every report named the new position, so a report of an
        // intermediate cell would fail here.
        EXPECT_EQ(cursorMoves.count(c.cursor), cursorMoves.size()) << c.index;
        EXPECT_GE(cursorMoves.size(), 2) << c.index;
    }
    resetCounts();
    // The defaults are index 0 and the end of the text, the same as the last row above.
    editor->SetCursor();
    EXPECT_EQ(editor->GetCursor(), 0);
    EXPECT_EQ(editor->caretPosition(), 1);
}

TEST_F(Control, TheShortcutTableIsSharedByEveryEditor)
{
    EditSequence other;
    other.resize(189, 109);
    SequenceArray both = {10, 13, 65, -1};
    other.SetIntegerSequence(both);
    load({10, 13, 65});
    // Without an editor text a control code is shown as character 127. The check needs the shared
    // table to be empty when the test starts.
    EXPECT_EQ(editor->cellText(0), QString(QChar(127))) << "no editor text before the table is loaded";

    // Each group has four fields, each closed by a comma: code, modifier, key and editor text.
    // "10,3,13,n," gives code 10 the text "n" and Shift+Ctrl+Return, "13,2,13,r," gives code 13
    // the text "r" and Ctrl+Return. It is loaded through the other editor, and both must show it
    // at once.
    other.SetUserShortcuts(QStringLiteral("10,3,13,n,13,2,13,r,"));
    for (EditSequence* e : {editor.get(), &other}) {
        EXPECT_EQ(e->cellText(0), QStringLiteral("n"));
        EXPECT_EQ(e->cellText(1), QStringLiteral("r"));
        EXPECT_EQ(e->cellText(2), QStringLiteral("A"));
    }
    // At the end of the sequence the two shortcuts append 13 and then 10.
    editor->SetCursor(3);
    key(vk::Return, kCtrl);
    key(vk::Return, kShiftCtrl);
    EXPECT_EQ(codes(), QList<int>({10, 13, 65, 13, 10}));

    // Four fields without the closing comma are no group at all.
    editor->SetUserShortcuts(QStringLiteral("10,3,13,n"));
    EXPECT_EQ(other.cellText(0), QString(QChar(127)));
    EXPECT_EQ(editor->cellText(1), QString(QChar(127)));
    editor->SetCursor(5);
    key(vk::Return, kCtrl);
    EXPECT_EQ(codes(), QList<int>({10, 13, 65, 13, 10}));
    EXPECT_EQ(codes().at(0), 10) << "a control code keeps its code without an editor text";
}

TEST_F(Control, PopupEntriesActOnlyFromTheShownMenu)
{
    editor->setSpecialCharactersAllowed(QStringLiteral("?"));
    load({65, 66});
    editor->SetCursor(2);
    resetCounts();
    // The actions are triggered without an open menu. Although the wildcard is allowed and its
    // entry enabled for use, neither the content nor the selection may change.
    editor->popupEntry(QStringLiteral("mnuWildcardSingle"))->trigger();
    editor->popupEntry(QStringLiteral("mnuMarkAll"))->trigger();
    EXPECT_EQ(codes(), QList<int>({65, 66}));
    EXPECT_EQ(editor->markStart(), -1);
    EXPECT_EQ(modifies, 0);

    QString tagWhileShown;
    QStringList shown;
    // The runner is called in place of showing the menu and stands for the time it is open. Only
    // during this call is the tag "VIS", and only then does the same trigger enter the wildcard;
    // afterwards the tag is empty again.
    editor->setPopupRunner([&](QMenu& menu, const QPoint&) {
        tagWhileShown = editor->popupTag();
        shown = shownEntries(menu);
        editor->popupEntry(QStringLiteral("mnuWildcardSingle"))->trigger();
    });
    rightClick(1);
    EXPECT_EQ(tagWhileShown, QStringLiteral("VIS"));
    EXPECT_TRUE(shown.contains(QStringLiteral("mnuWildcardSingle")));
    EXPECT_EQ(editor->popupTag(), QString());
    // The caret of a right-clicked cell stays where it was: at the start of cell 1.
    EXPECT_EQ(codes(), QList<int>({65, SEQ_WILDCARD, 66}));
    // The wildcard took index 1, so the cursor has moved on to 66, now at index 2.
    EXPECT_EQ(editor->GetCursor(), 2);
}

TEST_F(Control, PopupEditingEntriesFollowTheSelectionAndTheClipboard)
{
    load({65, 66, 67});
    editor->SetCursor(0, false);
    QMap<QString, bool> enabled;
    // The runner notes the state of the entries at the moment the menu opens, so each right click
    // refreshes the map.
    editor->setPopupRunner([&](QMenu& menu, const QPoint&) {
        for (QAction* a : menu.actions())
            enabled[a->objectName()] = a->isEnabled();
    });
    rightClick(1);
    EXPECT_EQ(editor->GetCursor(), 1) << "the right button puts the cursor on the cell";
    EXPECT_FALSE(enabled[QStringLiteral("mnuPopupCut")]);
    EXPECT_FALSE(enabled[QStringLiteral("mnuPopupPaste")]);

    // Starting at cell 1, two steps with Shift select 66 and 67. The selection has to survive the
    // SetCursor calls below, or Cut, Copy and Delete would be disabled again.
    key(vk::Right, kShift);
    key(vk::Right, kShift);
    desktop.setClipboardText(QStringLiteral("x"), CF_PLAINTEXT);
    editor->SetCursor(0); // a cell gets the focus again
    editor->SetCursor(1);
    rightClick(1);
    for (const char* name : {"mnuPopupCut", "mnuPopUpCopy", "mnuPopUpDelete", "mnuPopupPaste"})
        EXPECT_TRUE(enabled[QString::fromLatin1(name)]) << name;

    // The second runner picks Delete instead of noting states. Both selected codes go at once and
    // 65 remains.
    editor->setPopupRunner(
        [&](QMenu&, const QPoint&) { editor->popupEntry(QStringLiteral("mnuPopUpDelete"))->trigger(); });
    rightClick(1);
    EXPECT_EQ(codes(), QList<int>({65})) << "Delete removes the selection";
}

TEST_F(Control, FocusLeavingTheControlCommitsAndTellsTheHost)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QLineEdit(&window);
    auto* hosted = new EditSequence(&window);
    // The window owns the control as its parent, but the message object belongs to the fixture,
    // which outlives the window.
    hosted->setMessages(&messages);
    layout->addWidget(box);
    layout->addWidget(hosted);
    window.show();
    window.activateWindow();
    // Focus changes reach the widgets only in an active window, so the test cannot go on without
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QObject::connect(hosted, &EditSequence::Modify, [this] { ++modifies; });
    QObject::connect(hosted, &EditSequence::LostFocus, [this] { ++lostFocus; });

    hosted->setEditMode(1);
    hosted->SetCursor(0);
    EXPECT_TRUE(hosted->picture()->hasFocus()) << "placing the cursor gives the control the focus";
    // In edit mode 1 a single typed digit is an unfinished entry and stays "F" as long as the cell
    // has the focus.
    QTest::keyClicks(hosted->picture(), QStringLiteral("F"));
    EXPECT_EQ(hosted->cellText(0), QStringLiteral("F"));
    resetCounts();
    // Leaving the control completes the entry to "0F". The counters were reset after typing, so
    // the one modification comes from this step alone, and afterwards no cell has the focus.
    box->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(lostFocus, 1);
    EXPECT_EQ(hosted->cellText(0), QStringLiteral("0F"));
    EXPECT_EQ(modifies, 1);
    EXPECT_EQ(hosted->focusCell(), -1);

    // Back in with a selection: the cursor goes to its start.
    hosted->SetIntegerSequence(SequenceArray({1, 2, 3, 4, -1}));
    // This also brings the focus back from the box, which still holds it. Without that, the
    // setFocus call on the box further down would change nothing.
    hosted->SetCursor(1, false);
    QTest::keyClick(hosted->picture(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(hosted->picture(), Qt::Key_Right, Qt::ShiftModifier);
    box->setFocus(Qt::TabFocusReason);
    hosted->picture()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(hosted->GetCursor(), 1);
    EXPECT_EQ(hosted->caretPosition(), 0);
    EXPECT_EQ(hosted->markStart(), 1);
    // Both ends of the mark are included: cells 1 and 2, the codes 2 and 3. Leaving and returning
    // moves the cursor but keeps the selection.
    EXPECT_EQ(hosted->markEnd(), 2);
}

TEST_F(Control, KeysTheEditorDoesNotUseReachTheDialog)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* hosted = new EditSequence(&dialog);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // In a dialog, Return clicks the default button, which makes a passed-on key countable.
    ok->setDefault(true);
    layout->addWidget(hosted);
    layout->addWidget(ok);
    int clicked = 0;
    // The click is only counted and does not close the dialog, so it stays open for the following
    // keys.
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicked; });
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    hosted->SetIntegerSequence(SequenceArray({65, -1}));
    // Set after the dialog is shown, as a hidden control would not take the focus. Index 1 is the
    // end, so the typed letter is appended.
    hosted->SetCursor(1);
    ASSERT_TRUE(hosted->picture()->hasFocus());
    QTest::keyClick(hosted->picture(), Qt::Key_Return);
    EXPECT_EQ(clicked, 1);
    QTest::keyClick(hosted->picture(), Qt::Key_A);
    // The editor uses the letter itself, so the count stays at 1. The sequence below also shows
    // that Return entered no code.
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(hosted->GetIntegerSequence(), SequenceArray({65, 'a', -1}));
    // Escape is passed on as well, and QDialog answers it by closing.
    QTest::keyClick(hosted->picture(), Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(Control, AHiddenControlTakesNoFocus)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* box = new QLineEdit(&window);
    auto* hosted = new EditSequence(&window);
    layout->addWidget(box);
    layout->addWidget(hosted);
    hosted->SetIntegerSequence(SequenceArray({65, -1}));
    // The window is not shown yet. The cursor must move, but no focus may be requested: Qt
    // remembers such a request for a hidden widget and grants it once the widget appears.
    hosted->SetCursor(1);
    EXPECT_EQ(hosted->GetCursor(), 1);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The box was created first and so comes first in the tab order. It gets the initial focus
    // unless the control has asked for it earlier.
    EXPECT_TRUE(box->hasFocus());
}
