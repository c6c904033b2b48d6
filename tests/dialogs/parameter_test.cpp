// The wildcard parameter dialog: one value per wildcard run, its minimum and maximum
// length, "Next >" and "Send", Cancel; and the program's wildcard question through
// SequenceDialogs.
#include "dialogrig.h"

#include "controls/editsequence/editsequence.h"
#include "core/shortcuts.h"
#include "core/travinelerror.h"
#include "dialogs/frmsendsequenceparameter.h"
#include "dialogs/sequencedialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <functional>

namespace {

class Parameter : public DialogRig {
protected:
    std::unique_ptr<frmSendSequenceParameter> open(const ClSequence& original)
    {
        auto dialog = std::make_unique<frmSendSequenceParameter>(host);
        // Set before the dialog is shown, because showing it is what starts the questions at the
        // first run.
        dialog->originalSeq = original;
        // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(showAndActivate(*dialog));
        return dialog;
    }
    // A value shorter than the run's minimum is typed but not accepted, and the dialog then stays
    // at the same run.
    static void enter(frmSendSequenceParameter& dialog, const QString& value)
    {
        EditSequence* editor = controlsOf(dialog).EditSequence1;
        typeInto(editor, value);
        pressEnter(editor->picture());
    }
};

} // namespace

TEST_F(Parameter, ValuesReplaceTheRuns)
{
    struct Case {
        const char* original;
        QStringList values;
        const char* expanded;
    };
    const Case cases[] = {
        {"A??B", {"xy"}, "AxyB"},
        {"A##B", {""}, "AB"},
        {"??#", {"pq"}, "pq"},
        {"??#", {"pqr"}, "pqr"},
        {"?A?", {"1", "2"}, "1A2"},
        {"#head", {"z"}, "zhead"},
        {"tail?", {"!"}, "tail!"},
        {"a?b#c??d", {"1", "", "23"}, "a1bc23d"},
    };
    for (const Case& c : cases) {
        auto dialog = open(asciiSequence(QString::fromLatin1(c.original)));
        for (const QString& value : c.values)
            enter(*dialog, value);
        EXPECT_TRUE(dialog->success) << c.original;
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(codesOf(dialog->expandedSeq), codesOf(asciiSequence(QString::fromLatin1(c.expanded))))
            << c.original;
    }
}

