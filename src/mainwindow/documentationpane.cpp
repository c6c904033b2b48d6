/*
 * Shows one documentation text at a time in a single text box: the project's notes or those of a
 * send or receive sequence. selectDocumentationSubject writes the box back to the subject it
 * showed before it reads the next one, and m_shownSend and m_shownReceive remember that subject:
 * -1 in both is the project, -2 means that the box must not be stored. The notes manager does the
 * text work; ResetSequenceDoc creates it once the host has a run, and detach drops it. Key edits
 * first ask docEditAllowed, which also signals a locked box by blinking the lock icon.
 */
#include "mainwindow/documentationpane.h"

#include "core/desktopservices.h"
#include "core/keycodes.h"
#include "core/sequencelists.h"
#include "core/shortcuts.h"
#include "mainwindow/filedrop.h"
#include "mainwindow/panehost.h"
#include "mainwindow/statuswidgets.h"
#include "output/gui/clprojectnotesmgr.h"
#include "settings/programoptions.h"

#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

namespace {

// The three icons, drawn here: a closed lock, an open lock, an arrow back.
QPixmap lockPicture(int which)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    if (which == 2) {
        p.setPen(QPen(QColor(40, 90, 170), 2));
        QPainterPath arrow;
        arrow.moveTo(13, 12);
        arrow.cubicTo(13, 5, 8, 5, 4, 6);
        p.drawPath(arrow);
        p.setBrush(QColor(40, 90, 170));
        p.drawPolygon(QPolygonF({QPointF(1.5, 6), QPointF(6, 2.5), QPointF(6, 9.5)}));
        return picture;
    }
    p.setPen(QPen(QColor(90, 90, 90), 2));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, so 180 * 16 is a half circle, counter-clockwise
    // from the right: the top of the shackle. The open lock has it 4 pixels further right.
    if (which == 0)
        p.drawArc(QRectF(4, 1.5, 8, 10), 0, 180 * 16);
    else
        p.drawArc(QRectF(8, 0.5, 7, 9), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(which == 0 ? QColor(200, 150, 30) : QColor(120, 170, 60));
    p.drawRoundedRect(QRectF(2.5, 7, 11, 8), 1.5, 1.5);
    return picture;
}

} // namespace

