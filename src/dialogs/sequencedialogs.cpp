/*
 * Modal dialogs live on the stack of the call that shows them and go through run(), while Find is
 * allocated, deletes itself on closing and is tracked by a QPointer. Changes made in an edit
 * dialog reach an open Find dialog through listsChanged and sequenceListsChanged().
 */
#include "dialogs/sequencedialogs.h"

#include "core/internalerror.h"
#include "core/sequencelists.h"
#include "dialogs/frmeditaction.h"
#include "dialogs/frmeditevent.h"
#include "dialogs/frmsendsequenceparameter.h"
#include "dialogs/sequencedialoghost.h"

SequenceDialogs::SequenceDialogs(SequenceDialogHost& host) : m_host(host) {}

SequenceDialogs::~SequenceDialogs()
{
    // The QPointer reads null once the dialog is destroyed, so a Find dialog that already deleted
    // itself is not deleted twice.
    if (m_find)
        delete m_find.data();
}

void SequenceDialogs::run(QDialog& dialog)
{
    if (runModal)
        runModal(dialog);
    else
        dialog.exec();
}

template <class Dialog>
void SequenceDialogs::showEdit(int& currentIndex, int index)
{
    // The index is stored in the lists before the dialog is built, since the constructor is handed
    // only the host and an owner.
    currentIndex = index;
    Dialog dialog(m_host, m_host.dialogOwner());
    QObject::connect(&dialog, &SequenceDialogFrame::listsChanged, [this] { sequenceListsChanged(); });
    run(dialog);
}

bool SequenceDialogs::showEditSendSequence(int index)
{
    showEdit<frmEditAction>(m_host.sequenceLists().currentSendSeqIndex, index);
    return true;
}

bool SequenceDialogs::showEditReceiveSequence(int index)
{
    showEdit<frmEditEvent>(m_host.sequenceLists().currentReceiveSeqIndex, index);
    return true;
}

bool SequenceDialogs::showFind()
{
    closeFindDialog();
    auto* dialog = new frmFind(m_host, m_findState, m_host.dialogOwner());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_find = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return true;
}

void SequenceDialogs::closeFindDialog()
{
    if (frmFind* dialog = findDialog())
        dialog->closeDialog();
    // Dropped even when the dialog was hidden and closeDialog() was not called, so findDialog()
    // gives nullptr from here until showFind() stores a new one.
    m_find.clear();
}

void SequenceDialogs::resetFindDialogState()
{
    m_findState = FindDialogState{};
    m_host.setFindLastPosition(0);
}

frmFind* SequenceDialogs::findDialog() const { return m_find && m_find->isVisible() ? m_find.data() : nullptr; }

void SequenceDialogs::sequenceListsChanged()
{
    if (frmFind* dialog = findDialog())
        dialog->refreshSequenceLists();
}

bool SequenceDialogs::askWildcardValues(const ClSequence& originalSeq, ClSequence& expandedSeq)
{
    if (!originalSeq.containsWildcards())
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("original sequence without wildcards"),
                           QStringLiteral("frmSendSequenceParameter"));
    frmSendSequenceParameter dialog(m_host, m_host.dialogOwner());
    dialog.originalSeq = originalSeq;
    run(dialog);
    if (!dialog.success)
        return false;
    // Written only on success; a cancelled dialog leaves the caller's sequence as it was.
    expandedSeq = dialog.expandedSeq;
    return true;
}
