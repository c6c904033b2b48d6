/*
 * Implements the rig on which the dialog tests run. The control structs look up a dialog's widgets
 * by object name once, when they are built. A dialog under test calls into TestHost, which records
 * the call or message and answers at once, so no box ever blocks the test. The fixture functions
 * fill the host's lists, bring a dialog to the front and send keys to its editor, and the
 * conversion functions turn sequences into plain lists of codes and back for comparison.
 */
#include "dialogrig.h"

#include "controls/editsequence/editsequence.h"
#include "core/representation.h"
#include "settings/dialogs/dialogwidgets.h"
#include "support/findcontrol.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

FrameControls::FrameControls(const SequenceDialogFrame& dialog)
{
    // The send and receive dialogs share this frame but name the index label, the name box and the
    // tab strip differently. Any frame that is not a frmEditAction is looked up with the event
    // names, so a third kind of dialog would need its own case here.
    const bool send = qobject_cast<const frmEditAction*>(&dialog) != nullptr;
    lblIndex = findControl<QLabel>(dialog, send ? "lblActionID" : "lblEventID");
    cmdBack = findControl<QPushButton>(dialog, "cmdBack");
    cmdForward = findControl<QPushButton>(dialog, "cmdForward");
    labClickShortcut = findControl<ClickLabel>(dialog, "labClickShortcut");
    txtName = findControl<QLineEdit>(dialog, send ? "txtActionName" : "txtEventName");
    for (int i = 0; i < 4; ++i)
        OptionEditMode[static_cast<size_t>(i)] =
            findControl<QRadioButton>(dialog, QStringLiteral("OptionEditMode%1").arg(i));
    labCursorPos = findControl<QLabel>(dialog, "labCursorPos");
    EditSequence1 = findControl<EditSequence>(dialog, "EditSequence1");
    tabStrip = findControl<QTabWidget>(dialog, send ? "tbsSettings" : "tbsEvent");
    comboChecksumSpec = findControl<QComboBox>(dialog, "comboChecksumSpec");
    labChecksumExample = findControl<QLabel>(dialog, "labChecksumExample");
    labChecksumExplained = findControl<QLabel>(dialog, "labChecksumExplained");
    rtfDoc = findControl<QTextEdit>(dialog, "rtfDoc");
    mnuNotePopup = findControl<QMenu>(dialog, "mnuNotePopup");
    mnuNoteCut = findControl<QAction>(dialog, "mnuNoteCut");
    mnuNoteDelete = findControl<QAction>(dialog, "mnuNoteDelete");
    cmdDelete = findControl<QPushButton>(dialog, "cmdDelete");
    cmdOK = findControl<QPushButton>(dialog, "cmdOK");
    cmdCancel = findControl<QPushButton>(dialog, "cmdCancel");
    cmdApply = findControl<QPushButton>(dialog, "cmdApply");
    cmdHelp = findControl<QPushButton>(dialog, "cmdHelp");
}

// txtActionName is a second name for the widget the base struct has found. The base is built
// before the members, so txtName is already set when it is copied.
EditActionControls::EditActionControls(const frmEditAction& dialog)
    : FrameControls(dialog), txtActionName(txtName), chkRepeat(findControl<QCheckBox>(dialog, "chkRepeat")),
      labInterval{findControl<QLabel>(dialog, "labInterval0"), findControl<QLabel>(dialog, "labInterval1")},
      txtInterval(findControl<QLineEdit>(dialog, "txtInterval"))
{
}

// As with the action dialog, txtEventName copies the base's txtName; the other members are the
// controls that the frame does not look up.
EditEventControls::EditEventControls(const frmEditEvent& dialog)
    : FrameControls(dialog), txtEventName(txtName),
      labAnswerWithSequence(findControl<QLabel>(dialog, "labAnswerWithSequence")),
      ComboAnswer(findControl<QComboBox>(dialog, "ComboAnswer")),
      labActionsWithoutWildcards(findControl<QLabel>(dialog, "labActionsWithoutWildcards")),
      labSendAnswerNotPossible(findControl<QLabel>(dialog, "labSendAnswerNotPossible")),
      TxtComment(findControl<QLineEdit>(dialog, "TxtComment")),
      ChkLineBreakAfterComment(findControl<QCheckBox>(dialog, "ChkLineBreakAfterComment")),
      ChkTimeStampAfterComment(findControl<QCheckBox>(dialog, "ChkTimeStampAfterComment")),
      chkTrigger(findControl<QCheckBox>(dialog, "chkTrigger")), chkStop(findControl<QCheckBox>(dialog, "chkStop")),
      comboValidation(findControl<QComboBox>(dialog, "comboValidation"))
{
}

