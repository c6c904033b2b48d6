/*
 * Builds the sequence editor, checks and applies its properties, and passes whole sequences and
 * the kept clipboard codes in and out. The codes in m_content are the truth and the cells display
 * them: a new sequence is read through ClSequence, cut to the length limit and stored, then the
 * cells are redrawn, the cursor is placed and Modify is raised. Menu entries end in
 * executeEditAction and act only while a marker text set around the running menu is present. The
 * popup must exist before the allowed symbols or the mark range are set, because both change its
 * entries.
 */
#include "editsequence.h"

#include "editsequencemessages.h"
#include "editsequencepicture.h"
#include "editsequenceshortcuts.h"

#include "core/desktopservices.h"
#include "core/internalerror.h"

#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace {

const QString kModule = QStringLiteral("EditSequence");

// Every live editor, so a new shortcut table shows in all of them at once.
QList<EditSequence*>& liveEditors()
{
    static QList<EditSequence*> editors;
    return editors;
}

EditSequenceMessageBoxes& defaultMessages()
{
    // Created when the first message appears in an editor without a host object, then shared by
    // all such editors.
    static EditSequenceMessageBoxes boxes;
    return boxes;
}

// Entries that name their function key after the blanks; the keys act through the
// key table, the text only tells the user.
const QString kWildcardSingle =
    QStringLiteral("Wildcard '?' (matches one character)                            F7");
const QString kWildcardZeroSingle =
    QStringLiteral("Wildcard '#'  (matches one or zero characters)            F8");
// In menu text a single '&' marks a shortcut letter, so the doubled one is what shows the user one
// '&'.
const QString kDelaySend = QStringLiteral("Function Character '&&' (delay for <x> * 0.01 sec)     F9");
const QString kDelayReceive = QStringLiteral("Function Character '&&' (pause for <x> * 0.01 sec)       F9");
const QString kBreakSend = QStringLiteral("Function Character '%' (Break state)                          F10");
const QString kBreakReceive = QStringLiteral("Function Character '%' (detect Break state)                  F10");
const QString kSignalsSend = QStringLiteral("Function Character '!' (set RTS and DTR signals)        F11");
const QString kSignalsReceive = QStringLiteral("Function Character '!' (CTS/DSR/DCD/RING changes)   F11");
const QString kBitmask = QStringLiteral("Function Character '^' (bitwise comparison)                F12");

} // namespace

EditSequence::EditSequence(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    // The automatic fill paints with the Window colour; giving it the Base colour makes the strip
    // beside the picture look like part of the text field.
    pal.setColor(QPalette::Window, pal.color(QPalette::Base));
    setPalette(pal);
    resize(sizeHint());

    m_picture = new EditSequencePicture(*this);
    m_picture->setObjectName(QStringLiteral("Picture1"));
    // The control itself takes no focus; setFocus() on it lands on the picture, which receives the
    // keys.
    setFocusProxy(m_picture);
    m_vscroll = new QScrollBar(Qt::Vertical, this);
    m_vscroll->setObjectName(QStringLiteral("VScroll1"));
    m_vscroll->setFocusPolicy(Qt::NoFocus);
    m_vscroll->setMinimum(0);
    m_vscroll->setMaximum(0);
    m_vscroll->setSingleStep(1);
    m_vscroll->hide();
    // Scrolling moves cells without touching their codes, so repositioning is enough.
    connect(m_vscroll, &QScrollBar::valueChanged, this, [this] { repositionAllCells(); });

    // One cell exists even without codes: the end cell, where typing appends. Index m_cellCount is
    // therefore valid in m_cells throughout.
    m_cells.resize(1);
    m_separators.resize(1);
    initCell(0);

    buildKeyMap();
    buildPopup();
    setSpecialCharactersAllowed(QString());
    m_maxSequenceNotify = MAX_BEEP;
    m_maxSequenceLen = 1024;
    m_characterColorMode = 0;
    layoutParts();
    // With -1 placeCursor reports the position and returns before it focuses a cell, so loading a
    // sequence into a new editor does not pull the focus to it.
    m_cursorIndex = -1;
    m_cellCount = 0;
    notifyCursorMove(m_cursorIndex);
    m_caretPosition = 0;
    setEditMode(0);
    setMarkRange(-1, -1);
    // Registered last, when every part that a redraw through SetUserShortcuts needs is in place.
    liveEditors().append(this);
}

EditSequence::~EditSequence()
{
    liveEditors().removeAll(this);
    // The picture goes first, while the cells it reports its last focus change to
    // still exist; a control being destroyed reports nothing.
    m_destroying = true;
    delete m_picture;
    m_picture = nullptr;
}

