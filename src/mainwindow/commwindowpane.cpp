/*
 * Shows the communication in four text boxes, one per representation, behind a tab bar, with
 * covers that replace a box when its mode is disabled, logging blocks it or a snapshot waits.
 * Buffered text travels from the view buffers through one Transfer per box, which inserts styled
 * runs at the end of the document. The buffers count characters as received while the document
 * counts blocks, so each block's user state records what kind of line break ended it. Tab changes
 * run through setCommTabs, which tells the host and picks the page to show. Keys, mouse and popup
 * end in the same editing commands, which leave the text alone while communication runs.
 */
#include "mainwindow/commwindowpane.h"

#include "comm/engineinterfaces.h"
#include "model/loggingservices.h"
#include "model/productinfo.h"
#include "core/desktopservices.h"
#include "core/keycodes.h"
#include "core/rtftext.h"
#include "core/sequencelists.h"
#include "core/timing.h"
#include "mainwindow/filedrop.h"
#include "mainwindow/panehost.h"
#include "settings/programoptions.h"
#include "mainwindow/statuswidgets.h"
#include "mainwindow/windowpictures.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
// The firmware version that the tap firmware loader installs.
constexpr int kCurrentKavrinFirmware = 26;

// The number at the start of a text ("25.1 beta" gives 25); 0 when there is none.
double leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    while (end < t.size() && (t[end].isDigit() || t[end] == u'.'))
        ++end;
    return t.left(end).toDouble();
}

// The option keeps red in the lowest byte: 255 is pure red, 65280 pure green and 16711680 pure
// blue.
QColor colorFromOption(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// The reverse of colorFromOption; the alpha value is dropped.
int optionFromColor(const QColor& color) { return color.red() | (color.green() << 8) | (color.blue() << 16); }

// Expects line feeds or Qt's separators as breaks. The separators become line feeds first, so that
// one last step turns every break into CR LF. Text that already held CR LF would come out as CR CR
// LF.
QString withCrLf(QString text)
{
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), kCrLf);
    return text;
}

// A format without a foreground brush gives the colour -1, which insertRuns turns into black.
RtfTextRun runFromFormat(const QString& text, const QTextCharFormat& format)
{
    RtfTextRun run;
    run.text = text;
    run.color = format.foreground().style() == Qt::NoBrush ? -1 : optionFromColor(format.foreground().color());
    run.bold = format.fontWeight() >= QFont::Bold;
    run.italic = format.fontItalic();
    run.underline = format.fontUnderline();
    return run;
}

} // namespace

// ---- one window ------------------------------------------------------------------------------

CommTextBox::CommTextBox(int index, QWidget* parent) : QPlainTextEdit(parent), m_index(index)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // The pane opens its own popup when the right button is released, so Qt's standard menu must
    // stay away.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    // Received text is appended without end; with undo on, the document would also keep a history
    // of it.
    setUndoRedoEnabled(false);
    // Tab stays a key for the box instead of moving the focus on.
    setTabChangesFocus(false);
}

// Qt counts the end of the last paragraph as a character too, so an empty document has a count of
// 1 and a length of 0. The result is in document positions, unlike Transfer::textLength.
int CommTextBox::textLength() const { return document()->characterCount() - 1; }

int CommTextBox::selStart() const { return textCursor().selectionStart(); }

int CommTextBox::selLength() const
{
    const QTextCursor c = textCursor();
    return c.selectionEnd() - c.selectionStart();
}

namespace {
// The block state of a break the window made in a long line (not part of the text).
constexpr int kDisplayBreak = 3;

// The text from start to end (document positions), every line break as CR LF, the
// window's own breaks of long lines left out.
QString textOfRange(const QTextDocument* doc, int start, int end)
{
    QString out;
    for (QTextBlock block = doc->findBlock(start); block.isValid() && block.position() <= end;
         block = block.next()) {
        const int bs = block.position();
        // For "ab" at position 0 this is 2, the place of the break itself. A range from 0 to 2
        // therefore gives "ab", and one from 0 to 3 gives "ab" with CR LF.
        const int be = bs + block.length() - 1; // the paragraph end
        const int s = std::max(bs, start);
        const int e = std::min(be, end);
        if (s < e)
            out += block.text().mid(s - bs, e - s);
        // A break counts only when it lies before the end of the range, and a display break is
        // skipped so that a long line comes out in one piece.
        if (be < end && block.next().isValid() && block.userState() != kDisplayBreak)
            out += QLatin1Char('\n');
    }
    return withCrLf(out);
}
} // namespace

QString CommTextBox::selectedPlainText() const
{
    const QTextCursor c = textCursor();
    return textOfRange(document(), c.selectionStart(), c.selectionEnd());
}

QString CommTextBox::plainTextCrLf() const { return textOfRange(document(), 0, document()->characterCount() - 1); }

