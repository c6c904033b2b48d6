#include "mainwindow/scripteditorpane.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QPlainTextEdit>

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
