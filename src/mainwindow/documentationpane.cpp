#include "mainwindow/documentationpane.h"

#include "core/desktopservices.h"
#include "core/keycodes.h"
#include "core/sequencelists.h"
#include "core/shortcuts.h"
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

DocumentationPane::DocumentationPane(PaneHost& host, QWidget* parent, QWidget* iconParent)
    : QObject(parent), m_host(host)
{
    rtfDoc = new QTextEdit(parent);
    rtfDoc->setObjectName(QStringLiteral("rtfDoc"));
    rtfDoc->setAcceptRichText(false);
    rtfDoc->setReadOnly(true);
    rtfDoc->setContextMenuPolicy(Qt::CustomContextMenu);
    // Dropped files go to the main window.
    rtfDoc->setAcceptDrops(false);
    rtfDoc->viewport()->setAcceptDrops(false);
    rtfDoc->setPlainText(ClProjectNotesMgr::placeholderText(ClProjectNotesMgr::NOTE_EDITABLE));
    // As a rich-text box does, the selection shows only while the box has the focus
    // (a reset leaves the placeholder selected).
    QPalette palette = rtfDoc->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Inactive, QPalette::Base));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Inactive, QPalette::Text));
    rtfDoc->setPalette(palette);
    rtfDoc->installEventFilter(this);
    rtfDoc->viewport()->installEventFilter(this);
    rtfNotesHiddenBuffer = new QTextDocument(this);

    lockIcons = new QWidget(iconParent);
    auto* icons = new QHBoxLayout(lockIcons);
    icons->setContentsMargins(0, 0, 0, 0);
    icons->setSpacing(2);
    const char* const tips[] = {"Click to unlock and allow editing the documentation",
                                "Click to lock documentation window and prevent accidental changes",
                                "Click to go back to main project documentation / overview"};
    for (int i = 0; i < 3; ++i) {
        imgLockDoc[i] = new LinkLabel(QString(), lockIcons);
        imgLockDoc[i]->setPixmap(lockPicture(i));
        imgLockDoc[i]->setToolTip(QLatin1String(tips[i]));
        imgLockDoc[i]->setFixedSize(16, 16);
        imgLockDoc[i]->hide();
    }
    // The two locks share one place; the back icon is beside them.
    icons->addWidget(imgLockDoc[2]);
    icons->addWidget(imgLockDoc[0]);
    icons->addWidget(imgLockDoc[1]);
    connect(imgLockDoc[0], &LinkLabel::clicked, this, [this] { setDocumentationLock(false); });
    connect(imgLockDoc[1], &LinkLabel::clicked, this, [this] { setDocumentationLock(true); });
    connect(imgLockDoc[2], &LinkLabel::clicked, this, [this] { selectDocumentationSubject(-1, -1); });

    timerLock = new QTimer(this);
    timerLock->setSingleShot(true);
    timerLock->setInterval(kLockBlinkMs);
    connect(timerLock, &QTimer::timeout, this, [this] { imgLockDoc[0]->setVisible(docLocked && paneShown()); });

    mnuNotePopup = new QMenu(rtfDoc);
    mnuNotePopCut = mnuNotePopup->addAction(QStringLiteral("Cut"));
    mnuNotePopCopy = mnuNotePopup->addAction(QStringLiteral("Copy"));
    mnuNotePopPaste = mnuNotePopup->addAction(QStringLiteral("Paste"));
    mnuNotePopDelete = mnuNotePopup->addAction(QStringLiteral("Delete"));
    mnuNotePopup->addSeparator();
    mnuNotePopSelectAll = mnuNotePopup->addAction(QStringLiteral("Select All"));
    mnuNotePopup->addSeparator();
    mnuNotePopFont = mnuNotePopup->addAction(QStringLiteral("Default Font"));
    connect(mnuNotePopCut, &QAction::triggered, this,
            [this] { popupAction(&ClProjectNotesMgr::NotepadCut, true, true); });
    connect(mnuNotePopCopy, &QAction::triggered, this,
            [this] { popupAction(&ClProjectNotesMgr::NotepadCopy, false, false); });
    connect(mnuNotePopPaste, &QAction::triggered, this,
            [this] { popupAction(&ClProjectNotesMgr::NotepadPaste, false, true); });
    connect(mnuNotePopDelete, &QAction::triggered, this,
            [this] { popupAction(&ClProjectNotesMgr::NotepadDelete, true, true); });
    connect(mnuNotePopSelectAll, &QAction::triggered, this,
            [this] { popupAction(&ClProjectNotesMgr::NotepadSelectAll, false, true); });
    connect(mnuNotePopFont, &QAction::triggered, this,
            [this] { popupAction(&ClProjectNotesMgr::SetDefaultFont, false, false); });
    connect(rtfDoc, &QTextEdit::customContextMenuRequested, this,
            [this](const QPoint& at) { showPopup(rtfDoc->mapToGlobal(at)); });
}