// Gives the selection as formatted runs for the clipboard's rich text. It follows the same rules
// for breaks as textOfRange, but writes each as a bare line feed.
RtfText CommTextBox::selectedRuns() const
{
    RtfText out;
    out.fontName = font().family();
    // A font set in pixels reports a point size of -1; 0 then stands for no size.
    out.fontSize = font().pointSize() > 0 ? font().pointSize() : 0;
    const QTextCursor c = textCursor();
    const int start = c.selectionStart();
    const int end = c.selectionEnd();
    // A break belongs to no fragment, so it takes the format of the last text copied. A selection
    // that starts with a break gives that run an unset format, hence the colour -1.
    QTextCharFormat lastFormat;
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int fs = fragment.position();
            const int fe = fs + fragment.length();
            // Clips the fragment to the selection: with a fragment from 10 to 20 and a selection
            // from 15 to 40, the part from 15 to 20 is taken.
            const int s = std::max(fs, start);
            const int e = std::min(fe, end);
            if (s < e) {
                out.append(runFromFormat(fragment.text().mid(s - fs, e - s), fragment.charFormat()));
                lastFormat = fragment.charFormat();
            }
        }
        const int breakAt = block.position() + block.length() - 1;
        if (block.next().isValid() && breakAt >= start && breakAt < end && block.userState() != kDisplayBreak)
            out.append(runFromFormat(QStringLiteral("\n"), lastFormat));
    }
    return out;
}

// ---- the pane ---------------------------------------------------------------------------------

CommWindowPane::CommWindowPane(PaneHost& host, QWidget* parent) : QWidget(parent), m_host(host)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("tsTabCommunication"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    header->addWidget(m_tabs);
    auto* linkRow = new QHBoxLayout;
    linkRow->setSpacing(12);
    m_filterLink = new LinkLabel(QString(), this);
    m_filterLink->setObjectName(QStringLiteral("lblClickContentsFilter"));
    m_expertLink = new LinkLabel(QString(), this);
    m_expertLink->setObjectName(QStringLiteral("lblClickExpertSettings"));
    m_consoleLink = new LinkLabel(QStringLiteral("Keyboard Console on - click to turn off"), this);
    m_consoleLink->setObjectName(QStringLiteral("lblClickKeyboardConsole"));
    // All three links start hidden; setAdditionalClickLabels shows those that apply.
    for (LinkLabel* label : {m_filterLink, m_expertLink, m_consoleLink}) {
        linkRow->addWidget(label);
        label->hide();
    }
    connect(m_filterLink, &LinkLabel::clicked, this,
            [this] { m_host.storeCommand(QStringLiteral("ProjectSettings3")); });
    // The caption decides the command: setAdditionalClickLabels writes the word "update" only into
    // the firmware notice. A change of wording there must keep this test in step.
    connect(m_expertLink, &LinkLabel::clicked, this, [this] {
        m_host.storeCommand(m_expertLink->text().contains(QStringLiteral("update")) ? QStringLiteral("ExpOptions2")
                                                                                   : QStringLiteral("ExpOptions"));
    });
    connect(m_consoleLink, &LinkLabel::clicked, this, [this] { m_host.keyboardConsoleOff(); });
    header->addLayout(linkRow);
    header->addStretch(1);
    m_title = new QLabel(QStringLiteral("Communication"), this);
    m_title->setObjectName(QStringLiteral("lblTitle1"));
    m_title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    header->addWidget(m_title);
    layout->addLayout(header);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("commWindowStack"));
    layout->addWidget(m_stack, 1);
    // copyCommWindowBuffers starts this when it puts a transfer off, and leaves it alone while it
    // is active, so that further calls do not push the transfer back.
    m_transferTimer = new QTimer(this);
    m_transferTimer->setSingleShot(true);
    // The index is the representation and must match the order of the tabs in loadTabs: ASCII,
    // HEX, decimal, binary.
    for (int i = 0; i < 4; ++i) {
        auto* box = new CommTextBox(i, m_stack);
        box->setObjectName(QStringLiteral("rtfWin%1").arg(i));
        // Typing, pasting or clearing changes the text outside a transfer.
        connect(box->document(), &QTextDocument::contentsChange, this, [this, i](int, int, int) {
            // Within a transfer the length is kept by appendRuns and removeLeading themselves.
            // Forgetting it here as well would make the next question for it walk the whole
            // document.
            Transfer& t = m_transfers[static_cast<size_t>(i)];
            if (!t.updating())
                t.forgetLength();
        });
        // Keys arrive at the box but mouse events at its viewport, so the filter sits on both;
        // windowIndexOf leads either one back to the box.
        box->installEventFilter(this);
        box->viewport()->installEventFilter(this);
        m_stack->addWidget(box);
        m_windows[static_cast<size_t>(i)] = box;
    }
    // The covers are further pages of the same stack, so showing one hides the text box without
    // touching its contents.
    m_modeDisabledCover = makeCover(QStringLiteral("This mode has been disabled. Click here to enable/disable"),
                                    QStringLiteral("Communication Window Modes"), [this] {
                                        m_host.execUserStop();
                                        m_host.storeCommand(QStringLiteral("Options2"));
                                    });
    m_loggingCover =
        makeCover(QStringLiteral("Communication window disabled while logging. Click here to enable the "
                                 "communication window and  "),
                  QStringLiteral("Stop Logging"), [this] { m_host.stopLogging(false); });
    m_snapshotCover = makeCover(QStringLiteral("Snapshot Mode: Waiting for a trigger receive sequence. Click here "
                                               "to enable the communication window and"),
                                QStringLiteral("Stop Snapshot Mode"), [this] { m_host.stopSnapshotMode(); });
    m_modeDisabledCover->setObjectName(QStringLiteral("PicCommModeDisabled"));
    m_loggingCover->setObjectName(QStringLiteral("picHighspeedLogging"));
    m_snapshotCover->setObjectName(QStringLiteral("picSnapshotMode"));

    m_popup = new QMenu(this);
    m_popup->setObjectName(QStringLiteral("mnuRTFPopup"));
    // The shortcut after the tab character is only shown in the menu. The keys themselves are
    // handled in rtfWin_KeyDown, so a change must be made in both places.
    auto item = [this](const char* name, const QString& caption, const QString& shortcut,
                       void (CommWindowPane::*action)()) {
        QAction* a = m_popup->addAction(caption + QLatin1Char('\t') + shortcut);
        a->setObjectName(QLatin1String(name));
        // An action counts only while showPopup has the menu open, as the enabled states are
        // brought up to date just before that.
        connect(a, &QAction::triggered, this, [this, action] {
            if (m_popupOpen)
                (this->*action)();
        });
        return a;
    };
    m_popupCut = item("mnuRTFPopCut", QStringLiteral("Cut"), QStringLiteral("Ctrl+X"), &CommWindowPane::commWindowCut);
    m_popupCopy =
        item("mnuRTFPopCopy", QStringLiteral("Copy"), QStringLiteral("Ctrl+C"), &CommWindowPane::commWindowCopy);
    m_popupPaste =
        item("mnuRTFPopPaste", QStringLiteral("Paste"), QStringLiteral("Ctrl+V"), &CommWindowPane::commWindowPaste);
    m_popupDelete =
        item("mnuRTFPopDelete", QStringLiteral("Delete"), QStringLiteral("Del"), &CommWindowPane::commWindowDelete);
    m_popup->addSeparator();
    m_popupSelectAll = item("mnuRTFPopSelectAll", QStringLiteral("Select All"), QStringLiteral("Ctrl+A"),
                            &CommWindowPane::commWindowSelectAll);
    m_popup->addSeparator();
    QAction* find = m_popup->addAction(QStringLiteral("Find Sequence ...\tCtrl+F"));
    find->setObjectName(QStringLiteral("mnuRTFPopFind"));
    connect(find, &QAction::triggered, this, [this] { m_host.storeCommand(QStringLiteral("Find")); });
    QAction* clear = m_popup->addAction(QStringLiteral("Clear All Communication Windows\tCtrl+W"));
    clear->setObjectName(QStringLiteral("mnuRTFPopClearComm"));
    connect(clear, &QAction::triggered, this, [this] { m_host.storeCommand(QStringLiteral("Clean")); });

    // Every change of the current tab, by click or by setCurrentIndex, reaches the stack and the
    // host through this one connection.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int) { setCommTabs(); });
}

