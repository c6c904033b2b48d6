#pragma once
// SendSeqList: the Send Sequence list control. Each row has a Send button: "--->" sends
// the sequence once, the ">..>" toggle of a periodic sequence (attribute letter "R")
// starts and stops periodic sending and shows pressed while it runs (letter "A").
#include "controls/common/seqlistcontrol.h"
#include "core/listservices.h"

class SendSeqList : public SeqListControl, public SendSeqListRows {
    Q_OBJECT
public:
    // The column positions come from the process's store (seqListSettings()).
    explicit SendSeqList(QWidget* parent = nullptr);
    SendSeqList(QWidget* parent, SeqListSettings* columnStore);

    // Appends a row in front of the add-new row.
    void AddAction(const QString& ActionName, const QString& ActionSequence, const QString& ActionAttribute);
    // Rewrites row ActionNumber, its Send button following the attribute letters; an
    // index outside the sequence rows is ignored.
    void ModifyAction(int ActionNumber, const QString& ActionName, const QString& ActionSequence,
                      const QString& ActionAttribute) override;
    void DeleteAction(int ActionNumber);
    // Selects the row (outside 0..rowCount(): none) and focuses it when it shows.
    void SelectAction(int ActionNumber);

    // The row's Send button caption and whether it shows pressed.
    QString buttonCaption(int index) const;
    bool buttonPressed(int index) const;

signals:
    // buttonState 0: send once; 1: the periodic toggle was pressed (start); 2: released (stop).
    void SendAction(int ActionNumber, int buttonState);

protected:
    void firstColumnClicked(int index) override;
};
