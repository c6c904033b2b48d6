#pragma once
// What the main window opens or asks of the dialogs, log files and printing that
// other parts of the program provide. Each member that stands for a
// user command returns false when the part is not there, and the window then says
// that the command is not available; the questions answer as a window without the
// part must (nothing to save). The window owns a default instance; the parts
// install theirs with frmMain::setDialogs.
#include <QString>

class MainWindowDialogs {
public:
    virtual ~MainWindowDialogs() = default;

    // Settings dialogs, modal; tab 1-based. True when the dialog was shown.
    virtual bool showProjectSettings(int tab)
    {
        (void)tab;
        return false;
    }
    virtual bool showOptions(int tab)
    {
        (void)tab;
        return false;
    }
    virtual bool showExpertOptions(int tab)
    {
        (void)tab;
        return false;
    }

    // Sequence dialogs, modal, at a record index of their list.
    virtual bool showEditSendSequence(int index)
    {
        (void)index;
        return false;
    }
    virtual bool showEditReceiveSequence(int index)
    {
        (void)index;
        return false;
    }
    // The non-modal Find dialog of the communication windows.
    virtual bool showFind() { return false; }
    // Closes the Find dialog (it keeps its selections for the next opening).
    virtual void closeFindDialog() {}
    virtual void resetFindDialogState() {}
    // The sequence lists changed (the panes were refilled): an open Find dialog follows.
    virtual void sequenceListsChanged() {}

    // Logging: the Start Logging dialog and the log files. stopLogging writes the
    // footers and closes the files; false on a close error (reported unless
    // ignoreErrors).
    virtual bool startLoggingWithDialog() { return false; }
    virtual bool stopLogging(bool ignoreErrors)
    {
        (void)ignoreErrors;
        return true;
    }

    // Printing.
    virtual bool printCommWindow() { return false; }
    virtual bool printProject() { return false; }
};
