#pragma once
// ReceiveSeqList: the Receive Sequence list control. Each row has an Active box (an
// inactive sequence is not matched) and shows the answer Send Sequence's name.
#include "controls/common/seqlistcontrol.h"

class ReceiveSeqList : public SeqListControl {
    Q_OBJECT
public:
    // The column positions come from the process's store (seqListSettings()).
    explicit ReceiveSeqList(QWidget* parent = nullptr);
    ReceiveSeqList(QWidget* parent, SeqListSettings* columnStore);

    // Appends a row in front of the add-new row; Activated 1 ticks its box.
    void AddEvent(const QString& EventName, const QString& EventSequence, const QString& EventReaction,
                  int Activated);
    // Rewrites the texts of row EventNumber; its Active box stays as it is. An index
    // outside the sequence rows is ignored.
    void ModifyEvent(int EventNumber, const QString& EventName, const QString& EventSequence,
                     const QString& EventReaction);
    void DeleteEvent(int EventNumber);
    void SelectEvent(int EventNumber);

    bool activeChecked(int index) const { return row(index).state != 0; }

signals:
    // value: the box's new value, 1 ticked, 0 cleared.
    void ActivateEvent(int EventNumber, int value);

protected:
    void firstColumnClicked(int index) override;
};