ParameterControls::ParameterControls(const frmSendSequenceParameter& dialog)
    : labParNo{findControl<QLabel>(dialog, "labParNo0"), findControl<QLabel>(dialog, "labParNo1")},
      labCharsRequired{findControl<QLabel>(dialog, "labCharsRequired0"),
                       findControl<QLabel>(dialog, "labCharsRequired1")},
      labSequenceBefore(findControl<QLabel>(dialog, "labSequenceBefore")),
      labWildcards(findControl<QLabel>(dialog, "labWildcards")),
      labSequenceAfter(findControl<QLabel>(dialog, "labSequenceAfter")),
      EditSequence1(findControl<EditSequence>(dialog, "EditSequence1")),
      cmdSend(findControl<QPushButton>(dialog, "cmdSend")), cmdCancel(findControl<QPushButton>(dialog, "cmdCancel")),
      cmdHelp(findControl<QPushButton>(dialog, "cmdHelp"))
{
}

FindControls::FindControls(const frmFind& dialog)
    : tbsFind(findControl<QTabWidget>(dialog, "tbsFind")), ComboSend(findControl<QComboBox>(dialog, "ComboSend")),
      ComboReceive(findControl<QComboBox>(dialog, "ComboReceive")),
      cmdFindSendSequence(findControl<QPushButton>(dialog, "cmdFindSendSequence")),
      cmdFindReceiveSequence(findControl<QPushButton>(dialog, "cmdFindReceiveSequence")),
      cmdFindDefinedSequence(findControl<QPushButton>(dialog, "cmdFindDefinedSequence")),
      EditSequence1(findControl<EditSequence>(dialog, "EditSequence1"))
{
    // Cancel and Help exist three times in this dialog, their object names ending in 0 to 2, while
    // the edit mode buttons run from 0 to 3.
    for (int i = 0; i < 3; ++i) {
        CmdCancel[static_cast<size_t>(i)] = findControl<QPushButton>(dialog, QStringLiteral("CmdCancel%1").arg(i));
        cmdHelp[static_cast<size_t>(i)] = findControl<QPushButton>(dialog, QStringLiteral("cmdHelp%1").arg(i));
    }
    for (int i = 0; i < 4; ++i)
        OptionEditMode[static_cast<size_t>(i)] =
            findControl<QRadioButton>(dialog, QStringLiteral("OptionEditMode%1").arg(i));
}

// lists is declared before options and tweakValues and so is built first. The host pointer is
// therefore handed over in the body, when all members exist.
TestHost::TestHost(int listSize) : lists(listSize)
{
    lists.setHost(this);
    options.textSetup.DispFontSize = 10;
}

