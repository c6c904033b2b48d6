#pragma once
// Find and replace in the script editor: a non-modal dialog owned by the main window
// that works directly on the editor's text, caret and selection. Find next searches up
// or down from the caret, with or without regard to case; Replace replaces a selection
// that is the search text and finds the next one; Replace all replaces every
// occurrence in one pass. Nothing is replaced while the editor is locked (a script
// runs, or the external editor holds the script).
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class ScriptEditorPane;

// The 1-based position of searched in text, 0 when there is none (or either is
// empty). Downwards: the first occurrence starting at or after start (below 1 counts
// as 1). Upwards: the last occurrence that lies wholly within the first start
// characters (start beyond the text, or below 1, means the whole text).
int findInText(const QString& text, const QString& searched, Qt::CaseSensitivity cs, int start, bool downwards);

class FrmFindInScriptEditor : public QDialog {
    Q_OBJECT
public:
    // editor: the pane's script editor, which the dialog searches and changes.
    FrmFindInScriptEditor(ScriptEditorPane& pane, QPlainTextEdit& editor, QWidget* owner);

    void setFindText(const QString& text);
    // Shows the replace row and enables Replace all.
    void showReplaceRow();
    // The replace buttons follow the editor's lock.
    void updateReplaceState();

    void findNextInScript();
    // False when refused (editor locked).
    bool replaceClick();
    bool replaceAllClick();
    // 0-based; -1 when nothing was found.
    int lastFoundPosition() const { return m_lastFound; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    Qt::CaseSensitivity caseSensitivity() const;

    ScriptEditorPane& m_pane;
    QPlainTextEdit& m_editor;
    int m_lastFound = -1;

    // ---- controls (object names in the comments) ----------------------------------------------
    QLineEdit* m_findText = nullptr;        // txtFind
    QLabel* m_replaceLabel = nullptr;       // LblReplace
    QLineEdit* m_replaceText = nullptr;     // txtReplace
    QCheckBox* m_matchCase = nullptr;       // chkMatchCase
    QRadioButton* m_down = nullptr;         // optDown (optUp beside it)
    QPushButton* m_replaceButton = nullptr; // cmdReplace
    QPushButton* m_replaceAll = nullptr;    // cmdReplaceAll
};