TEST_F(Parameter, CtrlEnterIsACarriageReturnInTheValue)
{
    // Ctrl+Enter means a carriage return only through the shared shortcut table, so the defaults
    // are loaded here and the table is reset however the test ends.
    userShortcutsFromString(kDefaultUserShortcuts, userShortcutTable());
    const auto resetTable = qScopeGuard([] { resetUserShortcuts(userShortcutTable()); });
    auto dialog = open(asciiSequence(QStringLiteral("A??#")));
    const auto ui = controlsOf(*dialog);
    typeInto(ui.EditSequence1, QStringLiteral("x"));
    QTest::keyClick(ui.EditSequence1->picture(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(dialog->success) << "Ctrl+Enter does not confirm";
    EXPECT_EQ(dialog->result(), 0);
    pressEnter(ui.EditSequence1->picture());
    EXPECT_TRUE(dialog->success);
    EXPECT_EQ(codesOf(dialog->expandedSeq), QList<int>({'A', 'x', 13}));
}

TEST_F(Parameter, EachRunShowsItsNumberMinimumAndContext)
{
    auto dialog = open(asciiSequence(QStringLiteral("?A??#B")));
    const auto ui = controlsOf(*dialog);
    // Element 1 of these label pairs holds the value; element 0 keeps the normal text colour that
    // is used for comparison further down.
    EXPECT_EQ(ui.labParNo[1]->text(), QStringLiteral("1"));
    EXPECT_EQ(ui.labCharsRequired[1]->text(), QStringLiteral("1"));
    EXPECT_EQ(ui.cmdSend->text(), QStringLiteral("Next >"));
    EXPECT_FALSE(ui.cmdSend->isEnabled()) << "too few characters";
    EXPECT_EQ(ui.labCharsRequired[1]->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(ui.labWildcards->text(), QStringLiteral("<?>"));
    EXPECT_TRUE(ui.labSequenceBefore->text().isEmpty());
    EXPECT_EQ(ui.labSequenceAfter->text(), QStringLiteral("A<?><?><#>B"));
    EXPECT_LT(ui.labSequenceBefore->geometry().right(), ui.labWildcards->geometry().left());
    EXPECT_GT(ui.labSequenceAfter->geometry().left(), ui.labWildcards->geometry().right());

    pressEnter(ui.EditSequence1->picture());
    EXPECT_EQ(dialog->parameterNo(), 1) << "Enter with too few characters does nothing";
    enter(*dialog, QStringLiteral("x"));
    EXPECT_EQ(ui.labParNo[1]->text(), QStringLiteral("2"));
    EXPECT_EQ(ui.labCharsRequired[1]->text(), QStringLiteral("2"));
    // The run is three long although only two characters are required, because its # is optional.
    EXPECT_EQ(dialog->runLength(), 3);
    EXPECT_EQ(ui.cmdSend->text(), QStringLiteral("Send"));
    // The text before the run already contains the first value in place of its wildcard.
    EXPECT_EQ(ui.labSequenceBefore->text(), QStringLiteral("xA"));
    EXPECT_EQ(ui.labWildcards->text(), QStringLiteral("<?><?><#>"));
    EXPECT_EQ(ui.labSequenceAfter->text(), QStringLiteral("B"));

    typeInto(ui.EditSequence1, QStringLiteral("1"));
    EXPECT_FALSE(ui.cmdSend->isEnabled());
    typeInto(ui.EditSequence1, QStringLiteral("2"));
    EXPECT_TRUE(ui.cmdSend->isEnabled());
    EXPECT_EQ(ui.labCharsRequired[1]->palette().color(QPalette::WindowText),
              ui.labParNo[0]->palette().color(QPalette::WindowText));
    // Fills the optional third place. The beep counter is reset after it, so that only the refused
    // fourth character is counted.
    typeInto(ui.EditSequence1, QStringLiteral("3"));
    desktop.beeps = 0;
    typeInto(ui.EditSequence1, QStringLiteral("4"));
    EXPECT_EQ(desktop.beeps, 1) << "more than the run holds is refused with a beep";
    EXPECT_EQ(editorCodes(ui.EditSequence1), QList<int>({'1', '2', '3'}));
    ui.cmdSend->click();
    EXPECT_TRUE(dialog->success);
    EXPECT_EQ(codesOf(dialog->expandedSeq), codesOf(asciiSequence(QStringLiteral("xA123B"))));
}

TEST_F(Parameter, TheContextIsWrittenInTheSharedEditMode)
{
    host.options.textSetup.sequenceEditMode = 1;
    auto dialog = open(sequenceOf({0x10, SEQ_WILDCARD, 0x20}));
    const auto ui = controlsOf(*dialog);
    EXPECT_EQ(ui.EditSequence1->EditMode(), 1);
    EXPECT_EQ(ui.labSequenceAfter->text(), QStringLiteral("20"));
    // In hexadecimal mode these two digits are one character, which is all that the single
    // wildcard needs.
    typeInto(ui.EditSequence1, QStringLiteral("FF"));
    ui.cmdSend->click();
    EXPECT_EQ(codesOf(dialog->expandedSeq), QList<int>({0x10, 0xFF, 0x20}));
}

TEST_F(Parameter, FunctionCharactersOutsideTheRunsAreKept)
{
    // The numbers 5 and 3 behind SEQ_PAUSE and SEQ_MODEMLINE must be copied along with them, so
    // only the wildcard is replaced and everything else keeps its place.
    auto dialog = open(sequenceOf({SEQ_PAUSE, 5, 'a', SEQ_WILDCARD, SEQ_BREAK, SEQ_MODEMLINE, 3}));
    enter(*dialog, QStringLiteral("b"));
    EXPECT_EQ(codesOf(dialog->expandedSeq), QList<int>({SEQ_PAUSE, 5, 'a', 'b', SEQ_BREAK, SEQ_MODEMLINE, 3}));
}

TEST_F(Parameter, CancelDiscardsEverything)
{
    auto dialog = open(asciiSequence(QStringLiteral("?-?")));
    const auto ui = controlsOf(*dialog);
    enter(*dialog, QStringLiteral("1"));
    // One value is already accepted at this point, so Cancel has something to discard and must
    // still leave success false.
    EXPECT_EQ(dialog->parameterNo(), 2);
    ui.cmdCancel->click();
    EXPECT_FALSE(dialog->success);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);

    auto escaped = open(asciiSequence(QStringLiteral("??")));
    QTest::keyClick(controlsOf(*escaped).EditSequence1->picture(), Qt::Key_Escape);
    EXPECT_FALSE(escaped->success);
    EXPECT_FALSE(escaped->isVisible());
}

// The value entered before hiding is forgotten: the dialog begins at run 1 again, and the result
// is 7.8 with no trace of the 1.
TEST_F(Parameter, ShowingAgainStartsAfresh)
{
    auto dialog = open(asciiSequence(QStringLiteral("?.?")));
    enter(*dialog, QStringLiteral("1"));
    dialog->hide();
    dialog->show();
    EXPECT_EQ(dialog->parameterNo(), 1);
    enter(*dialog, QStringLiteral("7"));
    enter(*dialog, QStringLiteral("8"));
    EXPECT_EQ(codesOf(dialog->expandedSeq), codesOf(asciiSequence(QStringLiteral("7.8"))));
}

TEST_F(Parameter, TheProgramAsksThroughTheDialog)
{
    SequenceDialogs dialogs(host);
    struct Case {
        QStringList values; // empty: Cancel
        bool sent;
        const char* expanded;
    };
    const Case cases[] = {{{"xy"}, true, "AxyB"}, {{}, false, ""}};
    for (const Case& c : cases) {
        // Replaces the modal loop: the function receives the prepared dialog, operates it like a
        // user, and returns when the dialog has been closed.
        dialogs.runModal = [&](QDialog& shown) {
            auto& dialog = dynamic_cast<frmSendSequenceParameter&>(shown);
            ASSERT_TRUE(showAndActivate(dialog));
            if (c.values.isEmpty())
                controlsOf(dialog).cmdCancel->click();
            for (const QString& value : c.values)
                enter(dialog, value);
        };
        // Filled beforehand to show that Cancel leaves the caller's sequence untouched.
        ClSequence expanded = asciiSequence(QStringLiteral("unchanged"));
        EXPECT_EQ(dialogs.askWildcardValues(asciiSequence(QStringLiteral("A??B")), expanded), c.sent);
        const QString expected = c.sent ? QString::fromLatin1(c.expanded) : QStringLiteral("unchanged");
        EXPECT_EQ(codesOf(expanded), codesOf(asciiSequence(expected)));
    }
    // Asking for values without any wildcard is an error of the caller: it must throw before a
    // dialog is run.
    dialogs.runModal = [](QDialog&) { ADD_FAILURE() << "no dialog for a sequence without wildcards"; };
    ClSequence expanded;
    EXPECT_THROW(dialogs.askWildcardValues(asciiSequence(QStringLiteral("AB")), expanded), TravinelError);
}

TEST_F(Parameter, TheHelpButtonOpensItsTopic)
{
    auto dialog = open(asciiSequence(QStringLiteral("?")));
    const auto ui = controlsOf(*dialog);
    ui.cmdHelp->click();
    EXPECT_TRUE(host.calls.contains(QStringLiteral("help 15")));
}
