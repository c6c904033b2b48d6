/*
 * Feeds one read-only text box with script output and keeps its tab in step with it. An empty text
 * goes to clear(), which empties the box and drops the tab; other text is inserted at the end, cut
 * at the front to kMaxCharacters, and its tab selected. The page stays in the stack from
 * construction on while the tab comes and goes, so both rely on index kTabIndex.
 */
#include "mainwindow/useroutputpane.h"

#include "core/ansi.h"
#include "output/gui/richtextdocument.h"

#include <QFile>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextCursor>
#include <QTextEdit>

UserOutputPane::UserOutputPane(QTabBar& tabs, QStackedWidget& stack) : m_tabs(tabs), m_stack(stack)
{
    m_box = new QTextEdit(&stack);
    m_box->setObjectName(QStringLiteral("rtfUserOutput"));
    m_box->setReadOnly(true);
    m_stack.insertWidget(kTabIndex, m_box);
}

bool UserOutputPane::tabShown() const { return m_tabs.count() > kTabIndex; }

void UserOutputPane::clear()
{
    m_box->clear();
    if (tabShown())
        m_tabs.removeTab(kTabIndex);
}

void UserOutputPane::SetUserOutput(const QString& text, bool isRtf, bool append, bool fromFile)
{
    if (text.isEmpty()) {
        clear();
        return;
    }
    QString content = text;
    if (fromFile) {
        // The script is told nothing of a file it cannot read: the box stays empty.
        QFile file(text);
        content = file.open(QIODevice::ReadOnly) ? ansi::toUnicode(file.readAll()) : QString();
    }
    if (!append)
        m_box->clear();
    QTextCursor cursor(m_box->document());
    // A new cursor stands at position 0, so without this move appended text would land before the
    // old.
    cursor.movePosition(QTextCursor::End);
    if (isRtf && isRtfText(content))
        insertRtfText(cursor, content, QTextCharFormat());
    else
        cursor.insertText(QString(content).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // The count includes the document's closing paragraph separator: a count of 1000005 gives an
    // excess of 5, and the first five characters go.
    const int excess = m_box->document()->characterCount() - kMaxCharacters;
    if (excess > 0) {
        QTextCursor front(m_box->document());
        front.setPosition(excess, QTextCursor::KeepAnchor);
        front.removeSelectedText();
    }
    // Behind the Documentation and Script tabs.
    if (m_tabs.count() == kTabIndex)
        m_tabs.addTab(QStringLiteral("Output"));
    if (tabShown())
        m_tabs.setCurrentIndex(kTabIndex);
    m_box->moveCursor(QTextCursor::End);
}
