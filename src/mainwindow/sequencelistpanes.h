#pragma once
// The main window's two sequence list panes: the Send list control SendSeqList1 and the
// Receive list control ReceiveSeqList1. They are refilled as a whole from the project's
// lists after every structural change, and every request the user makes in them
// arrives as an event that is applied here to the lists: send, edit, activate, select
// (the documentation's subject), copy, cut, delete, paste and reorder. No index a
// control reports is trusted: each is brought into the list's range first.
#include <QObject>

#include <memory>

class PaneHost;
class QWidget;
class ReceiveSeqList;
class SendSeqList;
class SequenceLists;
class SettingsStore;

class SequenceListPanes : public QObject {
    Q_OBJECT
public:
    // The Send control goes into sendParent, the Receive control into receiveParent.
    SequenceListPanes(PaneHost& host, QWidget* sendParent, QWidget* receiveParent);
    ~SequenceListPanes() override;

    SendSeqList* sendList() const { return m_send; }
    ReceiveSeqList* receiveList() const { return m_receive; }

    // The column positions of both controls come from the run's options store and go
    // back to it at detach.
    void attach(SettingsStore& store);
    void detach();

    // Refill of a pane from its list, keeping its scroll position. It runs also while
    // the lists are minimized, so that they are current when they come back.
    void RefreshSendSeqList1();
    void RefreshReceiveSeqList1();
    // One Send row: name, sequence text and attribute ("R", "A", "RA" or "").
    void ModifyAction(int index, const QString& name, const QString& sequenceText, const QString& attribute);
    // Space, Delete and Ctrl+E of the lists (off while the keyboard console is on).
    void setAllowKeyboardControl(bool allow);

    // Around the edit dialogs: the documentation shown is written back to its
    // sequence before the dialog opens; afterwards the pane shows the documentation
    // of the row selected last again, when there is still such a sequence.
    void beforeEditDialog();
    void afterEditDialog();

private:
    class ColumnStore;

    SequenceLists& lists() const;
    int displayMode() const;
    void refillSend();
    void refillReceive();
    // The Delete question for a sequence; true when the answer is OK.
    bool confirmDelete(bool sendList, int index);

    // The events of the lists; Side is SendSide or ReceiveSide.
    struct SendSide;
    struct ReceiveSide;
    template <class Side>
    void connectList();
    template <class Side>
    void edit(int index);
    template <class Side>
    void copy(int index);
    template <class Side>
    void cut(int index);
    template <class Side>
    void remove(int index);
    template <class Side>
    void paste(int index);
    template <class Side>
    void reorder(int oldPosition, int newPosition);
    void sendAction(int index, int buttonState);
    void receiveActivate(int index, int value);
    void selectSubject(int sendIndex, int receiveIndex);

    PaneHost& m_host;
    SendSeqList* m_send = nullptr;
    ReceiveSeqList* m_receive = nullptr;
    std::unique_ptr<ColumnStore> m_columnStore;
    // The documentation subject the lists selected last ((i, -1) or (-1, j)).
    int m_subjectSend = -1;
    int m_subjectReceive = -1;
};
