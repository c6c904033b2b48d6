/*
 * Passes the host's row calls on to the shared SeqListControl base and turns a click in the first
 * column into a tick or untick. A click changes the model, reports the new value through
 * ActivateEvent and then selects the row.
 */
#include "receiveseqlist.h"

#include "controls/common/seqlistsettings.h"

ReceiveSeqList::ReceiveSeqList(QWidget* parent) : ReceiveSeqList(parent, &seqListSettings()) {}

ReceiveSeqList::ReceiveSeqList(QWidget* parent, SeqListSettings* columnStore)
    : SeqListControl(SeqListKind::Receive, QStringLiteral("ReceiveSeqList"), QStringLiteral("vEventSplitt1"),
                     QStringLiteral("vEventSplitt2"), columnStore, parent)
{
    setObjectName(QStringLiteral("ReceiveSeqList"));
}

void ReceiveSeqList::AddEvent(const QString& EventName, const QString& EventSequence, const QString& EventReaction,
                              int Activated)
{
    // Any value above 0 ticks the box: 2 is stored as 1, -1 as 0.
    addRow({EventName, EventSequence, EventReaction, Activated > 0 ? 1 : 0});
}

void ReceiveSeqList::ModifyEvent(int EventNumber, const QString& EventName, const QString& EventSequence,
                                 const QString& EventReaction)
{
    // The box keeps its value, read once a drag has put the rows back in the host's order;
    // modifyRow ignores a row that does not exist.
    endRowDrag(-1);
    flushBulk();
    // Checked here because row() is read before modifyRow gets to judge the index.
    const int active = EventNumber >= 0 && EventNumber < rowCount() ? row(EventNumber).state : 0;
    modifyRow(EventNumber, {EventName, EventSequence, EventReaction, active});
}

void ReceiveSeqList::DeleteEvent(int EventNumber) { deleteRow(EventNumber); }

void ReceiveSeqList::SelectEvent(int EventNumber) { selectRowAndFocus(EventNumber); }

void ReceiveSeqList::firstColumnClicked(int index)
{
    const int value = row(index).state ? 0 : 1;
    // Stored before the signal, so that a directly connected slot finds the box already changed.
    model()->setRowState(index, value);
    emit ActivateEvent(index, value);
    selectRow(index);
}
