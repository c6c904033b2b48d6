#pragma once
// The script editor pane: the loaded script's text in the documentation and script
// area. It holds the text that the script files load and save; it is grey while a
// script runs and takes no keys while the keyboard console is on.
#include <QString>

class QPlainTextEdit;
class QWidget;

class ScriptEditorPane {
public:
    // The editor goes into parent.
    explicit ScriptEditorPane(QWidget* parent);
    ScriptEditorPane(const ScriptEditorPane&) = delete;
    ScriptEditorPane& operator=(const ScriptEditorPane&) = delete;

    QWidget* widget() const;
    // The script's plain text; set replaces text and formatting.
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // Grey while a script is not idle.
    void setScriptEditorLock(bool scriptIdle);
    // No focus and no keys while the keyboard console is on.
    void setConsoleMode(bool consoleOn);
    // Selects line lineNumber (from 1) whole, shown bold while marked (the line a
    // script is paused at or failed in); unmarked, the caret goes to the end of that
    // line and the editor takes the focus. Below 1: the selection is only cleared. The
    // mark leaves the text and its modified state alone.
    void SelectLineInScriptEditor(int lineNumber, bool marked);
    // The line marked now (0: none).
    int markedLine() const { return m_markedLine; }

private:
    QPlainTextEdit* rtfScript;
    QString m_text;
    int m_markedLine = 0;
};
