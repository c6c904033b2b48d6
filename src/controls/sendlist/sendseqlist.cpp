/*
 * Feeds rows into the shared list control and turns clicks in the first column into SendAction
 * signals. Adding and modifying both go through actionRow, which derives the pressed state from
 * the attribute letters. A click on a periodic row flips that state at once, and a later
 * ModifyAction replaces it with what the letters say.
 */
#include "sendseqlist.h"

#include "controls/common/seqlistsettings.h"

namespace {

SeqListRow actionRow(const QString& name, const QString& sequence, const QString& attribute)
{
    // The button's pressed state follows the letters; an "A" alone means nothing.
    return {name, sequence, attribute, SeqListModel::isPeriodicActive(attribute) ? 1 : 0};
}

} // namespace

SendSeqList::SendSeqList(QWidget* parent) : SendSeqList(parent, &seqListSettings()) {}

SendSeqList::SendSeqList(QWidget* parent, SeqListSettings* columnStore)
    : SeqListControl(SeqListKind::Send, QStringLiteral("SendSeqList"), QStringLiteral("vActionSplitt1"),
                     QStringLiteral("vActionSplitt2"), columnStore, parent)
{
    setObjectName(QStringLiteral("SendSeqList"));
}

void SendSeqList::AddAction(const QString& ActionName, const QString& ActionSequence, const QString& ActionAttribute)
{
    addRow(actionRow(ActionName, ActionSequence, ActionAttribute));
}

void SendSeqList::ModifyAction(int ActionNumber, const QString& ActionName, const QString& ActionSequence,
                               const QString& ActionAttribute)
{
    modifyRow(ActionNumber, actionRow(ActionName, ActionSequence, ActionAttribute));
}

void SendSeqList::DeleteAction(int ActionNumber) { deleteRow(ActionNumber); }

void SendSeqList::SelectAction(int ActionNumber) { selectRowAndFocus(ActionNumber); }

QString SendSeqList::buttonCaption(int index) const
{
    // Caption and pressed state are both asked of the model under its own roles, so the rules for
    // them stay in one place.
    return model()->data(model()->index(index, SeqListModel::ColState), SeqListModel::ButtonCaptionRole).toString();
}

bool SendSeqList::buttonPressed(int index) const
{
    return model()->data(model()->index(index, SeqListModel::ColState), SeqListModel::StatePressedRole).toBool();
}

void SendSeqList::firstColumnClicked(int index)
{
    if (SeqListModel::isPeriodic(row(index).third)) {
        // The toggle keeps its new state; the host confirms it with ModifyAction.
        const int pressed = row(index).state ? 0 : 1;
        model()->setRowState(index, pressed);
        // A released toggle goes from 0 to 1 and emits 1. A pressed one goes to 0 but emits 2,
        // because 0 already means a single send.
        emit SendAction(index, pressed ? 1 : 2);
    } else {
        emit SendAction(index, 0);
    }
    selectRow(index);
}
