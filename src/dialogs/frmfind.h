#pragma once
// The Find dialog: finds a Send Sequence, a Receive Sequence or a sequence typed here
// in the text of the communication window shown, read in that window's
// representation and matched as received data is (wildcards included), and selects
// the hit. Each Find Next continues behind the previous hit; when nothing more is
// found it says so and the next search starts at the beginning again.
//
// Non-modal, owned by the main window, alive only while communication is stopped.
// Its choices are kept for the next opening in FindDialogState. Its name lists follow
// the sequence lists while it is open. UI thread only.
#include "core/sequence.h"

#include <QDialog>

#include <array>
#include <memory>

class EditSequence;
class EditSequenceMessages;
class QComboBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class SequenceDialogHost;

// What the Find dialog keeps between openings; a new project resets it.
struct FindDialogState {
    int findLastTab = 2;       // 0 Send Sequence, 1 Receive Sequence, 2 user defined sequence
    int findSendIndex = 0;     // entry of the Send Sequence list (0 "---")
    int findReceiveIndex = 0;  // entry of the Receive Sequence list
    SequenceArray findUserSequence{0}; // codes then -1; the single element 0 is empty
};

class frmFind : public QDialog {
    Q_OBJECT
public:
    static constexpr int kHelpContext = 14;

    frmFind(SequenceDialogHost& host, FindDialogState& state, QWidget* parent = nullptr);
    ~frmFind() override;

    // Keeps the user sequence and the list choices, then closes.
    void closeDialog();
    // The name lists are built afresh from the sequence lists; a chosen entry stays
    // chosen while its sequence is still there, else "---".
    void refreshSequenceLists();
    // One search in the communication window shown; description names the sequence in
    // the message when nothing more is found. True when a hit was selected.
    bool findNextInCommWindow(const ClSequence& sequence, const QString& description);

signals:
    // The dialog has closed and is about to go.
    void unloaded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildPage(int index, const QString& label);
    void fillCombo(QComboBox* combo, bool sendList, int selectIndex);
    void findListSequence(bool sendList);
    void findDefinedSequence();
    void unload();

    // ---- controls (object names as in the comments; each page also has its Cancel
    // and Help buttons, CmdCancel0..2 and cmdHelp0..2) ----------------------------------------
    QTabWidget* m_pages = nullptr;                 // tbsFind
    QComboBox* m_sendNames = nullptr;              // ComboSend
    QComboBox* m_receiveNames = nullptr;           // ComboReceive
    QPushButton* m_findSendButton = nullptr;       // cmdFindSendSequence
    QPushButton* m_findReceiveButton = nullptr;    // cmdFindReceiveSequence
    QPushButton* m_findDefinedButton = nullptr;    // cmdFindDefinedSequence
    std::array<QRadioButton*, 4> m_editModes{};    // OptionEditMode0..3
    EditSequence* m_editor = nullptr;              // EditSequence1

    SequenceDialogHost& m_host;
    FindDialogState& m_state;
    std::unique_ptr<EditSequenceMessages> m_editorMessages;
    bool m_unloaded = false;
};
