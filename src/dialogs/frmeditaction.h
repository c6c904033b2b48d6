#pragma once
// The Edit Send Sequence dialog: name, sequence (with wildcards and function
// characters), periodic sending with its interval (0.01 to 9999 s), checksum and
// documentation of the Send Sequences. A Send Sequence with wildcards is never the
// automatic answer of a Receive Sequence: giving wildcards to one that is asks first
// and takes it out of those answers.
#include "dialogs/sequencedialogframe.h"

#include <array>

class QCheckBox;

class frmEditAction : public SequenceDialogFrame {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 12;
    static constexpr int kWildcardHelpContext = 21;
    static constexpr double kIntervalMinimum = 0.01;
    static constexpr double kIntervalMaximum = 9999;

    // Opens at the lists' currentSendSeqIndex.
    frmEditAction(SequenceDialogHost& host, QWidget* parent = nullptr);
    ~frmEditAction() override;

    bool applyChanges() override;
    // The check of the interval box: corrects the box, and when it failed says so and
    // keeps the focus there.
    bool checkInterval();
    void updateRepeatControls();

protected:
    int& dialogIndex() override;
    int listCount() const override;
    void clampIndex(int& index) const override;
    QString recordName(int index) const override;
    const ClSequence& recordSequence(int index) const override;
    QString recordChecksumSpec(int index) const override;
    void loadVariantFields(int index) override;
    void loadVariantAfterChecksum(int index) override;
    void readDocumentation(int index) override;
    QString deleteQuestion(int index) override;
    void deleteRecord(int index) override;

private:
    void focusChanged(QWidget* old, QWidget* now);

    // Controls of the Repeat page (object names chkRepeat, labInterval0/1, txtInterval).
    QCheckBox* m_repeat = nullptr;
    std::array<QLabel*, 2> m_intervalLabels{};
    QLineEdit* m_interval = nullptr;
    bool m_checking = false;
};