QSize EditSequence::sizeHint() const
{
    // 2835 / 15 by 1635 / 15 gives 189 by 109 pixels.
    return {kDefaultWidthTwips / kTwipsPerPixel, kDefaultHeightTwips / kTwipsPerPixel};
}

QWidget* EditSequence::picture() const { return m_picture; }

// --- properties ---------------------------------------------------------------------

void EditSequence::setCharacterColorMode(int value)
{
    if (value < 0 || value > 1)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT,
                           QStringLiteral("Illegal value for CharacterColorMode. Valid range 0 - 1."), kModule);
    m_characterColorMode = value;
}

void EditSequence::setEditMode(int value)
{
    // The grid is only defined for the four representations; another value would
    // leave cells without a width or a way to read them.
    if (value < 0 || value > 3)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("Illegal value for EditMode. Valid range 0 - 3."),
                           kModule);
    // The order matters: the grid metrics follow the mode, the cells are then rewritten in the new
    // representation, and the cursor is placed last because its row and the length of its text may
    // have changed.
    m_editMode = value;
    computeGridMetrics();
    refreshAllCells();
    placeCursor();
}

void EditSequence::setMaxSequenceLen(int value)
{
    if (value <= 0 || value > kMaxSequenceLenLimit)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT,
                           QStringLiteral("Illegal value for maximum sequence length. Maximum allowed = ") +
                               QString::number(kMaxSequenceLenLimit),
                           kModule);
    const int old = m_maxSequenceLen;
    // Stored before the content is reloaded, since the reload reads the new limit. With 12 codes
    // and a limit lowered to 10, the first 10 stay. Lowering it raises Modify even when nothing
    // has to be cut.
    m_maxSequenceLen = value;
    if (value >= old)
        return;
    SetIntegerSequence(contentArray());
}

void EditSequence::setSpecialCharactersAllowed(const QString& text)
{
    const bool wildcardSingle = text.contains(QLatin1Char('?'));
    const bool wildcardZero = text.contains(QLatin1Char('#'));
    mnuWildcardSingle->setVisible(wildcardSingle);
    mnuWildcardZeroSingle->setVisible(wildcardZero);
    // A separator shows when at least one entry of the group below it does, so no empty group
    // appears.
    mnuSeparator2->setVisible(wildcardSingle || wildcardZero);
    const bool delay = text.contains(QLatin1Char('&'));
    const bool brk = text.contains(QLatin1Char('%'));
    const bool signals_ = text.contains(QLatin1Char('!'));
    const bool bitmask = text.contains(QLatin1Char('^'));
    mnuFunctionDelay->setVisible(delay);
    mnuFunctionBreak->setVisible(brk);
    mnuFunctionSignals->setVisible(signals_);
    mnuFunctionBitmask->setVisible(bitmask);
    mnuSeparator3->setVisible(delay || brk || signals_ || bitmask);
    updatePopupWording(text.contains(QLatin1Char('R')));

    // Filters existing content when the symbols change. The new text is stored first because
    // removeDisallowedSpecials reads the member. Going from "?#" to "?" takes the '#' out of A #
    // B. Modify is raised even if no code had to go.
    if (text != m_specialCharactersAllowed && !m_content.isEmpty()) {
        m_specialCharactersAllowed = text;
        QList<qint16> copy = m_content;
        removeDisallowedSpecials(copy);
        SequenceArray array;
        for (qint16 c : copy)
            if (c != SEQ_END)
                array.append(c);
        array.append(SEQ_END);
        SetIntegerSequence(array);
    }
    m_specialCharactersAllowed = text;
}

// --- methods --------------------------------------------------------------------------

void EditSequence::SetUserShortcuts(const QString& ShortCutString)
{
    userShortcutsFromString(ShortCutString, editorShortcutTable());
    // The table is shared: every editor shows the new editor texts.
    const QList<EditSequence*> editors = liveEditors();
    for (EditSequence* editor : editors)
        editor->refreshAllCells();
}

// Goes the same way as loading a sequence, so the mark is dropped, the cursor is pulled back and
// Modify is raised here too.
void EditSequence::clear() { SetIntegerSequence(SequenceArray{SEQ_END}); }

void EditSequence::SetIntegerSequence(const SequenceArray& newSequence)
{
    // Read the array first: a bad code leaves the control as it was.
    ClSequence fresh;
    fresh.setSequence(newSequence);
    // The mark is cleared while the old cells still exist, because its indexes refer to them. The
    // content is emptied before the limit is asked: the room is the limit minus the stored codes,
    // so with 1000 old codes and a limit of 1024 a replacement would otherwise get 24 places.
    clearMark();
    m_content.clear();
    const int n = limitToMaxSequenceLen(fresh.size());
    if (n > 0) {
        const auto codes = fresh.codes();
        m_content = QList<qint16>(codes.begin(), codes.begin() + n);
    }
    refreshAllCells();
    placeCursor();
    notifyModify();
}

