#pragma once
// What the sequence dialogs (the two edit dialogs, the wildcard parameter dialog and
// Find) need of the main window and of the run: the run's lists and options, the
// list panes, the representation shown, help, message boxes and, for Find, the text
// of the communication windows. The main window implements it; tests implement it
// with real lists and recorded calls. Everything runs on the UI thread.
#include "model/mainwindowservices.h"

#include <QString>

#include <functional>

class ClSequence;
class QWidget;
class SequenceLists;
struct Tweaks;
struct UserOptions;

enum class DialogButtons { Ok, OkCancel, YesNo };
enum class DialogAnswer { Ok, Cancel, Yes, No };

// One modal message box of a dialog.
struct DialogMessage {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::Warning;
    DialogButtons buttons = DialogButtons::Ok;
    bool secondIsDefault = false; // Cancel (No) is the default button
    int helpContext = 0;          // above 0: a Help button opens this topic
};

class SequenceDialogHost {
public:
    virtual ~SequenceDialogHost() = default;

    // ---- the run's objects -------------------------------------------------------------
    virtual SequenceLists& sequenceLists() = 0;
    // sequenceEditMode, sequenceDisplayMode, the representation of the communication
    // window shown, the communication mode and the font size of the documentation.
    virtual UserOptions& userOptions() = 0;
    // MaximumSequenceLen and EditCharacterColorMode.
    virtual const Tweaks& tweaks() = 0;

    // ---- dialogs ------------------------------------------------------------------------
    // The window that owns the dialogs and that they are centred on; nullptr for none.
    virtual QWidget* dialogOwner() { return nullptr; }
    // A modal box over parent; the answer of the button pressed.
    virtual DialogAnswer messageBox(QWidget* parent, const DialogMessage& message) = 0;
    virtual void showHelpTopic(int contextId) { (void)contextId; }
    // The Options dialog on a tab (1-based); it stops communication and a running
    // script first and opens only when communication is then stopped.
    virtual void showOptions(int tab) { (void)tab; }

    // ---- the main window's sequence lists -------------------------------------------------
    // The lists show this representation (and the communication window of it);
    // sequenceEditMode becomes it too.
    virtual void setSequencesDisplayMode(int representation) { (void)representation; }
    // Rows of the Send Sequence pane; "R" marks a periodic sequence.
    virtual void AddAction(const QString& name, const QString& sequenceText, const QString& attribute)
    {
        (void)name;
        (void)sequenceText;
        (void)attribute;
    }
    virtual void ModifyAction(int index, const QString& name, const QString& sequenceText, const QString& attribute)
    {
        (void)index;
        (void)name;
        (void)sequenceText;
        (void)attribute;
    }
    // Rows of the Receive Sequence pane; the reaction is the answer's name. Modifying
    // keeps the row's activation check box.
    virtual void AddEvent(const QString& name, const QString& sequenceText, const QString& reaction, int activated)
    {
        (void)name;
        (void)sequenceText;
        (void)reaction;
        (void)activated;
    }
    virtual void ModifyEvent(int index, const QString& name, const QString& sequenceText, const QString& reaction)
    {
        (void)index;
        (void)name;
        (void)sequenceText;
        (void)reaction;
    }
    // Refills the Receive Sequence pane (answer names taken afresh).
    virtual void RefreshReceiveSeqList1() {}
    // The project has unsaved changes from now on.
    virtual void EnableSave() {}
    virtual bool projectModified() { return false; }

    // ---- the communication windows (Find) ---------------------------------------------------
    // The plain text of the window of a representation; its positions are those of
    // selectCommWindowText.
    virtual QString commWindowText(int representation)
    {
        (void)representation;
        return {};
    }
    // Selects length characters from the 0-based position start in that window.
    virtual void selectCommWindowText(int representation, int start, int length)
    {
        (void)representation;
        (void)start;
        (void)length;
    }
    // The selection of the window shown, parsed in its representation; false when
    // nothing is selected or nothing could be read.
    virtual bool commWindowGetSelectedSequence(ClSequence& sequence);
    // The next search starts behind this 0-based position; the window moves it to the
    // caret when the user clicks or types in a communication window.
    virtual int findLastPosition() { return 0; }
    virtual void setFindLastPosition(int position) { (void)position; }
    // The Find dialog exists.
    virtual void setNonmodalFindFormVisible(bool visible) { (void)visible; }
};

// A QMessageBox for the message: Warning, Critical or Information icon, the title,
// the buttons with the default asked for; a Help button calls showHelp and leaves
// the box open.
DialogAnswer runDialogMessageBox(QWidget* parent, const DialogMessage& message,
                                 const std::function<void(int)>& showHelp);
