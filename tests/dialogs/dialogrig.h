/*
 * Lets a test drive a sequence dialog without the application's main window. A test derived from
 * DialogRig fills host.lists, opens a dialog on that host, fetches the widgets with controlsOf and
 * then clicks and types. What the dialog asks of the host leaves its trace in public members,
 * which the test compares afterwards. The host must outlive the dialog, and the control structs
 * hold plain pointers into the dialog, so they are valid only as long as it exists.
 */
#pragma once
// A host for the sequence dialogs with real sequence lists and options, its calls and
// message boxes recorded and answered from a queue, and the four communication
// windows as texts with a recorded selection. Helpers fill the lists and type.
#include "core/desktopservices.h"
#include "core/sequencelists.h"
#include "dialogs/frmeditaction.h"
#include "dialogs/frmeditevent.h"
#include "dialogs/frmfind.h"
#include "dialogs/frmsendsequenceparameter.h"
#include "dialogs/sequencedialoghost.h"
#include "model/optionvalues.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <type_traits>

class ClickLabel;
class EditSequence;
class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextEdit;
class QWidget;

// GoogleTest finds this overload through the namespace of QString and then prints a failed
// comparison as quoted text.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// Serves the dialogs and the lists as host in one object, so both work on the same options and
// leave their traces in one place. The lists, options and limits are real; requests to redraw or
// to change a shown list are only recorded.
class TestHost : public SequenceDialogHost, public SequenceListHost {
public:
    explicit TestHost(int listSize = 16);

    // This and the next function return references to the members, so a dialog changes the very
    // records and options that the test reads.
    SequenceLists& sequenceLists() override { return lists; }
    UserOptions& userOptions() override { return options; }
    const Tweaks& tweaks() override { return tweakValues; }
    DialogAnswer messageBox(QWidget* parent, const DialogMessage& message) override;
    void showHelpTopic(int contextId) override { calls << QStringLiteral("help %1").arg(contextId); }
    void showOptions(int tab) override;
    void setSequencesDisplayMode(int representation) override;
    void AddAction(const QString& name, const QString& text, const QString& attribute) override;
    void ModifyAction(int index, const QString& name, const QString& text, const QString& attribute) override;
    void AddEvent(const QString& name, const QString& text, const QString& reaction, int activated) override;
    void ModifyEvent(int index, const QString& name, const QString& text, const QString& reaction) override;
    void RefreshReceiveSeqList1() override { calls << QStringLiteral("RefreshReceiveSeqList1"); }
    void RefreshSendSeqList1() override { calls << QStringLiteral("RefreshSendSeqList1"); }
    void EnableSave() override
    {
        calls << QStringLiteral("EnableSave");
        // Nothing in the rig sets this back to false, so a test that needs an unmodified project
        // after a change must reset it.
        modified = true;
    }
    bool projectModified() override { return modified; }
    void showMessage(const QString& text, ListMessageIcon icon, const QString& title) override;
    // The representation is used directly as an array index without a check, so it must lie
    // between 0 and 3.
    QString commWindowText(int representation) override { return windowText[static_cast<size_t>(representation)]; }
    void selectCommWindowText(int representation, int start, int length) override;
    bool commWindowGetSelectedSequence(ClSequence& sequence) override;
    int findLastPosition() override { return findPosition; }
    void setFindLastPosition(int position) override { findPosition = position; }
    void setNonmodalFindFormVisible(bool visible) override
    {
        findVisible = visible;
        calls << QStringLiteral("findVisible %1").arg(visible);
    }

    // Message texts shown so far (dialog boxes and the lists' boxes).
    QStringList messageTexts() const;
    // Compares whole strings: a call recorded with arguments is counted only if the arguments are
    // given too, not by its name alone.
    int callCount(const QString& call) const { return static_cast<int>(calls.count(call)); }

    SequenceLists lists;
    UserOptions options;
    Tweaks tweakValues;
    QStringList calls;
    bool modified = false;
    QList<DialogMessage> messages;
    QStringList listMessages;
    // Answers of the dialog boxes in turn; none left: the default button.
    std::deque<DialogAnswer> answers;
    // Runs while the dialog is still waiting for its answer, so a test can look at the state in
    // between or push to answers.
    std::function<void(const DialogMessage&)> onMessage;
    // Runs inside showOptions, so a test can change options before control returns to the dialog.
    std::function<void(int)> onShowOptions;
    std::array<QString, 4> windowText;
    QString selectedText; // the selection of the window shown, for Find's start
    // These three stay at -1 until selectCommWindowText is called and then hold the latest
    // selection only.
    int selectedRepresentation = -1;
    int selectionStart = -1;
    int selectionLength = -1;
    int findPosition = 0;
    bool findVisible = false;
};

// The controls of the edit dialogs, found by their object names; controlsOf(dialog)
// gives those of its kind.
struct FrameControls {
    explicit FrameControls(const SequenceDialogFrame& dialog);
    QLabel* lblIndex;
    QPushButton* cmdBack;
    QPushButton* cmdForward;
    ClickLabel* labClickShortcut;
    // The box that the derived structs also offer as txtActionName or txtEventName; this common
    // name lets one test handle both kinds of dialog.
    QLineEdit* txtName;
    std::array<QRadioButton*, 4> OptionEditMode;
    QLabel* labCursorPos;
    EditSequence* EditSequence1;
    QTabWidget* tabStrip;
    QComboBox* comboChecksumSpec;
    QLabel* labChecksumExample;
    QLabel* labChecksumExplained;
    QTextEdit* rtfDoc;
    QMenu* mnuNotePopup;
    QAction* mnuNoteCut;
    QAction* mnuNoteDelete;
    QPushButton* cmdDelete;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdApply;
    QPushButton* cmdHelp;
};

