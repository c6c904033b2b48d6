#pragma once
// The Edit Receive Sequence dialog: name, sequence (with the matching characters of
// Receive Sequences), the actions on a match (automatic answer, comment with line
// break and time stamp, snapshot trigger, stop), checksum with its validation mode,
// and documentation of the Receive Sequences.
//
// The answer list offers "No Answer" and every Send Sequence without wildcards. A
// stored answer that has no entry there (a Send Sequence that has wildcards now) is
// shown as no selection and stored again unchanged unless the user picks an entry.
#include "dialogs/sequencedialogframe.h"

class QCheckBox;

class frmEditEvent : public SequenceDialogFrame {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 13;

    // Opens at the lists' currentReceiveSeqIndex.
    frmEditEvent(SequenceDialogHost& host, QWidget* parent = nullptr);
    ~frmEditEvent() override;

    QLineEdit* txtEventName = nullptr;
    QLabel* labAnswerWithSequence = nullptr;
    QComboBox* ComboAnswer = nullptr;
    QLabel* labActionsWithoutWildcards = nullptr;
    QLabel* labSendAnswerNotPossible = nullptr;
    QLineEdit* TxtComment = nullptr;
    QCheckBox* ChkLineBreakAfterComment = nullptr;
    QCheckBox* ChkTimeStampAfterComment = nullptr;
    QLabel* labTriggerCaption = nullptr;
    QCheckBox* chkTrigger = nullptr;
    QCheckBox* chkStop = nullptr;
    QComboBox* comboValidation = nullptr;

    bool applyChanges() override;
    // The answer index that applying stores.
    int answerToStore() const;

protected:
    int& dialogIndex() override;
    int listCount() const override;
    void clampIndex(int& index) const override;
    QString recordName(int index) const override;
    const ClSequence& recordSequence(int index) const override;
    QString recordChecksumSpec(int index) const override;
    void variantSetUp() override;
    void loadVariantFields(int index) override;
    void loadVariantAfterChecksum(int index) override;
    void readDocumentation(int index) override;
    QString deleteQuestion(int index) override;
    void deleteRecord(int index) override;

private:
    // The stored answer while the list shows no entry for it.
    int m_unlistedAnswer = -1;
};
