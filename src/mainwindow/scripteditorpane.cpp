#include "mainwindow/scripteditorpane.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextBlock>

ScriptEditorPane::ScriptEditorPane(QWidget* parent) : rtfScript(new QPlainTextEdit(parent))
{
    rtfScript->setObjectName(QStringLiteral("rtfScript"));
    rtfScript->setReadOnly(true);
    rtfScript->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    rtfScript->setLineWrapMode(QPlainTextEdit::NoWrap);
}

QWidget* ScriptEditorPane::widget() const { return rtfScript; }

void ScriptEditorPane::setText(const QString& text)
{
    m_text = text;
    rtfScript->setPlainText(text);
}

void ScriptEditorPane::setScriptEditorLock(bool scriptIdle)
{
    QPalette p = rtfScript->palette();
    p.setColor(QPalette::Base, scriptIdle ? QApplication::palette().color(QPalette::Base)
                                          : QApplication::palette().color(QPalette::Window));
    rtfScript->setPalette(p);
}

void ScriptEditorPane::setConsoleMode(bool consoleOn)
{
    rtfScript->setFocusPolicy(consoleOn ? Qt::NoFocus : Qt::StrongFocus);
    rtfScript->setEnabled(!consoleOn);
}

void ScriptEditorPane::SelectLineInScriptEditor(int lineNumber, bool marked)
{
    QTextCursor cursor = rtfScript->textCursor();
    const QTextBlock block = rtfScript->document()->findBlockByNumber(lineNumber - 1);
    if (lineNumber < 1 || !block.isValid()) {
        cursor.clearSelection();
        rtfScript->setTextCursor(cursor);
        rtfScript->setExtraSelections({});
        m_markedLine = 0;
        return;
    }
    cursor.setPosition(block.position());
    cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
    QList<QTextEdit::ExtraSelection> marks;
    if (marked) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = cursor;
        mark.format.setFontWeight(QFont::Bold);
        mark.format.setBackground(rtfScript->palette().color(QPalette::Highlight));
        mark.format.setForeground(rtfScript->palette().color(QPalette::HighlightedText));
        marks.append(mark);
        rtfScript->setTextCursor(cursor);
        m_markedLine = lineNumber;
    } else {
        cursor.clearSelection();
        rtfScript->setTextCursor(cursor);
        rtfScript->setFocus();
        m_markedLine = 0;
    }
    rtfScript->setExtraSelections(marks);
    rtfScript->ensureCursorVisible();
}