// The pane and its box are children of the stack, while the icons belong to headerOwner. Since the
// icons lie outside the stack they do not vanish with the box, and their visibility has to be set
// by hand.
DocumentationPane::DocumentationPane(PaneHost& host, QStackedWidget* stack, QWidget* headerOwner, QBoxLayout* header)
    : QObject(stack), m_host(host)
{
    m_box = new QTextEdit(stack);
    m_box->setObjectName(QStringLiteral("rtfDoc"));
    m_box->setAcceptRichText(false);
    m_box->setReadOnly(true);
    m_box->setContextMenuPolicy(Qt::CustomContextMenu);
    // Dropped files go to the main window.
    m_box->setAcceptDrops(false);
    // In a scroll area the viewport is the widget under the mouse, so it has to refuse drops as
    // well as the box.
    m_box->viewport()->setAcceptDrops(false);
    m_box->setPlainText(ClProjectNotesMgr::placeholderText(ClProjectNotesMgr::NOTE_EDITABLE));
    // As a rich-text box does, the selection shows only while the box has the focus
    // (a reset leaves the placeholder selected).
    QPalette palette = m_box->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Inactive, QPalette::Text));
    m_box->setPalette(palette);
    m_box->installEventFilter(this);
    m_box->viewport()->installEventFilter(this);
    // Loading and saving get this document to work in, not the one in the visible box.
    m_hiddenBuffer = new QTextDocument(this);
    m_hiddenBuffer->setObjectName(QStringLiteral("rtfNotesHiddenBuffer"));

    auto* lockIcons = new QWidget(headerOwner);
    lockIcons->setObjectName(QStringLiteral("lockIcons"));
    auto* icons = new QHBoxLayout(lockIcons);
    icons->setContentsMargins(0, 0, 0, 0);
    icons->setSpacing(2);
    const char* const tips[] = {"Click to unlock and allow editing the documentation",
                                "Click to lock documentation window and prevent accidental changes",
                                "Click to go back to main project documentation / overview"};
    for (int i = 0; i < 3; ++i) {
        LinkLabel* icon = new LinkLabel(QString(), lockIcons);
        icon->setObjectName(QStringLiteral("imgLockDoc%1").arg(i));
        icon->setPixmap(lockPicture(i));
        icon->setToolTip(QLatin1String(tips[i]));
        icon->setFixedSize(16, 16);
        icon->hide();
        m_lockIcons[static_cast<size_t>(i)] = icon;
    }
    // The two locks share one place; the back icon is beside them.
    icons->addWidget(m_lockIcons[2]);
    // A hidden widget takes no room in the layout, and setDocumentationLock shows at most one of
    // the two locks, so they appear in the same spot.
    icons->addWidget(m_lockIcons[0]);
    icons->addWidget(m_lockIcons[1]);
    header->addWidget(lockIcons);
    connect(m_lockIcons[0], &LinkLabel::clicked, this, [this] { setDocumentationLock(false); });
    connect(m_lockIcons[1], &LinkLabel::clicked, this, [this] { setDocumentationLock(true); });
    connect(m_lockIcons[2], &LinkLabel::clicked, this, [this] { selectDocumentationSubject(-1, -1); });

    m_lockTimer = new QTimer(this);
    m_lockTimer->setObjectName(QStringLiteral("timerLock"));
    m_lockTimer->setSingleShot(true);
    m_lockTimer->setInterval(kLockBlinkMs);
    // Ends the blink begun in docEditAllowed. The state is checked again because the user may have
    // unlocked the box or left the tab in the meantime, and the closed lock must then stay hidden.
    connect(m_lockTimer, &QTimer::timeout, this, [this] { m_lockIcons[0]->setVisible(m_locked && paneShown()); });

    m_popup = new QMenu(m_box);
    m_popup->setObjectName(QStringLiteral("mnuNotePopup"));
    auto item = [this](const char* name, const char* caption) {
        QAction* a = m_popup->addAction(QString::fromLatin1(caption));
        a->setObjectName(QLatin1String(name));
        return a;
    };
    m_popupCut = item("mnuNotePopCut", "Cut");
    m_popupCopy = item("mnuNotePopCopy", "Copy");
    m_popupPaste = item("mnuNotePopPaste", "Paste");
    m_popupDelete = item("mnuNotePopDelete", "Delete");
    m_popup->addSeparator();
    m_popupSelectAll = item("mnuNotePopSelectAll", "Select All");
    m_popup->addSeparator();
    m_popupFont = item("mnuNotePopFont", "Default Font");
    connect(m_popupCut, &QAction::triggered, this,
            [this] { popupAction(&ClProjectNotesMgr::NotepadCut, true, true); });
    connect(m_popupCopy, &QAction::triggered, this,
            [this] { popupAction(&ClProjectNotesMgr::NotepadCopy, false, false); });
    connect(m_popupPaste, &QAction::triggered, this,
            [this] { popupAction(&ClProjectNotesMgr::NotepadPaste, false, true); });
    connect(m_popupDelete, &QAction::triggered, this,
            [this] { popupAction(&ClProjectNotesMgr::NotepadDelete, true, true); });
    connect(m_popupSelectAll, &QAction::triggered, this,
            [this] { popupAction(&ClProjectNotesMgr::NotepadSelectAll, false, true); });
    connect(m_popupFont, &QAction::triggered, this,
            [this] { popupAction(&ClProjectNotesMgr::SetDefaultFont, false, false); });
    connect(m_box, &QTextEdit::customContextMenuRequested, this,
            [this](const QPoint& at) { showPopup(m_box->mapToGlobal(at)); });
    stack->addWidget(m_box);
}

// Defined here, where ClProjectNotesMgr is a complete type, as the unique_ptr needs for deleting
// it.
DocumentationPane::~DocumentationPane() = default;

// Drops the manager built on the run's lists and options without storing the box; call
// storeShownDocumentation first if its text is still wanted. Until ResetSequenceDoc builds a new
// manager, subject changes, saving and key commands do nothing.
void DocumentationPane::detach()
{
    m_notesMgr.reset();
    m_shownSend = m_shownReceive = -2;
}

void DocumentationPane::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged(title);
}

bool DocumentationPane::paneShown() const
{
    return m_host.documentationTabSelected() && m_host.docAreaVisible();
}

bool DocumentationPane::isDocumentationBox(const QObject* widget) const { return widget && widget == m_box; }