// Adds the repeat controls to the common frame. Slicing it to FrameControls is harmless, since the
// members are only pointers.
struct EditActionControls : FrameControls {
    explicit EditActionControls(const frmEditAction& dialog);
    QLineEdit* txtActionName;
    QCheckBox* chkRepeat;
    std::array<QLabel*, 2> labInterval;
    QLineEdit* txtInterval;
};

struct EditEventControls : FrameControls {
    explicit EditEventControls(const frmEditEvent& dialog);
    QLineEdit* txtEventName;
    QLabel* labAnswerWithSequence;
    QComboBox* ComboAnswer;
    QLabel* labActionsWithoutWildcards;
    QLabel* labSendAnswerNotPossible;
    QLineEdit* TxtComment;
    QCheckBox* ChkLineBreakAfterComment;
    QCheckBox* ChkTimeStampAfterComment;
    QCheckBox* chkTrigger;
    QCheckBox* chkStop;
    QComboBox* comboValidation;
};

// Does not build on FrameControls, because this dialog is looked up by a set of names of its own,
// with two numbered labels each for labParNo and labCharsRequired.
struct ParameterControls {
    explicit ParameterControls(const frmSendSequenceParameter& dialog);
    std::array<QLabel*, 2> labParNo;
    std::array<QLabel*, 2> labCharsRequired;
    QLabel* labSequenceBefore;
    QLabel* labWildcards;
    QLabel* labSequenceAfter;
    EditSequence* EditSequence1;
    QPushButton* cmdSend;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;
};

struct FindControls {
    explicit FindControls(const frmFind& dialog);
    QTabWidget* tbsFind;
    QComboBox* ComboSend;
    QComboBox* ComboReceive;
    QPushButton* cmdFindSendSequence;
    QPushButton* cmdFindReceiveSequence;
    QPushButton* cmdFindDefinedSequence;
    std::array<QPushButton*, 3> CmdCancel;
    std::array<QPushButton*, 3> cmdHelp;
    std::array<QRadioButton*, 4> OptionEditMode;
    EditSequence* EditSequence1;
};

// The overload is chosen by the static type of the argument. A frmEditAction gives
// EditActionControls, but the same dialog passed as a SequenceDialogFrame gives only the common
// part.
inline FrameControls controlsOf(const SequenceDialogFrame& dialog) { return FrameControls(dialog); }
inline EditActionControls controlsOf(const frmEditAction& dialog) { return EditActionControls(dialog); }
inline EditEventControls controlsOf(const frmEditEvent& dialog) { return EditEventControls(dialog); }
inline ParameterControls controlsOf(const frmSendSequenceParameter& dialog) { return ParameterControls(dialog); }
inline FindControls controlsOf(const frmFind& dialog) { return FindControls(dialog); }

// The codes of a sequence, and the other way round.
QList<int> codesOf(const ClSequence& sequence);
// Takes the codes as they are, special ones such as SEQ_WILDCARD included.
ClSequence sequenceOf(std::initializer_list<int> codes);
ClSequence asciiSequence(const QString& text);

// GoogleTest builds a new fixture for each test, so host, lists and options start afresh. Only
// desktop refers to an object that lives on between tests, which is why SetUp has to clean it.
class DialogRig : public ::testing::Test {
protected:
    // An edit dialog on record index of its list (the count: the blank record),
    // shown and active.
    template <class Dialog>
    static std::unique_ptr<Dialog> openEditDialog(TestHost& host, int index)
    {
        // The constructor takes no index; the record is chosen through the current index of the
        // matching list, which therefore has to be set before the dialog is built. Any type other
        // than frmEditAction uses the receive list.
        if constexpr (std::is_same_v<Dialog, frmEditAction>)
            host.lists.currentSendSeqIndex = index;
        else
            host.lists.currentReceiveSeqIndex = index;
        auto dialog = std::make_unique<Dialog>(host);
        // An ASSERT cannot stand in a function that returns a value, so a dialog that does not
        // become active is reported and the test goes on with it.
        EXPECT_TRUE(showAndActivate(*dialog));
        return dialog;
    }

    void SetUp() override;
    void TearDown() override;

    int addSend(const QString& name, const ClSequence& sequence);
    // Both functions return the index of the new record. Without an answer the receive sequence
    // gets -1, which means it answers with nothing.
    int addReceive(const QString& name, const ClSequence& sequence, int answer = -1);

    // Shows a dialog and waits until it is the active window.
    static bool showAndActivate(QDialog& dialog);
    // Types into the editor's cells.
    static void typeInto(EditSequence* editor, const QString& text);
    // Sends the Return key of the main keyboard; the one on the keypad would be Qt::Key_Enter.
    static void pressEnter(QWidget* target);
    // Gives what the editor shows at the moment, which may differ from the stored record until the
    // dialog applies it; use codesOf for the latter.
    static QList<int> editorCodes(EditSequence* editor);

    TestHost host;
    HeadlessDesktopServices& desktop = headlessDesktopServices();
};
