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
    // ---- controls of the pages (object names as in the comments) -----------------------------
    QLabel* m_answerCaption = nullptr;               // labAnswerWithSequence
    QComboBox* m_answer = nullptr;                   // ComboAnswer
    QLabel* m_answersWithoutWildcards = nullptr;     // labActionsWithoutWildcards
    QLabel* m_answerNotPossible = nullptr;           // labSendAnswerNotPossible
    QLineEdit* m_comment = nullptr;                  // TxtComment
    QCheckBox* m_lineBreakAfterComment = nullptr;    // ChkLineBreakAfterComment
    QCheckBox* m_timeStampAfterComment = nullptr;    // ChkTimeStampAfterComment
    QLabel* m_triggerCaption = nullptr;              // labTriggerCaption
    QCheckBox* m_trigger = nullptr;                  // chkTrigger
    QCheckBox* m_stop = nullptr;                     // chkStop
    QComboBox* m_validation = nullptr;               // comboValidation

    // The stored answer while the list shows no entry for it.
    int m_unlistedAnswer = -1;
};