// Builds a page with a text and a link and adds it to the stack, which owns it. The cover is the
// context of the connection, so the action can't run after the cover is gone.
QWidget* CommWindowPane::makeCover(const QString& text, const QString& link, const std::function<void()>& action)
{
    auto* cover = new QWidget(m_stack);
    cover->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(cover);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* label = new QLabel(text, cover);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* linkWidget = new PictureLink(toolbarPicture(QStringLiteral("link"), kToolbarSetNormal), link, cover);
    layout->addWidget(linkWidget);
    layout->addStretch(1);
    connect(linkWidget, &PictureLink::clicked, cover, action);
    m_stack->addWidget(cover);
    return cover;
}

// Needs the program parts: m_host.run() may be null, and callers that can run that early must
// check it first, as setCommTabs does.
const UserOptions& CommWindowPane::options() const { return m_host.run()->options.values; }

// Without program parts nothing runs, so this gives false rather than needing a check by the
// caller.
bool CommWindowPane::commRunning() const
{
    const ProgramParts* parts = m_host.run();
    return parts && parts->commView.commRunning();
}

// The host's window number is used unchecked and has to lie from 0 to 3; setCommTabs stores it
// clamped to that range.
CommTextBox* CommWindowPane::current() const { return m_windows[static_cast<size_t>(m_host.currentCommWindow())]; }

// Sets the font and background of the boxes and rebuilds the formats for later insertions. Text
// already in a window keeps the colour and weight it was inserted with.
void CommWindowPane::applyOptions()
{
    const UserOptions& o = options();
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // A size of 0 or less keeps that of the system's fixed font.
    if (o.textSetup.DispFontSize > 0)
        font.setPointSize(o.textSetup.DispFontSize);
    for (CommTextBox* box : m_windows) {
        QPalette p = box->palette();
        p.setColor(QPalette::Base, colorFromOption(o.colors.DispBack));
        p.setColor(QPalette::Text, Qt::black);
        box->setPalette(p);
        box->setFont(font);
        box->document()->setDefaultFont(font);
    }
    // The position in this array is the style number that appendRuns looks up; style 0 is also the
    // one for typed text.
    for (size_t s = 0; s < 3; ++s) {
        QTextCharFormat f;
        f.setForeground(colorFromOption(o.colors.CommTextColor[s]));
        f.setFontWeight(o.textSetup.CommTextBold[s] ? QFont::Bold : QFont::Normal);
        f.setFontItalic(o.textSetup.CommTextItalics[s]);
        f.setFontUnderline(o.textSetup.CommTextUnderline[s]);
        m_styleFormats[s] = f;
    }
    // Used for runs marked kPlainTextStyle. Each property is set outright, so nothing carries over
    // from the text before.
    m_plainFormat = QTextCharFormat();
    m_plainFormat.setForeground(QColor(Qt::black));
    m_plainFormat.setFontWeight(QFont::Normal);
    m_plainFormat.setFontItalic(false);
    m_plainFormat.setFontUnderline(false);
}