DocumentationPane::~DocumentationPane() = default;

void DocumentationPane::detach()
{
    m_notesMgr.reset();
    docShownSendIndex = docShownReceiveIndex = -2;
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

// ---- subjects -------------------------------------------------------------------------------------

void DocumentationPane::selectDocumentationSubject(int sendIndex, int receiveIndex)
{
    if (!m_notesMgr)
        return;
    if (docShownSendIndex >= -1 && docShownReceiveIndex >= -1)
        m_notesMgr->writeRtfToSequence(docShownSendIndex, docShownReceiveIndex);
    docShownSendIndex = sendIndex;
    docShownReceiveIndex = receiveIndex;
    SequenceLists& lists = m_host.run()->lists;
    const bool sendInRange = sendIndex >= 0 && sendIndex < lists.sendSeqCount();
    const bool receiveInRange = receiveIndex >= 0 && receiveIndex < lists.receiveSeqCount();
    if (!sendInRange && !receiveInRange) {
        m_notesMgr->readRtfFromSequence(docLocked, -1, -1);
        const QString name = m_host.run()->options.values.paths.projectName;
        setTitle(QStringLiteral("About project ") + (name.isEmpty() ? QString() : name + QStringLiteral(".ptp")));
        imgLockDoc[2]->hide();
        docShownSendIndex = -1;
        docShownReceiveIndex = -1;
    } else {
        m_notesMgr->readRtfFromSequence(docLocked, sendIndex, receiveIndex);
        setTitle(QStringLiteral("About ") + m_notesMgr->getSequenceDocLabel(sendIndex, receiveIndex));
        imgLockDoc[2]->setVisible(paneShown());
    }
}

void DocumentationPane::setDocumentationLock(bool isLocked)
{
    const bool shown = paneShown();
    docLocked = isLocked;
    imgLockDoc[0]->setVisible(shown && docLocked);
    imgLockDoc[1]->setVisible(shown && !docLocked);
    imgLockDoc[2]->setVisible(shown && (docShownSendIndex > -1 || docShownReceiveIndex > -1));
    rtfDoc->setReadOnly(docLocked);
    // Read-only boxes keep their caret visible so a selection can still be copied.
    rtfDoc->setTextInteractionFlags(docLocked ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                              : Qt::TextEditorInteraction);
    if (m_notesMgr)
        m_notesMgr->adjustDefaultText(docLocked);
}

bool DocumentationPane::docEditAllowed()
{
    if (docLocked) {
        imgLockDoc[0]->hide();
        timerLock->stop();
        timerLock->start();
    }
    return !docLocked;
}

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
        m_notesMgr->SetRtfControl(rtfDoc);
    }
    docShownSendIndex = -2;
    docShownReceiveIndex = -2;
    selectDocumentationSubject(-1, -1);
    setDocumentationLock(true);
}

void DocumentationPane::clearDocumentation()
{
    if (m_notesMgr)
        m_notesMgr->clearDocumentation();
}

bool DocumentationPane::documentationIsEmpty() const { return !m_notesMgr || m_notesMgr->IsEmpty(); }