void EditSequence::GetIntegerSequence(SequenceArray& GetSequence)
{
    // Text typed into a cell may not have reached m_content yet; without this step the host would
    // read the older codes.
    for (int i = 0; i < m_cellCount; ++i)
        commitCellText(i);
    GetSequence = contentArray();
}

SequenceArray EditSequence::GetIntegerSequence()
{
    SequenceArray out;
    GetIntegerSequence(out);
    return out;
}

void EditSequence::SetSequenceClipboard(const SequenceArray& seqClip, const QString& sequComparison)
{
    // Sets the codes used for pasting together with the text that identifies them. The system
    // clipboard is not written; insertClipboardContents uses these codes when the clipboard text
    // equals sequComparison.
    ClSequence fresh;
    fresh.setSequence(seqClip);
    m_seqClip = fresh;
    m_sequComparison = sequComparison;
}

void EditSequence::GetSequenceClipboard(SequenceArray& seqClip, QString& sequComparison)
{
    // The caller's array is replaced, not extended; with nothing kept it holds just the end
    // marker.
    seqClip.clear();
    for (qint16 c : m_seqClip.codes())
        seqClip.append(c);
    seqClip.append(SEQ_END);
    sequComparison = m_sequComparison;
}

void EditSequence::SetCursor(int Index, bool endOfText)
{
    // Index size() is allowed and means the end cell: with 3 codes, 0 to 3 are valid.
    // SaveCursorPosition then stores the place (-1 stands for the end of the text) and placeCursor
    // scrolls to it and focuses it.
    if (Index < 0 || Index > size())
        raiseInternalError(INTERR_OUT_OF_RANGE, QStringLiteral("Illegal index for SetCursor()"), kModule);
    SaveCursorPosition(Index, endOfText ? -1 : 0);
    placeCursor();
}

bool EditSequence::labelIsSpecialCharacter(int Index) const
{
    if (Index < 0 || Index > m_cellCount)
        return false;
    // A tag without a readable code gives -1, which this comparison leaves out together with the
    // end marker.
    return readAscTag(m_cells[static_cast<size_t>(Index)].tag) < -1;
}

bool EditSequence::labelIsControlCharacter(int Index) const
{
    if (Index < 0 || Index > m_cellCount)
        return false;
    const int code = readAscTag(m_cells[static_cast<size_t>(Index)].tag);
    return code >= 0 && code <= 31;
}

// Only the pointer is stored, so the object must live until the editor is gone or another one is
// set.
void EditSequence::setMessages(EditSequenceMessages* messages) { m_messages = messages; }

// The runner must hold a callable, as showPopup calls it without testing it.
void EditSequence::setPopupRunner(PopupRunner runner) { m_popupRunner = std::move(runner); }

// --- internal helpers -------------------------------------------------------------------

void EditSequence::notifyModify() { emit Modify(); }

// Raised without comparing with the last position; one SetCursor call emits it more than once, so
// receivers must cope with repeats.
void EditSequence::notifyCursorMove(int position) { emit CursorMove(position); }

SequenceArray EditSequence::contentArray() const
{
    // A cell still being typed has no code yet; it must not end the array early.
    SequenceArray out;
    out.reserve(m_content.size() + 1);
    for (qint16 c : m_content)
        if (c != SEQ_END)
            out.append(c);
    out.append(SEQ_END);
    return out;
}

void EditSequence::showMessage(const QString& text)
{
    EditSequenceMessages& messages = m_messages ? *m_messages : defaultMessages();
    messages.showWarning(this, text, QStringLiteral("Travinel"));
}

// --- popup menu ---------------------------------------------------------------------------