void DocumentationPane::takeFileDrops(FileDropFilter& drops) { drops.addTarget(m_box, true); }

// ---- subjects -------------------------------------------------------------------------------------

void DocumentationPane::selectDocumentationSubject(int sendIndex, int receiveIndex)
{
    // ResetSequenceDoc creates a manager only when the host has a run, so past this check run() is
    // used without another test; detach has to come before the run goes away.
    if (!m_notesMgr)
        return;
    // Must happen before the shown indices change, or the old text would be stored under the new
    // subject. A -2 in either index skips it.
    if (m_shownSend >= -1 && m_shownReceive >= -1)
        m_notesMgr->writeRtfToSequence(m_shownSend, m_shownReceive);
    m_shownSend = sendIndex;
    m_shownReceive = receiveIndex;
    SequenceLists& lists = m_host.run()->lists;
    const bool sendInRange = sendIndex >= 0 && sendIndex < lists.sendSeqCount();
    const bool receiveInRange = receiveIndex >= 0 && receiveIndex < lists.receiveSeqCount();
    // One valid index is enough for a sequence. With 3 send sequences, (2, -1) shows the third
    // one, while (3, -1), (-1, -1) and (-2, -2) all lead to the project's notes.
    if (!sendInRange && !receiveInRange) {
        m_notesMgr->readRtfFromSequence(m_locked, -1, -1);
        const QString name = m_host.run()->options.values.paths.projectName;
        setTitle(QStringLiteral("About project ") + (name.isEmpty() ? QString() : name + QStringLiteral(".ptp")));
        m_lockIcons[2]->hide();
        // The box now holds the project's notes whatever was asked for, so the indices are brought
        // to -1; a leftover 3 or -2 would send the next store to the wrong place or suppress it.
        m_shownSend = -1;
        m_shownReceive = -1;
    } else {
        m_notesMgr->readRtfFromSequence(m_locked, sendIndex, receiveIndex);
        setTitle(QStringLiteral("About ") + m_notesMgr->getSequenceDocLabel(sendIndex, receiveIndex));
        m_lockIcons[2]->setVisible(paneShown());
    }
}

// Also serves to bring the three icons in line with the current tab and subject, as each is shown
// only while the pane is.
void DocumentationPane::setDocumentationLock(bool isLocked)
{
    const bool shown = paneShown();
    m_locked = isLocked;
    m_lockIcons[0]->setVisible(shown && m_locked);
    m_lockIcons[1]->setVisible(shown && !m_locked);
    m_lockIcons[2]->setVisible(shown && (m_shownSend > -1 || m_shownReceive > -1));
    // setReadOnly sets the interaction flags itself, and for a read-only box leaves out selecting
    // by keyboard. The flags therefore have to be set after it.
    m_box->setReadOnly(m_locked);
    // Read-only boxes keep their caret visible so a selection can still be copied.
    m_box->setTextInteractionFlags(m_locked ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                              : Qt::TextEditorInteraction);
    if (m_notesMgr)
        m_notesMgr->adjustDefaultText(m_locked);
}

// Not a plain query: when the box is locked, each call hides the lock icon and restarts the timer
// that brings it back. Call it only in answer to something the user tried to do.
bool DocumentationPane::docEditAllowed()
{
    if (m_locked) {
        m_lockIcons[0]->hide();
        m_lockTimer->stop();
        m_lockTimer->start();
    }
    return !m_locked;
}

// Goes back to the project's notes, locked, and creates the manager if needed. The text in the box
// is dropped, not stored. Without a run nothing changes.
void DocumentationPane::ResetSequenceDoc()
{
    const ProgramParts* parts = m_host.run();
    if (!parts)
        return;
    if (!m_notesMgr) {
        ClProjectNotesMgr::ProjectState state;
        state.projectModified = [this] { return m_host.projectModified(); };
        state.enableSave = [this] { m_host.EnableSave(); };
        m_notesMgr = std::make_unique<ClProjectNotesMgr>(parts->lists, parts->options.values, state);
        m_notesMgr->SetRtfControl(m_box);
    }
    // Keeps selectDocumentationSubject from storing the box, whose old text would otherwise
    // overwrite notes that were just loaded.
    m_shownSend = -2;
    m_shownReceive = -2;
    selectDocumentationSubject(-1, -1);
    setDocumentationLock(true);
}