bool DocumentationPane::LoadDocumentation(const QString& documentationFile, bool addToExistingProject,
                                          int actionIdStartOffset, int eventIdStartOffset)
{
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
    if (!m_notesMgr->LoadRTFContents(*rtfNotesHiddenBuffer, documentationFile, actionIdStartOffset,
                                     eventIdStartOffset))
        return false;
    if (addToExistingProject)
        m_notesMgr->rtfDocNotepadPart = keptNotes;
    if (!addToExistingProject && !m_notesMgr->rtfDocFileContents.isEmpty()) {
        m_host.setDocAndScriptVisibility(true);
        m_host.selectDocumentationTab();
    }
    ResetSequenceDoc();
    return true;
}

bool DocumentationPane::SaveDocumentation(const QString& documentationFile)
{
    if (!m_notesMgr)
        return false;
    const int sendIndex = docShownSendIndex;
    const int receiveIndex = docShownReceiveIndex;
    selectDocumentationSubject(-2, -2);
    const bool saved = m_notesMgr->SaveRTFContents(*rtfNotesHiddenBuffer, documentationFile);
    selectDocumentationSubject(sendIndex, receiveIndex);
    return saved;
}

void DocumentationPane::storeShownDocumentation()
{
    if (m_notesMgr && docShownSendIndex >= -1 && docShownReceiveIndex >= -1)
        m_notesMgr->writeRtfToSequence(docShownSendIndex, docShownReceiveIndex);
}

// ---- keys, mouse and popup ---------------------------------------------------------------------------

void DocumentationPane::updateNotesPopupMenu()
{
    if (!m_notesMgr)
        return;
    const bool empty = m_notesMgr->IsEmpty();
    const bool hasSelection = rtfDoc->textCursor().hasSelection() && !empty;
    mnuNotePopCut->setEnabled(hasSelection && !docLocked);
    mnuNotePopDelete->setEnabled(hasSelection && !docLocked);
    mnuNotePopCopy->setEnabled(hasSelection);
    mnuNotePopSelectAll->setEnabled(!empty);
    mnuNotePopFont->setEnabled(true);
}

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
    if (ctrl && keyCode == vk::KeyA + ('D' - 'A') && docEditAllowed()) {
        m_notesMgr->SetDefaultFont();
        return 0;
    }
    return keyCode;
}

void DocumentationPane::rtfDoc_KeyPress(int keyAscii)
{
    (void)keyAscii;
    if (!m_notesMgr || !docEditAllowed())
        return;
    m_notesMgr->clearDefaultText();
    const QTextCursor cursor = rtfDoc->textCursor();
    if (cursor.selectionStart() == rtfDoc->document()->characterCount() - 1)
        m_notesMgr->SetDefaultFont();
    m_host.EnableSave();
}

void DocumentationPane::showPopup(const QPoint& globalPosition)
{
    updateNotesPopupMenu();
    mnuNotePopPaste->setEnabled(clipboardHasText(CF_PLAINTEXT));
    popupTag = QStringLiteral("VIS");
    mnuNotePopup->exec(globalPosition);
    popupTag.clear();
}

void DocumentationPane::popupAction(void (ClProjectNotesMgr::*command)(), bool markModified, bool onlyWhileVisible)
{
    if (!m_notesMgr || (onlyWhileVisible && popupTag != QStringLiteral("VIS")))
        return;
    (m_notesMgr.get()->*command)();
    if (markModified)
        m_host.EnableSave();
}

bool DocumentationPane::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (watched == rtfDoc->viewport()) {
            updateNotesPopupMenu();
            docEditAllowed();
        }
        break;
    case QEvent::KeyRelease:
        if (watched == rtfDoc)
            updateNotesPopupMenu();
        break;
    case QEvent::InputMethod:
        // Text of an input method (dead keys, compose, other scripts) comes without a
        // key press, and is an edit all the same.
        if (watched == rtfDoc && !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty())
            rtfDoc_KeyPress(0);
        break;
    case QEvent::FocusIn:
        if (watched == rtfDoc)
            mnuNotePopPaste->setEnabled(clipboardHasText(CF_PLAINTEXT));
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
