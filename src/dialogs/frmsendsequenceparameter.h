#pragma once
// The Send Sequence Parameter dialog: before a Send Sequence with wildcards is sent,
// it walks the wildcard runs of the sequence one after the other and asks one value
// per run (at least as many characters as the run has '?', at most its length),
// showing the run between what comes before and after it. "Next >" moves to the next
// run, "Send" on the last one ends the dialog with success; Cancel (also Esc and the
// close box) discards everything entered.
//
// The caller sets originalSeq, runs the dialog modally and reads success and
// expandedSeq. Each showing starts the walk afresh. UI thread only.
#include "core/sequence.h"

#include <QDialog>

#include <array>
#include <memory>

class EditSequence;
class EditSequenceMessages;
class QLabel;
class QPushButton;
class SequenceDialogHost;

class frmSendSequenceParameter : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 15;

    explicit frmSendSequenceParameter(SequenceDialogHost& host, QWidget* parent = nullptr);
    ~frmSendSequenceParameter() override;

    // The Send Sequence with its wildcards; set before the dialog is shown.
    ClSequence originalSeq;
    // The literal codes of originalSeq with the entered values in place of the runs.
    ClSequence expandedSeq;
    // True only when the value of the last run was confirmed.
    bool success = false;

    int parameterNo() const { return m_parameterNo; }
    int runMinimum() const { return m_runMinimum; }
    int runLength() const { return m_runLength; }

    // Confirms the value of the current run (the Send / Next button).
    void confirmValue();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void resetParameterState();
    void nextParameter();
    void showParameterContext();
    void editorModified();

    // ---- controls (object names as in the comments) ------------------------------------------
    std::array<QLabel*, 2> m_parameterLabels{}; // labParNo0 (caption), labParNo1 (number)
    std::array<QLabel*, 2> m_requiredLabels{};  // labCharsRequired0 (caption), labCharsRequired1
    QWidget* m_picture = nullptr;               // Picture1: the run in its context
    QLabel* m_sequenceBefore = nullptr;         // labSequenceBefore
    QLabel* m_wildcards = nullptr;              // labWildcards
    QLabel* m_sequenceAfter = nullptr;          // labSequenceAfter
    EditSequence* m_editor = nullptr;           // EditSequence1
    QPushButton* m_sendButton = nullptr;        // cmdSend: "Next >" before the last run
    QPushButton* m_cancelButton = nullptr;      // cmdCancel
    QPushButton* m_helpButton = nullptr;        // cmdHelp

    SequenceDialogHost& m_host;
    std::unique_ptr<EditSequenceMessages> m_editorMessages;
    int m_runStart = 0;
    int m_runLength = 0;
    int m_runMinimum = 0;
    int m_literalStart = 0;
    int m_parameterNo = 0;
    bool m_isLastRun = false;
    bool m_unloaded = false;
};
