#pragma once
// What the sequence lists need of the widgets above them: the main window's list
// panes and Save state, the sequence editor control's private clipboard and the Send
// Sequence list control's rows. The widgets implement these; headless runs and tests
// use the do-nothing host or doubles of their own.
#include "sequence.h"

#include <QString>

enum class ListMessageIcon { Critical, Warning, Information };

// The main window as the sequence lists see it. Every member does nothing by default,
// which is the headless behaviour.
class SequenceListHost {
public:
    virtual ~SequenceListHost() = default;
    // Refills the Send Sequence pane from the list (nothing while the lists are minimized).
    virtual void RefreshSendSeqList1() {}
    // Refills the Receive Sequence pane; each row's answer name is taken afresh from
    // the Send list (SequenceLists::refreshAnswerName).
    virtual void RefreshReceiveSeqList1() {}
    // Marks the project as modified.
    virtual void EnableSave() {}
    // A modal message box with one OK button.
    virtual void showMessage(const QString& text, ListMessageIcon icon, const QString& title)
    {
        (void)text;
        (void)icon;
        (void)title;
    }
};

// The sequence editor control's private clipboard: the codes last copied and the text
// put on the system clipboard with them.
class EditSequenceClipboard {
public:
    virtual ~EditSequenceClipboard() = default;
    // seqClip: codes, then -1; the control keeps the codes up to the first -1.
    virtual void SetSequenceClipboard(const SequenceArray& seqClip, const QString& sequComparison) = 0;
    // Hands out the codes (then -1) and the comparison text.
    virtual void GetSequenceClipboard(SequenceArray& seqClip, QString& sequComparison) = 0;
};

// The rows of the Send Sequence list control.
class SendSeqListRows {
public:
    virtual ~SendSeqListRows() = default;
    // Rewrites one row; a row number not below the number of rows is ignored. The
    // attribute "R" (or "") shows the row's periodic-send button released.
    virtual void ModifyAction(int ActionNumber, const QString& ActionName, const QString& ActionSequence,
                              const QString& ActionAttribute) = 0;
};