void DocumentationPane::clearDocumentation()
{
    if (m_notesMgr)
        m_notesMgr->clearDocumentation();
}

bool DocumentationPane::documentationIsEmpty() const { return !m_notesMgr || m_notesMgr->IsEmpty(); }

// Returns false without a run or when the file cannot be loaded. When adding to a project, the
// project's own notes survive and the offsets are handed on to the manager for the added
// sequences.
bool DocumentationPane::LoadDocumentation(const QString& documentationFile, bool addToExistingProject,
                                          int actionIdStartOffset, int eventIdStartOffset)
{
    // The first load may come before any reset, so the manager is created on demand; it is still
    // null afterwards if the host has no run.
    if (!m_notesMgr)
        ResetSequenceDoc();
    if (!m_notesMgr)
        return false;
    QString keptNotes;
    if (addToExistingProject) {
        // The sequences shown so far stay where they are: the box is kept.
        storeShownDocumentation();
        keptNotes = m_notesMgr->rtfDocNotepadPart;
    }
    // A failed load leaves the documentation and the pane as they were.
    if (!m_notesMgr->LoadRTFContents(*m_hiddenBuffer, documentationFile, actionIdStartOffset,
                                     eventIdStartOffset))
        return false;
    // The load puts its own text into the notes part, so the copy taken before it is put back.
    // This has to precede ResetSequenceDoc, which reads the notes into the box.
    if (addToExistingProject)
        m_notesMgr->rtfDocNotepadPart = keptNotes;
    // Only a newly opened project with documentation brings the tab to the front; adding to a
    // project leaves the user's view alone.
    if (!addToExistingProject && !m_notesMgr->rtfDocFileContents.isEmpty()) {
        m_host.setDocAndScriptVisibility(true);
        m_host.selectDocumentationTab();
    }
    ResetSequenceDoc();
    return true;
}

// Returns false when there is no manager. The subject shown before is selected again whether or
// not the save worked.
bool DocumentationPane::SaveDocumentation(const QString& documentationFile)
{
    if (!m_notesMgr)
        return false;
    const int sendIndex = m_shownSend;
    const int receiveIndex = m_shownReceive;
    // Asking for -2 stores the box under its present subject and then shows the project's notes,
    // so the manager has the latest edits when it writes the file.
    selectDocumentationSubject(-2, -2);
    const bool saved = m_notesMgr->SaveRTFContents(*m_hiddenBuffer, documentationFile);
    selectDocumentationSubject(sendIndex, receiveIndex);
    return saved;
}

void DocumentationPane::storeShownDocumentation()
{
    if (m_notesMgr && m_shownSend >= -1 && m_shownReceive >= -1)
        m_notesMgr->writeRtfToSequence(m_shownSend, m_shownReceive);
}

// ---- keys, mouse and popup ---------------------------------------------------------------------------

void DocumentationPane::updateNotesPopupMenu()
{
    if (!m_notesMgr)
        return;
    // An empty documentation may still show a selected placeholder, which must not count as text
    // to cut or copy. Paste is left out here, as it depends on the clipboard; showPopup and the
    // FocusIn event set it.
    const bool empty = m_notesMgr->IsEmpty();
    const bool hasSelection = m_box->textCursor().hasSelection() && !empty;
    m_popupCut->setEnabled(hasSelection && !m_locked);
    m_popupDelete->setEnabled(hasSelection && !m_locked);
    m_popupCopy->setEnabled(hasSelection);
    m_popupSelectAll->setEnabled(!empty);
    m_popupFont->setEnabled(true);
}