void EditSequence::buildPopup()
{
    m_popup = new QMenu(QStringLiteral("Menu"), this);
    m_popup->setObjectName(QStringLiteral("mnuEditSequencePopUp"));
    auto entry = [this](const char* name, const QString& caption, const QString& shortcut, int action,
                        int parameter) {
        // The text after the tab is shown in the menu's shortcut column. No shortcut is set on the
        // action, so the key itself stays with the key table and does not act twice.
        QAction* a = m_popup->addAction(shortcut.isEmpty() ? caption : caption + QLatin1Char('\t') + shortcut);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, action, parameter] { runPopupEntry(action, parameter); });
        return a;
    };
    auto separator = [this](const char* name) {
        QAction* a = m_popup->addSeparator();
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    mnuPopupCut = entry("mnuPopupCut", QStringLiteral("Cut"), QStringLiteral("Ctrl+X"), 1, 0);
    mnuPopUpCopy = entry("mnuPopUpCopy", QStringLiteral("Copy"), QStringLiteral("Ctrl+C"), 2, 0);
    mnuPopupPaste = entry("mnuPopupPaste", QStringLiteral("Paste"), QStringLiteral("Ctrl+V"), 3, 0);
    mnuPopUpDelete = entry("mnuPopUpDelete", QStringLiteral("Delete"), QStringLiteral("Del"), 4, 1);
    mnuSeparator1 = separator("mnuSeparator1");
    mnuMarkAll = entry("mnuMarkAll", QStringLiteral("Select all"), QStringLiteral("Ctrl+A"), 5, 0);
    mnuSeparator2 = separator("mnuSeparator2");
    // The special character entries share action 0 and carry the code to insert as their
    // parameter.
    mnuWildcardSingle = entry("mnuWildcardSingle", kWildcardSingle, QString(), 0, SEQ_WILDCARD);
    mnuWildcardZeroSingle = entry("mnuWildcardZeroSingle", kWildcardZeroSingle, QString(), 0, SEQ_OPTIONAL);
    mnuSeparator3 = separator("mnuSeparator3");
    mnuFunctionDelay = entry("mnuFunctionDelay", kDelaySend, QString(), 0, SEQ_PAUSE);
    mnuFunctionBreak = entry("mnuFunctionBreak", kBreakSend, QString(), 0, SEQ_BREAK);
    mnuFunctionSignals = entry("mnuFunctionSignals", kSignalsSend, QString(), 0, SEQ_MODEMLINE);
    mnuFunctionBitmask = entry("mnuFunctionBitmask", kBitmask, QString(), 0, SEQ_BITMASK);
    // Cut, Copy and Delete are switched by setMarkRange as a selection comes and goes.
    mnuPopupCut->setEnabled(false);
    mnuPopUpCopy->setEnabled(false);
    mnuPopupPaste->setEnabled(false);
    mnuPopUpDelete->setEnabled(false);
    for (QAction* a : {mnuSeparator2, mnuWildcardSingle, mnuWildcardZeroSingle, mnuSeparator3, mnuFunctionDelay,
                       mnuFunctionBreak, mnuFunctionSignals, mnuFunctionBitmask})
        a->setVisible(false);
    m_popupRunner = [](QMenu& menu, const QPoint& globalPos) { menu.exec(globalPos); };
}

void EditSequence::updatePopupWording(bool receive)
{
    mnuFunctionDelay->setText(receive ? kDelayReceive : kDelaySend);
    mnuFunctionBreak->setText(receive ? kBreakReceive : kBreakSend);
    mnuFunctionSignals->setText(receive ? kSignalsReceive : kSignalsSend);
}

QAction* EditSequence::popupEntry(const QString& name) const
{
    // The comparison is case-sensitive, and the names differ in spelling: mnuPopupCut but
    // mnuPopUpCopy. Separators can be found too.
    const QList<QAction*> actions = m_popup->actions();
    for (QAction* a : actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void EditSequence::runPopupEntry(int action, int parameter)
{
    // Only a choice made in the shown menu acts; the keys act through the key table.
    if (m_popupTag != QLatin1String("VIS"))
        return;
    executeEditAction(m_cursorIndex, action, parameter);
}

void EditSequence::showPopup(const QPoint& globalPos)
{
    placeCursor();
    // The marker covers the time the runner is running, so a runner must return after the choice
    // has been made. An entry triggered later finds the marker empty and does nothing.
    m_popupTag = QStringLiteral("VIS");
    m_popupRunner(*m_popup, globalPos);
    m_popupTag.clear();
    // The menu or the chosen action may have moved the focus, so the cursor cell takes it back.
    placeCursor();
}

// --- control-level events ---------------------------------------------------------------

void EditSequence::layoutParts()
{
    positionScrollBar();
    // The strip for the scroll bar is reserved whether the bar shows or not. At 189 pixels: 2835 -
    // 255 - 70 = 2510, less 70 leaves 2440 twips, or 162 whole pixels for the picture. A very
    // narrow control gives 0, not a negative width.
    const int scrollLeftTw = width() * kTwipsPerPixel - 255 - 70;
    m_pictureWidthTw = std::max(0, scrollLeftTw - 70);
    m_pictureHeightTw = height() * kTwipsPerPixel;
    m_picture->setGeometry(0, 0, m_pictureWidthTw / kTwipsPerPixel, height());
}

void EditSequence::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutParts();
    // Hosts lay the control out after setting the edit mode, so the cells per row
    // follow the size the control really has.
    computeGridMetrics();
    // A new size changes places, not codes or texts, so the cells need no rewriting.
    repositionAllCells();
}

void EditSequence::mousePressEvent(QMouseEvent* event)
{
    // A press beside the picture (the strip before the scroll bar) ends a selection.
    if (event->button() == Qt::LeftButton && hasSelection())
        clearMark();
    QWidget::mousePressEvent(event);
}
