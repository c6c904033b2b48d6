/*
 * Shows what scripts write as output in a read-only text box behind a third tab, which comes with
 * the first text and goes with an empty one. SetUserOutput picks a target document: the box's own
 * when replacing, the hidden buffer when appending. The text, given directly or read from a file,
 * goes into the target as RTF or else as plain text, and is cut to a limit. An append then makes
 * room at the head of the box and copies the buffer to its end. Appending relies on the buffer
 * being empty between calls.
 */
#include "mainwindow/scriptoutputpane.h"

#include "core/ansi.h"
#include "core/rtftext.h"

#include <QApplication>
#include <QFile>
#include <QFontDatabase>
#include <QPalette>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>

const QString ScriptOutputPane::kTitle = QStringLiteral("Script User Output");
const QString ScriptOutputPane::kTooltip = QStringLiteral("Script-generated output via TN.SetUserOutput method");

namespace {

// Red is in the low byte, then green, then blue: 0x0000FF gives QColor(255, 0, 0). A negative
// value stands for no colour of its own.
QColor colorOfRun(int color)
{
    return color < 0 ? QApplication::palette().color(QPalette::WindowText)
                     : QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Formatted output: the runs of the RTF text in their formats. False when the text is
// no RTF.
bool insertRtf(QTextDocument& target, const QString& rtf)
{
    RtfText text;
    // Parsing comes before the target is touched, so on false the caller can still insert the same
    // text as plain.
    if (!rtfToText(rtf, text))
        return false;
    QTextCursor cursor(&target);
    cursor.movePosition(QTextCursor::End);
    for (const RtfTextRun& run : text.runs) {
        QTextCharFormat f;
        f.setForeground(colorOfRun(run.color));
        f.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(run.italic);
        f.setFontUnderline(run.underline);
        // The run's own size wins over the text's; with neither, the size stays unset.
        if (run.fontSize > 0)
            f.setFontPointSize(run.fontSize);
        else if (text.fontSize > 0)
            f.setFontPointSize(text.fontSize);
        cursor.insertText(run.text, f);
    }
    return true;
}

// Plain output: all of it in the general font at the communication windows' size, in
// the window-text colour.
void insertPlain(QTextDocument& target, const QString& text, int fontSize)
{
    QTextCharFormat f;
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    if (fontSize > 0)
        font.setPointSize(fontSize);
    f.setFont(font);
    f.setForeground(QApplication::palette().color(QPalette::WindowText));
    QTextCursor cursor(&target);
    cursor.movePosition(QTextCursor::End);
    QString lines = text;
    // The pairs must go first: replacing single carriage returns first would turn "\r\n" into two
    // line breaks.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    cursor.insertText(lines, f);
}

// characterCount includes the final paragraph separator, so an empty document reports 1 and has
// length 0.
int lengthOf(const QTextDocument& document) { return document.characterCount() - 1; }

// As a text box of that size does, the document keeps only its first max characters.
void limitLength(QTextDocument& document, int max)
{
    if (lengthOf(document) <= max)
        return;
    QTextCursor tail(&document);
    tail.setPosition(max);
    tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    tail.removeSelectedText();
}

} // namespace

ScriptOutputPane::ScriptOutputPane(QStackedWidget* stack, QTabBar* tabs) : m_tabs(tabs)
{
    m_box = new QTextEdit(stack);
    m_box->setObjectName(QStringLiteral("rtfScrOutput"));
    m_box->setReadOnly(true);
    // Must follow setReadOnly, which sets the interaction flags itself.
    m_box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_box->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_box->setToolTip(kTooltip);
    // Dropped files go to the main window.
    m_box->setAcceptDrops(false);
    m_box->viewport()->setAcceptDrops(false);
    // Owned by the box, as the box is by the stack; the pane deletes neither.
    m_hiddenBuffer = new QTextDocument(m_box);
    m_hiddenBuffer->setObjectName(QStringLiteral("rtfScrOutHiddenBuffer"));
    // addWidget appends, so index 2 needs a stack that already holds two pages.
    stack->addWidget(m_box);
}

QString ScriptOutputPane::text() const { return m_box->toPlainText(); }

void ScriptOutputPane::clearOutput()
{
    m_box->clear();
    m_hiddenBuffer->clear();
}

void ScriptOutputPane::SetUserOutput(const QString& text, bool isRtf, bool append, bool fromFile, int fontSize)
{
    if (text.isEmpty()) {
        // Fewer than three tabs means no output is shown, so there is nothing to take away.
        if (m_tabs->count() < 3)
            return;
        m_tabs->removeTab(2);
        m_tabs->setTabText(0, QStringLiteral("Documentation"));
        m_tabs->setCurrentIndex(0);
        clearOutput();
        return;
    }
    if (m_tabs->count() < 3) {
        m_tabs->setTabText(0, QStringLiteral("Doc."));
        m_tabs->addTab(QStringLiteral("Output"));
    }
    if (m_tabs->currentIndex() != 2)
        m_tabs->setCurrentIndex(2);
    QTextDocument& target = append ? *m_hiddenBuffer : *m_box->document();
    if (!append)
        m_box->clear();
    // A file that cannot be read leaves the output as it is now (emptied when not
    // appending); nothing is reported.
    if (fromFile) {
        QFile file(text);
        if (file.open(QIODevice::ReadOnly)) {
            const QString content = ansi::toUnicode(file.readAll());
            if (!isRtf || !insertRtf(target, content))
                insertPlain(target, content, fontSize);
        }
    } else if (!isRtf || !insertRtf(target, text)) {
        insertPlain(target, text, fontSize);
    }
    limitLength(target, append ? kBufferMaxLength : kMaxLength);
    if (!append) {
        m_box->moveCursor(QTextCursor::Start);
        return;
    }
    // The oldest output goes first, with some headroom removed at once.
    const int excess = lengthOf(*m_box->document()) + lengthOf(*m_hiddenBuffer) + 100 - kMaxLength;
    if (excess > 0) {
        QTextCursor head(m_box->document());
        // With 515000 characters in the box and 6000 in the buffer, excess is 1100, so 11100 go
        // and the box ends at 509900. A long append can ask for more than the box holds; the
        // minimum then empties it, as Qt refuses a position past the end.
        head.setPosition(std::min(excess + kHeadroom, lengthOf(*m_box->document())), QTextCursor::KeepAnchor);
        head.removeSelectedText();
    }
    QTextCursor end(m_box->document());
    end.movePosition(QTextCursor::End);
    end.insertFragment(QTextDocumentFragment(m_hiddenBuffer));
    m_hiddenBuffer->clear();
    m_box->moveCursor(QTextCursor::End);
}