// ---- moving the buffered text -----------------------------------------------------------------

void CommWindowPane::copyCommWindowBuffers()
{
    const ProgramParts& parts = *m_host.run();
    // While communication runs the shown window is brought up to date a few dozen times
    // a second, not at every step: its layout and repaint cost the same for a line as
    // for a window full. A transfer put off is done when the timer wakes the loop.
    const double now = steadyMilliseconds();
    // Only the shown window's backlog counts, as it is the only one transferred while
    // communication runs.
    const int waiting = parts.comm.views().screenBufferLength(m_host.currentCommWindow());
    // What is left of the interval since the last transfer. If the interval were 40 ms and the
    // last transfer 15 ms ago, 25 ms would remain; zero or less means that it is due. A large
    // backlog uses the interval for busy times.
    const double wait =
        m_lastTransferMs + (waiting > kBusyTransferChars ? kBusyTransferIntervalMs : kTransferIntervalMs) - now;
    // Once communication has stopped nothing is put off, so the last text appears at once.
    if (parts.commView.commRunning() && wait > 0 && waiting > 0) {
        if (!m_transferTimer->isActive())
            m_transferTimer->start(static_cast<int>(std::ceil(wait)));
    } else {
        m_lastTransferMs = now;
        // The load monitor is started before the transfers and updated after them, so the pair
        // must stay around the loop.
        parts.comm.markLoadMonitorStart();
        // While running, only the shown window is filled and the others wait in their buffers;
        // after a stop all four catch up.
        for (int i = 0; i < 4; ++i)
            if (!parts.commView.commRunning() || i == m_host.currentCommWindow())
                transfer(i);
        parts.comm.updateLoadMonitor();
    }

    // The window decides what the display gives up (it owns the options).
    const bool overload = parts.commView.displayOverload();
    // The host is told only when the state changes, not at each pass.
    if (overload != m_overloadNotified) {
        m_overloadNotified = overload;
        m_host.displayOverloadChanged(overload);
    }
}

// Hands the view buffers the Transfer of this window as the place to write to; the option chooses
// between their plain and their formatted way of doing so.
void CommWindowPane::transfer(int view)
{
    ViewBuffers& views = m_host.run()->comm.views();
    Transfer& window = m_transfers[static_cast<size_t>(view)];
    if (options().textSetup.plainTextDisplay == 1)
        views.copyCommBufferToPlainView(view, window);
    else
        views.copyCommBufferToRtfView(view, window);
}

// Looked up by number at each call, so a Transfer holds no pointer of its own to the box.
CommTextBox& CommWindowPane::Transfer::box() const { return *m_pane.m_windows[static_cast<size_t>(m_view)]; }

bool CommWindowPane::Transfer::isVisible() const { return box().isVisible(); }

// Opens a bracket that endUpdate must close. Repainting is off and all insertions share one edit
// block, so the document is laid out once and not for each piece. Text goes in through a cursor of
// its own, which leaves the user's cursor out of it.
void CommWindowPane::Transfer::beginUpdate()
{
    m_selected = false;
    m_updating = true;
    box().setUpdatesEnabled(false);
    m_cursor = QTextCursor(box().document());
    m_cursor.movePosition(QTextCursor::End);
    m_cursor.beginEditBlock();
}

void CommWindowPane::Transfer::endUpdate()
{
    CommTextBox& b = box();
    // The edit block has to end while m_updating is still set. The document reports the combined
    // change at this point, and with the flag cleared the listener in the constructor would
    // discard the length just worked out.
    m_cursor.endEditBlock();
    m_cursor = QTextCursor();
    m_updating = false;
    // Unless select was called during the update, the cursor goes to the end. This drops any
    // marking the user made, and lets ensureCursorVisible below scroll to the newest text.
    if (!m_selected) {
        QTextCursor end(b.document());
        end.movePosition(QTextCursor::End);
        b.setTextCursor(end);
    }
    b.setUpdatesEnabled(true);
    b.ensureCursorVisible();
}

namespace {
// Engine characters of the paragraph end after a block: CR LF counts two, a lone CR
// or LF one, a break the user typed one.
// The window's own breaks of long lines count none.
int breakWeight(const QTextBlock& block)
{
    // appendRuns sets 2 for CR LF and 1 for a lone CR or LF. A block never given a state has -1,
    // which falls under the last case and counts one.
    const int state = block.userState();
    return state == 2 ? 2 : (state == kDisplayBreak ? 0 : 1);
}
} // namespace

// The length in the buffers' characters, kept until the text changes outside a transfer or is cut.
int CommWindowPane::Transfer::textLength() const
{
    if (m_lengthKnown)
        return m_length;
    const QTextDocument* doc = box().document();
    // The document counts every break as one, so the loop adds the difference. "ab" CR LF "cd" has
    // a character count of 6, which gives 5 here and 6 after adding 1 for the CR LF; a display
    // break takes 1 away.
    int length = doc->characterCount() - 1;
    for (QTextBlock block = doc->begin(); block.isValid() && block.next().isValid(); block = block.next())
        length += breakWeight(block) - 1;
    m_length = length;
    m_lengthKnown = true;
    return length;
}