// Stands in for a modal box. The message is recorded first, then onMessage runs, and only then is
// the queue read, so a callback can still queue the answer to the very message it is given.
DialogAnswer TestHost::messageBox(QWidget*, const DialogMessage& message)
{
    messages << message;
    if (onMessage)
        onMessage(message);
    if (!answers.empty()) {
        const DialogAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // With an empty queue the default button is pressed. A box with Ok alone has no second button,
    // so the flag is ignored there; otherwise secondIsDefault gives No for YesNo and Cancel for
    // OkCancel.
    const bool second = message.secondIsDefault && message.buttons != DialogButtons::Ok;
    if (message.buttons == DialogButtons::YesNo)
        return second ? DialogAnswer::No : DialogAnswer::Yes;
    return second ? DialogAnswer::Cancel : DialogAnswer::Ok;
}

void TestHost::showOptions(int tab)
{
    calls << QStringLiteral("showOptions %1").arg(tab);
    if (onShowOptions)
        onShowOptions(tab);
}

// Unlike most of the recorders this one also carries out the change. Display and edit mode take
// the same value, and a dialog that reads the options afterwards sees it.
void TestHost::setSequencesDisplayMode(int representation)
{
    calls << QStringLiteral("setSequencesDisplayMode %1").arg(representation);
    options.textSetup.sequenceDisplayMode = representation;
    options.textSetup.sequenceEditMode = representation;
}

// Records the call as one string and leaves the lists alone, as do the three functions below. An
// empty attribute still leaves its bar, as in "AddAction second|2|".
void TestHost::AddAction(const QString& name, const QString& text, const QString& attribute)
{
    calls << QStringLiteral("AddAction %1|%2|%3").arg(name, text, attribute);
}

void TestHost::ModifyAction(int index, const QString& name, const QString& text, const QString& attribute)
{
    // The number is filled in first and the three strings together in one call, so a percent sign
    // with a digit inside a name is not taken for a placeholder.
    calls << QStringLiteral("ModifyAction %1|%2|%3|%4").arg(index).arg(name, text, attribute);
}

void TestHost::AddEvent(const QString& name, const QString& text, const QString& reaction, int activated)
{
    calls << QStringLiteral("AddEvent %1|%2|%3|%4").arg(name, text, reaction).arg(activated);
}

void TestHost::ModifyEvent(int index, const QString& name, const QString& text, const QString& reaction)
{
    calls << QStringLiteral("ModifyEvent %1|%2|%3|%4").arg(index).arg(name, text, reaction);
}

// Messages from the lists are kept apart from those of the dialogs, and only their text is stored;
// icon and title are dropped.
void TestHost::showMessage(const QString& text, ListMessageIcon, const QString&) { listMessages << text; }

void TestHost::selectCommWindowText(int representation, int start, int length)
{
    selectedRepresentation = representation;
    selectionStart = start;
    selectionLength = length;
}

// The sequence is cleared first, so the caller gets an empty one whenever the result is false. The
// text is read in the representation of the current window and up to the maximum length; a text
// that yields no character also counts as no selection.
bool TestHost::commWindowGetSelectedSequence(ClSequence& sequence)
{
    sequence.clear();
    if (selectedText.isEmpty())
        return false;
    sequence.parseText(options.textSetup.currentCommWindow, selectedText, tweakValues.MaximumSequenceLen);
    return sequence.size() > 0;
}

// The texts of the dialog boxes come first and those of the lists after them, whatever the order
// in time.
QStringList TestHost::messageTexts() const
{
    QStringList out;
    for (const DialogMessage& m : messages)
        out << m.text;
    return out + listMessages;
}

// Widens the 16-bit codes to int, so that a test can compare with a plain list such as {'O', 'K',
// SEQ_WILDCARD}.
QList<int> codesOf(const ClSequence& sequence)
{
    QList<int> out;
    for (qint16 c : sequence.codes())
        out << c;
    return out;
}

ClSequence sequenceOf(std::initializer_list<int> codes)
{
    ClSequence s;
    for (int c : codes)
        s.appendCharacter(c);
    return s;
}

// A question mark stands for SEQ_WILDCARD and a hash for SEQ_OPTIONAL, so neither can be entered
// as itself: "A?#" gives the code of A followed by the two special codes. Use sequenceOf where the
// literal characters are needed.
ClSequence asciiSequence(const QString& text)
{
    ClSequence s;
    for (QChar c : text) {
        if (c == u'?')
            s.appendCharacter(SEQ_WILDCARD);
        else if (c == u'#')
            s.appendCharacter(SEQ_OPTIONAL);
        else
            s.appendCharacter(charToByteValue(c));
    }
    return s;
}

void DialogRig::SetUp()
{
    setDesktopServices(nullptr);
    // The clipboard and the beep counter belong to an object shared by the whole process, so what
    // an earlier test left there has to go.
    desktop.clearClipboard();
    desktop.beeps = 0;
}

void DialogRig::TearDown()
{
    // The editors share one shortcut table in the process.
    EditSequence probe;
    // A throwaway editor is enough to reach the table, so shortcuts set by one test do not carry
    // over to the next.
    probe.SetUserShortcuts(QString());
}

// Fills the blank record that sits at the index equal to the count, then has the list take it in.
// The index must be read before that: with two records the new one is written at 2, and afterwards
// the count already names the next blank one.
int DialogRig::addSend(const QString& name, const ClSequence& sequence)
{
    const int index = host.lists.sendSeqCount();
    SendSequenceRecord& record = host.lists.sendSequence(index);
    record.name = name;
    record.sequence = sequence;
    host.lists.sendSeq_addNewElement();
    return index;
}

int DialogRig::addReceive(const QString& name, const ClSequence& sequence, int answer)
{
    const int index = host.lists.receiveSeqCount();
    ReceiveSequenceRecord& record = host.lists.receiveSequence(index);
    record.name = name;
    record.sequence = sequence;
    // The answer is the index of a send sequence, or -1 for none. It is stored unchecked, so the
    // send sequence should be added first and its returned index passed on.
    record.answerIndex = static_cast<qint16>(answer);
    host.lists.receiveSeq_addNewElement();
    return index;
}

// Qt gives keyboard focus only within the active window, so tests that move the focus or type
// depend on this wait. It returns false if the window does not become active in time.
bool DialogRig::showAndActivate(QDialog& dialog)
{
    dialog.show();
    dialog.activateWindow();
    return QTest::qWaitForWindowActive(&dialog);
}

// The keys go to the picture widget inside the editor, which handles the input, not to the editor
// itself.
void DialogRig::typeInto(EditSequence* editor, const QString& text) { QTest::keyClicks(editor->picture(), text); }

void DialogRig::pressEnter(QWidget* target) { QTest::keyClick(target, Qt::Key_Return); }

QList<int> DialogRig::editorCodes(EditSequence* editor)
{
    QList<int> out;
    const SequenceArray array = editor->GetIntegerSequence();
    // The array has one element more than there are codes, so the last one is left out: "OK" with
    // a wildcard comes as four elements and gives three. An empty array gives an empty list.
    for (qsizetype i = 0; i + 1 < array.size(); ++i)
        out << array[i];
    return out;
}
