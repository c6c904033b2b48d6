#pragma once
// The documentation pane of the main window: one rich-text box showing the project
// notes or the documentation of one Send or Receive Sequence, guarded by a lock
// against accidental changes. It decides which text the box shows, writes the box
// back into the documentation manager before another text is shown or the file is
// saved, and serves the box's keys, mouse and popup menu. It also holds the hidden
// buffer through which the documentation file is read and written and pages are
// printed, so it is what printing sees of the main window. It sees the main window as
// PaneHost.
#include "output/gui/mdprint.h"

#include <QObject>
#include <QString>

#include <array>
#include <memory>

class ClProjectNotesMgr;
class FileDropFilter;
class LinkLabel;
class QBoxLayout;
class QAction;
class QMenu;
class QTextDocument;
class QStackedWidget;
class QTextEdit;
class PaneHost;
class QTimer;

class DocumentationPane : public QObject, public PrintHost {
    Q_OBJECT
public:
    static constexpr int kLockBlinkMs = 250;

    // The box goes into stack (at index 0); the lock icons, children of headerOwner,
    // into header.
    DocumentationPane(PaneHost& host, QStackedWidget* stack, QWidget* headerOwner, QBoxLayout* header);
    ~DocumentationPane() override;

    // The subject shown: (i, -1) Send Sequence i, (-1, j) Receive Sequence j, (-1, -1)
    // the project notes, (-2, -2) nothing (the box is not written back).
    int docShownSendIndex() const { return m_shownSend; }
    int docShownReceiveIndex() const { return m_shownReceive; }
    bool docLocked() const { return m_locked; }

    // The manager of the project's documentation; nullptr until the first reset.
    ClProjectNotesMgr* notesMgr() override { return m_notesMgr.get(); }
    // The caption above the box ("About project name.ptp", "About Send Sequence ...").
    const QString& title() const { return m_title; }

    // ---- what the project files call -----------------------------------------------
    bool LoadDocumentation(const QString& documentationFile, bool addToExistingProject, int actionIdStartOffset,
                           int eventIdStartOffset);
    bool SaveDocumentation(const QString& documentationFile);
    // Shows the project notes, locked; creates the manager on first use.
    void ResetSequenceDoc();
    void clearDocumentation();
    bool documentationIsEmpty() const;
    // The run's objects are going: the manager goes with them.
    void detach();

    // ---- the pane ----------------------------------------------------------------------
    void selectDocumentationSubject(int sendIndex, int receiveIndex);
    void setDocumentationLock(bool isLocked);
    // True when unlocked; while locked the closed lock blinks.
    bool docEditAllowed();
    void updateNotesPopupMenu();
    // The widget is the documentation box (the window's key handler asks).
    bool isDocumentationBox(const QObject* widget) const;
    // The box's key handling: the key code left (0 when swallowed).
    int rtfDoc_KeyDown(int keyCode, int shift);
    // A character typed into the box (the box inserts it itself).
    void rtfDoc_KeyPress(int keyAscii);
    // The pane is on screen: the Documentation tab of a visible area.
    bool paneShown() const;
    // Files dropped on the box go to the window; other drops the box keeps.
    void takeFileDrops(FileDropFilter& drops);

    // ---- PrintHost ----------------------------------------------------------------------
    QTextCursor commWindowSelection() override;
    QTextDocument& notesHiddenBuffer() override { return *m_hiddenBuffer; }
    void storeShownDocumentation() override;
    void setBusyPointer(bool busy) override;
    void showPrintError(const QString& text) override;

signals:
    void titleChanged(const QString& title);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTitle(const QString& title);
    void showPopup(const QPoint& globalPosition);
    void popupAction(void (ClProjectNotesMgr::*command)(), bool markModified, bool onlyWhileVisible);

    PaneHost& m_host;
    std::unique_ptr<ClProjectNotesMgr> m_notesMgr;
    QString m_title;
    int m_shownSend = -2;
    int m_shownReceive = -2;
    bool m_locked = true;

    // ---- controls (object names in the comments) ----------------------------------------------
    QTextEdit* m_box = nullptr;                // rtfDoc
    QTextDocument* m_hiddenBuffer = nullptr;   // rtfNotesHiddenBuffer: files and printing
    // imgLockDoc0..2: 0 closed lock, 1 open lock, 2 back to the project documentation.
    std::array<LinkLabel*, 3> m_lockIcons{};
    QTimer* m_lockTimer = nullptr; // timerLock: the closed lock's blink
    // The popup mnuNotePopup and its items mnuNotePopCut, ...
    QMenu* m_popup = nullptr;
    QAction* m_popupCut = nullptr;
    QAction* m_popupCopy = nullptr;
    QAction* m_popupPaste = nullptr;
    QAction* m_popupDelete = nullptr;
    QAction* m_popupSelectAll = nullptr;
    QAction* m_popupFont = nullptr;
    // While the popup is open; its editing items act only then.
    bool m_popupOpen = false;
};
