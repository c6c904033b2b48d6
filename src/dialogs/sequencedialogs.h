#pragma once
// The sequence dialogs of a windowed run, as the main window and the engine open
// them: the two edit dialogs (modal, at a record of their list), Find (non-modal, one
// at a time, with the choices it keeps between openings) and the wildcard parameter
// dialog that the send path asks before a Send Sequence with wildcards goes out.
// UI thread only.
#include "dialogs/frmfind.h"
#include "model/wildcarddialog.h"

#include <QPointer>

#include <functional>

class QDialog;
class SequenceDialogHost;

class SequenceDialogs : public WildcardDialogServices {
public:
    // host outlives this object.
    explicit SequenceDialogs(SequenceDialogHost& host);
    ~SequenceDialogs() override;
    SequenceDialogs(const SequenceDialogs&) = delete;
    SequenceDialogs& operator=(const SequenceDialogs&) = delete;

    // The edit dialogs, modal, on record index of their list (the count: the blank
    // record); they return when the dialog has closed. True: the dialog was shown.
    bool showEditSendSequence(int index);
    bool showEditReceiveSequence(int index);

    // Closes an open Find dialog (it keeps its choices), then shows a new one.
    bool showFind();
    void closeFindDialog();
    // A new project: Send and Receive entry "---", no user sequence, the user defined
    // sequence's tab, the search from the beginning.
    void resetFindDialogState();
    // The open Find dialog, or nullptr.
    frmFind* findDialog() const;
    FindDialogState& findState() { return m_findState; }
    // The sequence lists changed: an open Find dialog follows them.
    void sequenceListsChanged();

    // The wildcard parameter dialog; false (nothing to send) when the user cancelled.
    // A sequence without wildcards is a caller's error (internal error 1002).
    bool askWildcardValues(const ClSequence& originalSeq, ClSequence& expandedSeq) override;

    // Runs a modal dialog; unset: QDialog::exec. Tests drive the dialog in it.
    std::function<void(QDialog&)> runModal;

private:
    void run(QDialog& dialog);
    template <class Dialog>
    void showEdit(int& currentIndex, int index);

    SequenceDialogHost& m_host;
    FindDialogState m_findState;
    QPointer<frmFind> m_find;
};
