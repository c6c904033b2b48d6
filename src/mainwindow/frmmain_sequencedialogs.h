#pragma once
// The part of the main window that the sequence dialogs see (SequenceDialogHost): the
// run's lists and options, the list panes, the representation, help and message
// boxes, and the communication windows for Find. Only the main window makes it.
#include "dialogs/sequencedialoghost.h"
#include "mainwindow/frmmain.h"

class frmMain::SequenceDialogPart : public SequenceDialogHost {
public:
    explicit SequenceDialogPart(frmMain& window) : m_window(window) {}

    SequenceLists& sequenceLists() override;
    UserOptions& userOptions() override;
    const Tweaks& tweaks() override;
    QWidget* dialogOwner() override { return &m_window; }
    DialogAnswer messageBox(QWidget* parent, const DialogMessage& message) override;
    void showHelpTopic(int contextId) override { m_window.showHelpTopic(contextId); }
    void showOptions(int tab) override { m_window.showOptions(tab); }
    void setSequencesDisplayMode(int representation) override { m_window.setSequencesDisplayMode(representation); }
    void AddAction(const QString& name, const QString& sequenceText, const QString& attribute) override;
    void ModifyAction(int index, const QString& name, const QString& sequenceText, const QString& attribute) override;
    void AddEvent(const QString& name, const QString& sequenceText, const QString& reaction, int activated) override;
    void ModifyEvent(int index, const QString& name, const QString& sequenceText, const QString& reaction) override;
    void RefreshReceiveSeqList1() override;
    void EnableSave() override { m_window.EnableSave(); }
    bool projectModified() override { return m_window.projectModified(); }
    QString commWindowText(int representation) override;
    void selectCommWindowText(int representation, int start, int length) override;
    bool commWindowGetSelectedSequence(ClSequence& sequence) override;
    int findLastPosition() override { return m_window.m_findStartPosition; }
    void setFindLastPosition(int position) override { m_window.m_findStartPosition = position; }

private:
    frmMain& m_window;
};