// Returns the key code for the box to handle, or 0 when the key was consumed here. The letter
// codes are counted from KeyA: 'X' - 'A' is 23, 'V' - 'A' is 21.
int DocumentationPane::rtfDoc_KeyDown(int keyCode, int shift)
{
    updateNotesPopupMenu();
    if (!m_notesMgr || keyCode == 0)
        return keyCode;
    const bool ctrl = (shift & SHORTCUT_CTRL) != 0;
    const bool shifted = (shift & SHORTCUT_SHIFT) != 0;
    if (keyCode == vk::Delete)
        m_host.EnableSave();
    if ((ctrl && keyCode == vk::KeyA + ('X' - 'A')) || (shifted && keyCode == vk::Delete)) {
        if (docEditAllowed()) {
            m_notesMgr->NotepadCut();
            m_host.EnableSave();
        }
        // Consumed even when locked, so the box does not run its own cut after the refusal; paste
        // does the same.
        return 0;
    }
    if (ctrl && (keyCode == vk::KeyA + ('C' - 'A') || keyCode == vk::Insert)) {
        m_notesMgr->NotepadCopy();
        return 0;
    }
    if (ctrl && keyCode == vk::KeyA) {
        m_notesMgr->NotepadSelectAll();
        return 0;
    }
    if ((ctrl && keyCode == vk::KeyA + ('V' - 'A')) || (shifted && keyCode == vk::Insert)) {
        if (docEditAllowed()) {
            m_notesMgr->NotepadPaste();
            m_host.EnableSave();
        }
        return 0;
    }
    // Here the lock is part of the condition: in a locked box Ctrl+D blinks the icon and the key
    // code is passed on.
    if (ctrl && keyCode == vk::KeyA + ('D' - 'A') && docEditAllowed()) {
        m_notesMgr->SetDefaultFont();
        return 0;
    }
    return keyCode;
}

// Prepares the box for text about to be inserted; the character itself is not needed, so input
// methods can call this with 0.
void DocumentationPane::rtfDoc_KeyPress(int keyAscii)
{
    (void)keyAscii;
    if (!m_notesMgr || !docEditAllowed())
        return;
    m_notesMgr->clearDefaultText();
    // Taken only after clearDefaultText, since removing the placeholder can move the caret.
    // characterCount includes the final paragraph end: for "abc" it is 4, so the caret at the end
    // is at 3. Text added there gets the default font, while text typed further up keeps the
    // format around it.
    const QTextCursor cursor = m_box->textCursor();
    if (cursor.selectionStart() == m_box->document()->characterCount() - 1)
        m_notesMgr->SetDefaultFont();
    m_host.EnableSave();
}

void DocumentationPane::showPopup(const QPoint& globalPosition)
{
    updateNotesPopupMenu();
    m_popupPaste->setEnabled(clipboardHasText(CF_PLAINTEXT));
    // exec returns only when the menu has closed, and the chosen item triggers before that, so the
    // flag covers exactly the time in which popupAction may run the editing items.
    m_popupOpen = true;
    m_popup->exec(globalPosition);
    m_popupOpen = false;
}

// Runs one manager command for a menu item. With onlyWhileVisible the command is ignored unless
// showPopup has the menu open; markModified enables saving afterwards.
void DocumentationPane::popupAction(void (ClProjectNotesMgr::*command)(), bool markModified, bool onlyWhileVisible)
{
    if (!m_notesMgr || (onlyWhileVisible && !m_popupOpen))
        return;
    (m_notesMgr.get()->*command)();
    if (markModified)
        m_host.EnableSave();
}

// Watches without consuming: every event still goes on to the box. Mouse presses arrive at the
// viewport, keys and focus changes at the box itself, hence the filter on both.
bool DocumentationPane::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (watched == m_box->viewport()) {
            updateNotesPopupMenu();
            // Called for the blink alone: clicking into a locked box shows the user why typing has
            // no effect.
            docEditAllowed();
        }
        break;
    // Keys can change the selection, so the items are updated once the box has handled the press.
    case QEvent::KeyRelease:
        if (watched == m_box)
            updateNotesPopupMenu();
        break;
    // While a character is still being composed the commit string is empty; only committed text
    // counts as an edit.
    case QEvent::InputMethod:
        // Text of an input method (dead keys, compose, other scripts) comes without a
        // key press, and is an edit all the same.
        if (watched == m_box && !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty())
            rtfDoc_KeyPress(0);
        break;
    // The clipboard may have changed while another window or program had the focus.
    case QEvent::FocusIn:
        if (watched == m_box)
            m_popupPaste->setEnabled(clipboardHasText(CF_PLAINTEXT));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// ---- printing -----------------------------------------------------------------------------------------

QTextCursor DocumentationPane::commWindowSelection() { return m_host.commWindowSelection(); }

void DocumentationPane::setBusyPointer(bool busy) { m_host.setBusyPointer(busy); }

void DocumentationPane::showPrintError(const QString& text) { m_host.showCriticalMessage(text); }