// Converts a position counted in the buffers' characters into one in the document by walking the
// blocks. In "ab" CR LF "cd", 5 passes the first block with 4 used up, leaving 1, and gives 3 + 1
// = 4. A negative position counts as 0, and one past the end gives the end of the last block.
int CommWindowPane::Transfer::documentPosition(int enginePosition) const
{
    int remaining = std::max(0, enginePosition);
    for (QTextBlock block = box().document()->begin(); block.isValid(); block = block.next()) {
        const int text = block.length() - 1;
        if (remaining <= text || !block.next().isValid())
            return block.position() + std::min(remaining, text);
        remaining -= text + breakWeight(block);
        // A position between CR and LF has no place in the document, so it moves on to the start
        // of the next line: 3 in the example leaves -1 and gives 3, the same as 4 does.
        if (remaining <= 0)
            return block.next().position();
    }
    return 0;
}

// Cuts the oldest text, with count in the buffers' characters. It uses a second cursor; the
// document moves m_cursor along with the cut, so it stays at the end for what follows.
void CommWindowPane::Transfer::removeLeading(int count)
{
    QTextCursor cut(box().document());
    cut.setPosition(0);
    cut.setPosition(documentPosition(count), QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    // Counted anew when next asked (a cut happens once per 16000 characters).
    m_lengthKnown = false;
}

// Inserts text that must hold no line breaks, as appendRuns has split it at them.
void CommWindowPane::Transfer::insertPiece(QStringView text, const QTextCharFormat& format)
{
    // Long lines go in as display lines of bounded length.
    while (!text.isEmpty()) {
        // Counts what earlier pieces left in this line, so the limit holds across runs and
        // transfers. If it were 100, a line of 250 would go in as 100, 100 and 50.
        int used = m_cursor.positionInBlock();
        // Checked only while text remains, so a line that exactly fills the limit gets no empty
        // display line after it.
        if (used >= kDisplayLineChars) {
            // The state belongs to the block that ends here, so it is set before the new block is
            // begun.
            m_cursor.block().setUserState(kDisplayBreak);
            m_cursor.insertBlock(QTextBlockFormat(), format);
            used = 0;
        }
        const qsizetype n = std::min<qsizetype>(kDisplayLineChars - used, text.size());
        m_cursor.insertText(text.first(n).toString(), format);
        text = text.mid(n);
    }
}

// Appends text at the end, each run in its own format, and turns CR LF, a lone CR and a lone LF
// into one new block each. It works between beginUpdate and endUpdate, as it needs m_cursor.
void CommWindowPane::Transfer::appendRuns(QStringView text, const QList<StyledRun>& runs)
{
    // Must be asked before anything is inserted; the new length is built on it at the end.
    const int before = textLength();
    for (const StyledRun& run : runs) {
        const QStringView piece = text.mid(run.start, run.length);
        // Style numbers outside 0 to 2 are clamped, so an unexpected one can't read past the
        // array.
        const QTextCharFormat& format = run.style == kPlainTextStyle
                                            ? m_pane.m_plainFormat
                                            : m_pane.m_styleFormats[static_cast<size_t>(std::clamp(run.style, 0, 2))];
        qsizetype from = 0;
        for (qsizetype i = 0; i < piece.size(); ++i) {
            const QChar c = piece[i];
            if (c != u'\r' && c != u'\n')
                continue;
            insertPiece(piece.mid(from, i - from), format);
            // For "A" CR LF "B", i is 1 at the CR: "A" goes in, the block gets state 2, the LF is
            // skipped and from becomes 3, where "B" starts. A pair split over two runs makes two
            // breaks of one character each, so the length still adds up.
            const bool crLf = c == u'\r' && i + 1 < piece.size() && piece[i + 1] == u'\n';
            m_cursor.block().setUserState(crLf ? 2 : 1);
            m_cursor.insertBlock(QTextBlockFormat(), format);
            if (crLf)
                ++i;
            from = i + 1;
        }
        if (from < piece.size())
            insertPiece(piece.mid(from), format);
    }
    // Display breaks weigh nothing and CR LF weighs two, so the length grows by just the size of
    // the text. This holds as long as the runs cover the text completely.
    m_length = before + static_cast<int>(text.size());
    m_lengthKnown = true;
}

// Marks a range given in the buffers' characters, and notes it so that endUpdate does not move the
// cursor to the end.
void CommWindowPane::Transfer::select(int start, int length)
{
    CommTextBox& b = box();
    QTextCursor cursor(b.document());
    cursor.setPosition(documentPosition(start));
    cursor.setPosition(documentPosition(start + length), QTextCursor::KeepAnchor);
    b.setTextCursor(cursor);
    m_selected = true;
}

// Empties windows and buffers and also resets the load monitor, which ClearCommWindows leaves as
// it is.
void CommWindowPane::InitCommWindows()
{
    clearWindowTexts();
    m_host.run()->comm.views().initCommWindowBuffers();
    m_host.setFindStartPosition(0);
    m_host.run()->comm.resetLoadMonitor();
}

void CommWindowPane::ClearCommWindows()
{
    clearWindowTexts();
    m_host.setFindStartPosition(0);
    m_host.run()->comm.views().initCommWindowBuffers();
}

// Clearing reports a change of each document, which makes the matching Transfer forget its cached
// length.
void CommWindowPane::clearWindowTexts()
{
    for (CommTextBox* box : m_windows)
        box->clear();
}

// Gives one character per document position, with display breaks as line feeds. An offset found in
// this text therefore fits selectWindowText, which would not be true of plainTextCrLf.
QString CommWindowPane::windowText(int index) const
{
    return m_windows[static_cast<size_t>(std::clamp(index, 0, 3))]->toPlainText();
}

// Takes document positions, not the buffers' characters that Transfer::select uses. Both ends are
// clamped, so a range that reaches past the text is cut short instead of being refused by the
// cursor.
void CommWindowPane::selectWindowText(int index, int start, int length)
{
    CommTextBox* box = m_windows[static_cast<size_t>(std::clamp(index, 0, 3))];
    QTextCursor cursor = box->textCursor();
    const int end = box->document()->characterCount() - 1;
    cursor.setPosition(std::clamp(start, 0, end));
    cursor.setPosition(std::clamp(start + length, 0, end), QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    box->ensureCursorVisible();
}

QTextCursor CommWindowPane::currentSelection() const { return current()->textCursor(); }

void CommWindowPane::focusCurrentWindow()
{
    CommTextBox* box = current();
    // The box is hidden while a cover stands in its place.
    if (box->isVisible())
        box->setFocus();
}

void CommWindowPane::refuseFileDrops(FileDropFilter& drops)
{
    for (CommTextBox* box : m_windows) {
        box->setAcceptDrops(false);
        box->viewport()->setAcceptDrops(false);
        drops.refuseOver(box);
    }
}

// ---- labels above the windows ----------------------------------------------------------------------

void CommWindowPane::setAdditionalClickLabels()
{
    const ProgramParts* parts = m_host.run();
    if (!parts)
        return;
    const UserOptions& o = parts->options.values;
    const CommRunView& run = parts->commView;
    const bool monitoring = o.comm.CommType == 1;
    // Switching off data forwarding is mentioned only when monitoring; the external process mode
    // is mentioned in either case.
    const bool expertShown = (monitoring && o.expert.ExpertNoDataForwarding) || o.expert.ExpertExternalProcessMode;
    const QString& firmware = run.tapReports().firmwareVersion;
    // The number is compared, not the text: "25.1" gives 25.1, which is below 26, so the notice
    // appears. An empty version shows none.
    const bool updateAvailable =
        run.isKavrinMode() && !firmware.isEmpty() && leadingNumber(firmware) < kCurrentKavrinFirmware;
    m_expertLink->setVisible(expertShown || updateAvailable);
    if (expertShown || updateAvailable) {
        QString caption = QStringLiteral("Expert option: ");
        // The firmware notice takes the place of the option texts. Without it, both options
        // together read "high priority mode / no data forwarding".
        if (updateAvailable) {
            caption += QStringLiteral("current Kavrin firmware V") + firmware + QStringLiteral(" - update available");
        } else {
            bool any = false;
            if (o.expert.ExpertExternalProcessMode) {
                caption += QStringLiteral("high priority mode");
                any = true;
            }
            if (o.expert.ExpertNoDataForwarding && monitoring)
                caption += (any ? QStringLiteral(" / ") : QString()) + QStringLiteral("no data forwarding");
        }
        if (m_expertLink->text() != caption)
            m_expertLink->setText(caption);
    }

    QString filter;
    // When monitoring, the filter is named after the channel; otherwise the fixed names TX and RX
    // are used.
    switch (o.ContentFilter) {
    case 1:
        filter = monitoring ? QStringLiteral("[") + o.comm.CommChannelA + QStringLiteral("] only")
                            : QStringLiteral("[TX] only");
        break;
    case 2:
        filter = monitoring ? QStringLiteral("[") + o.comm.CommChannelB + QStringLiteral("] only")
                            : QStringLiteral("[RX] only");
        break;
    case 3:
        filter = QStringLiteral("comments only");
        break;
    default:
        break;
    }
    // One alias is enough for the note, which follows a filter text after a comma, as in "[TX]
    // only, Channel Alias".
    if (!o.comm.ChannelAliasA.isEmpty() || !o.comm.ChannelAliasB.isEmpty())
        filter += (filter.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("Channel Alias");
    m_filterLink->setText(filter);
    m_filterLink->setVisible(!filter.isEmpty());
    m_consoleLink->setVisible(run.commRunning() && run.runFlags().keyboardConsoleOn);
}

// ---- tabs ----------------------------------------------------------------------------------------

void CommWindowPane::loadTabs()
{
    // Removing and adding tabs changes the current one several times; unblocked, each change would
    // run setCommTabs on a half-filled bar. For the same reason, choosing tab 0 below does not
    // switch the page.
    const QSignalBlocker block(m_tabs);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (const char* caption : {" ASCII", "  HEX", "Decimal", "Binary"})
        m_tabs->addTab(QString::fromLatin1(caption));
    m_tabs->setCurrentIndex(0);
}

void CommWindowPane::refreshTabGeometry() { m_tabs->updateGeometry(); }

// The page follows through the signal of the tab bar, so nothing happens when the tab is current
// already.
void CommWindowPane::selectWindow(int index)
{
    if (m_tabs->currentIndex() != index)
        m_tabs->setCurrentIndex(index);
}

// Brings the host, the visible page and the sequence display in line with the current tab. Does
// nothing before the window is shown or while there are no program parts.
void CommWindowPane::setCommTabs()
{
    const ProgramParts* parts = m_host.run();
    if (!m_host.windowShown() || !parts)
        return;
    const RunFlags& run = parts->commView.runFlags();
    const UserOptions& o = parts->options.values;
    // An empty tab bar reports -1, which becomes 0.
    const int index = std::clamp(m_tabs->currentIndex(), 0, 3);
    m_host.setCurrentCommWindow(index);
    QWidget* cover = nullptr;
    if (o.textSetup.CommDisplayModeEnabled[static_cast<size_t>(index)]) {
        if (parts->logging.loggingState() == LOGGING_ON && parts->logging.logDisablesCommWindow())
            cover = m_loggingCover;
        // Checked after logging, so when both apply the snapshot cover is the one shown.
        if (run.snapshotArmed && !run.snapshotTriggered)
            cover = m_snapshotCover;
    } else {
        cover = m_modeDisabledCover;
        QString dropped;
        QString droppedCodes;
        // Takes the text waiting for a disabled window and drops it, so it neither piles up nor
        // appears later.
        parts->comm.views().takeScreenBuffer(index, dropped, droppedCodes);
    }
    m_stack->setCurrentWidget(cover ? cover : m_windows[static_cast<size_t>(index)]);
    if (index != o.textSetup.sequenceDisplayMode)
        m_host.setSequencesDisplayMode(index);
}

void CommWindowPane::selectNextCommTab()
{
    if (!m_host.windowShown() || !m_host.run())
        return;
    const auto& enabled = options().textSetup.CommDisplayModeEnabled;
    int index = m_host.currentCommWindow();
    // One round at most: with every representation switched off the tab stays.
    for (int tries = 0; tries < 4; ++tries) {
        // Goes 0, 1, 2, 3 and back to 0, so four steps end at the window it started from.
        index = index > 2 ? 0 : index + 1;
        if (enabled[static_cast<size_t>(index)])
            break;
    }
    // Setting the tab that is current already sends no signal, so the page is refreshed directly.
    if (m_tabs->currentIndex() == index)
        setCommTabs();
    else
        m_tabs->setCurrentIndex(index);
    m_tabs->setFocus();
}

// ---- keys, mouse and popup --------------------------------------------------------------------------

int CommWindowPane::windowIndexOf(const QObject* widget) const
{
    for (const QObject* o = widget; o; o = o->parent())
        for (CommTextBox* box : m_windows)
            if (o == box)
                return box->index();
    return -1;
}

// Returns 0 for a key dealt with or swallowed here, otherwise what the host's console handling
// makes of it. In shift, bit 1 is the Shift key and bit 2 is Ctrl.
int CommWindowPane::rtfWin_KeyDown(int index, int keyCode, int shift)
{
    updateCommPopupMenu(index);
    const bool ctrl = (shift & 2) != 0;
    const bool withShift = (shift & 1) != 0;
    const bool running = commRunning();
    if (index == m_host.currentCommWindow() && keyCode != 0) {
        if ((keyCode == 'X' && ctrl) || (keyCode == vk::Delete && withShift)) {
            commWindowCut();
            return 0;
        }
        if ((keyCode == 'C' || keyCode == vk::Insert) && ctrl) {
            commWindowCopy();
            return 0;
        }
        if ((keyCode == 'V' && ctrl) || (keyCode == vk::Insert && withShift)) {
            commWindowPaste();
            return 0;
        }
        if (keyCode == 'A' && ctrl) {
            commWindowSelectAll();
            return 0;
        }
        // Received text can't be deleted while communication runs. Shift+Delete never gets this
        // far, as it was taken as a cut above.
        if ((keyCode == vk::Delete || keyCode == vk::Back) && running)
            return 0;
        if (keyCode == vk::Tab && ctrl) {
            selectNextCommTab();
            return 0;
        }
        if (keyCode == 'W' && ctrl) {
            m_host.storeCommand(QStringLiteral("Clean"));
            return 0;
        }
        if (keyCode == 'F' && ctrl) {
            m_host.storeCommand(QStringLiteral("Find"));
            return 0;
        }
    }
    // No other Ctrl combination of the letters and the keys after them reaches the box;
    // the menus' Ctrl+N, O, P, S and T stay.
    if (ctrl && keyCode >= 65 && keyCode <= 111 && keyCode != 'N' && keyCode != 'O' && keyCode != 'P' &&
        keyCode != 'S' && keyCode != 'T')
        keyCode = 0;
    // A combination blocked above still reaches the host, but as key 0: Ctrl+B arrives as 0,
    // Ctrl+N as itself.
    return m_host.handleConsoleKeyDown(keyCode, shift);
}

// While communication runs no character is typed into the box. Otherwise printable characters,
// from 32 on, get the typing style first; control characters leave the style as it is.
int CommWindowPane::rtfWin_KeyPress(int index, int keyAscii)
{
    if (commRunning())
        return 0;
    if (keyAscii >= 32)
        setCommWindowTypingStyle(index);
    return keyAscii;
}

// Whatever changes the text needs stopped communication, and cut, delete and copy need a
// selection. Pasting into the keyboard console of a running communication is thus left to the
// keys.
void CommWindowPane::updateCommPopupMenu(int index)
{
    const int n = m_windows[static_cast<size_t>(index)]->selLength();
    const bool stopped = !commRunning();
    m_popupCut->setEnabled(n > 0 && stopped);
    m_popupDelete->setEnabled(n > 0 && stopped);
    m_popupCopy->setEnabled(n > 0);
    m_popupPaste->setEnabled(stopped);
    m_popupSelectAll->setEnabled(true);
}

void CommWindowPane::showPopup(int index, const QPoint& globalPosition)
{
    updateCommPopupMenu(index);
    m_popupOpen = true;
    // Returns only when the menu has closed, so the chosen action runs while m_popupOpen is still
    // set.
    m_popup->exec(globalPosition);
    m_popupOpen = false;
}

bool CommWindowPane::eventFilter(QObject* watched, QEvent* event)
{
    const int index = windowIndexOf(watched);
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    CommTextBox* box = m_windows[static_cast<size_t>(index)];
    switch (event->type()) {
    case QEvent::KeyRelease:
        // A search starts where the cursor was last put by key or mouse.
        m_host.setFindStartPosition(box->selStart());
        updateCommPopupMenu(index);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // No paste of the X11 selection: the window changes only through its own commands.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::MiddleButton)
            return true;
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::MiddleButton)
            return true;
        m_host.setFindStartPosition(box->selStart());
        updateCommPopupMenu(index);
        if (mouse->button() == Qt::RightButton) {
            // The release ends here, so the box does not handle the right button as well.
            showPopup(index, mouse->globalPosition().toPoint());
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- editing ---------------------------------------------------------------------------------------

void CommWindowPane::commWindowCut()
{
    // Checked here although commWindowDelete does so too; otherwise a refused cut would still
    // replace the clipboard.
    if (commRunning())
        return;
    commWindowCopy();
    commWindowDelete();
}

void CommWindowPane::commWindowDelete()
{
    CommTextBox* box = current();
    if (box->selLength() > 0 && !commRunning())
        box->textCursor().removeSelectedText();
}

void CommWindowPane::commWindowCopy()
{
    CommTextBox* box = current();
    if (box->selLength() == 0)
        return;
    // Cleared once, before both formats go in; doing it between them would lose the plain text.
    clearClipboard();
    setClipboardText(box->selectedPlainText(), CF_PLAINTEXT);
    setClipboardText(rtfFromText(box->selectedRuns()), CF_RICHTEXT);
    // What the clipboard now holds becomes the sequence clipboard, in the window's
    // representation.
    m_host.run()->lists.sequenceClipboard().takeCopiedText(getClipboardText(CF_PLAINTEXT), m_host.currentCommWindow());
}

// Inserts at the cursor, which ends up behind the last run. A colour of -1 becomes black, and a
// size of 0 leaves the font size of the document.
void CommWindowPane::insertRuns(QTextCursor& cursor, const RtfText& text)
{
    for (const RtfTextRun& run : text.runs) {
        QTextCharFormat f;
        f.setForeground(run.color >= 0 ? colorFromOption(run.color) : QColor(Qt::black));
        f.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(run.italic);
        f.setFontUnderline(run.underline);
        if (run.fontSize > 0)
            f.setFontPointSize(run.fontSize);
        cursor.insertText(run.text, f);
    }
}

// With communication stopped this edits the window; while it runs, the clipboard is sent as a
// sequence instead, and only with the keyboard console on.
void CommWindowPane::commWindowPaste()
{
    CommTextBox* box = current();
    const int representation = m_host.currentCommWindow();
    if (!commRunning()) {
        RtfText rich;
        const QString rtf = getClipboardText(CF_RICHTEXT);
        // Formatted text goes first. If it is absent, can't be read or holds no runs, the plain
        // text is used.
        if (!rtf.isEmpty() && rtfToText(rtf, rich) && !rich.runs.isEmpty()) {
            QTextCursor cursor = box->textCursor();
            // Removing the selection and inserting the runs form one edit, so the document reports
            // a single change.
            cursor.beginEditBlock();
            cursor.removeSelectedText();
            insertRuns(cursor, rich);
            cursor.endEditBlock();
            box->setTextCursor(cursor);
            return;
        }
        const QString plain = getClipboardText(CF_PLAINTEXT);
        if (plain.isEmpty())
            return;
        // insertPlainText uses the current format of the box, so the style has to be set before
        // it.
        setCommWindowTypingStyle(representation);
        box->insertPlainText(plain);
        return;
    }
    if (!m_host.run()->commView.runFlags().keyboardConsoleOn)
        return;
    ClSequence sequence;
    // The clipboard text is read in the notation of the shown window, so the same text means
    // different bytes in the ASCII and the HEX window.
    sequence.parseText(representation, getClipboardText(CF_PLAINTEXT), m_host.run()->tweaks.MaximumSequenceLen);
    m_host.run()->comm.queueSendSequence(-1, &sequence);
}

void CommWindowPane::commWindowSelectAll()
{
    CommTextBox* box = current();
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(0);
    // The selection is limited to kSelectAllLength, counted from the start of the text.
    cursor.setPosition(std::min(kSelectAllLength, box->textLength()), QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
}

void CommWindowPane::setCommWindowTypingStyle(int index)
{
    m_windows[static_cast<size_t>(index)]->setCurrentCharFormat(m_styleFormats[0]);
}

bool CommWindowPane::commWindowGetSelectedSequence(ClSequence& sequence)
{
    // Emptied first, so without a selection the result is false and no earlier content remains.
    // Text that yields nothing when parsed gives false as well.
    sequence.clear();
    CommTextBox* box = current();
    if (box->selLength() > 0)
        sequence.parseText(m_host.currentCommWindow(), box->selectedPlainText(), m_host.run()->tweaks.MaximumSequenceLen);
    return sequence.size() > 0;
}
