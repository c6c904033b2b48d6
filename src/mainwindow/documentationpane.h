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
class LinkLabel;
class QAction;
class QMenu;
class QTextDocument;
class QTextEdit;
class PaneHost;
class QTimer;

class DocumentationPane : public QObject, public PrintHost {
    Q_OBJECT
public:
    static constexpr int kLockBlinkMs = 250;

    // The box goes into parent; the lock icons into iconParent (the area's header).
    DocumentationPane(PaneHost& host, QWidget* parent, QWidget* iconParent);
    ~DocumentationPane() override;

    QTextEdit* rtfDoc = nullptr;
    QTextDocument* rtfNotesHiddenBuffer = nullptr;
    // 0 closed lock, 1 open lock, 2 back to the project documentation.
    std::array<LinkLabel*, 3> imgLockDoc{};
    QWidget* lockIcons = nullptr;
    QTimer* timerLock = nullptr;
    QMenu* mnuNotePopup = nullptr;
    QAction* mnuNotePopCut = nullptr;
    QAction* mnuNotePopCopy = nullptr;
    QAction* mnuNotePopPaste = nullptr;
    QAction* mnuNotePopDelete = nullptr;
    QAction* mnuNotePopSelectAll = nullptr;
    QAction* mnuNotePopFont = nullptr;
    // "VIS" while the popup is open; its editing items act only then.
    QString popupTag;

    // The subject shown: (i, -1) Send Sequence i, (-1, j) Receive Sequence j, (-1, -1)
    // the project notes, (-2, -2) nothing (the box is not written back).
    int docShownSendIndex = -2;
    int docShownReceiveIndex = -2;
    bool docLocked = true;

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
    // The box's key handling: the key code left (0 when swallowed).
    int rtfDoc_KeyDown(int keyCode, int shift);
    // A character typed into the box (the box inserts it itself).
    void rtfDoc_KeyPress(int keyAscii);
    // The pane is on screen: the Documentation tab of a visible area.
    bool paneShown() const;

    // ---- PrintHost ----------------------------------------------------------------------
    QTextCursor commWindowSelection() override;
    QTextDocument& notesHiddenBuffer() override { return *rtfNotesHiddenBuffer; }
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
};
