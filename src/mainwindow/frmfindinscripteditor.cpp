/*
 * Searches and changes the script editor's text from a small non-modal dialog. findNextInScript
 * takes the caret as its starting point, lets findInText do the search and selects the match;
 * replaceClick depends on that selection, replacing it if it equals the search text and then
 * searching on. m_lastFound links the calls, so that a repeated search leaves the match it already
 * showed. Both replace commands check the pane's lock themselves and report the change to the
 * pane's script files.
 */
#include "mainwindow/frmfindinscripteditor.h"

#include "core/desktopservices.h"
#include "mainwindow/scriptfilecommands.h"
#include "mainwindow/scripteditorpane.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextCursor>
#include <QVBoxLayout>

int findInText(const QString& text, const QString& searched, Qt::CaseSensitivity cs, int start, bool downwards)
{
    if (text.isEmpty() || searched.isEmpty())
        return 0;
    // The shift between 1-based and 0-based positions turns a failed search (-1) into 0. In
    // "abcabc", "abc" from start 2 is searched from index 1, found at index 3 and returned as 4.
    if (downwards)
        return static_cast<int>(text.indexOf(searched, std::max(start, 1) - 1, cs)) + 1;
    // The match has to end within the limit, so its first character lies at limit minus length at
    // the latest. In "abcabc", start 5 searches back from index 2 and returns 1; start 6 searches
    // back from index 3 and returns 4.
    const qsizetype limit = start < 1 || start > text.size() ? text.size() : start;
    // Without this test the index below would be negative, which lastIndexOf counts from the end
    // of the text.
    if (limit < searched.size())
        return 0;
    return static_cast<int>(text.lastIndexOf(searched, limit - searched.size(), cs)) + 1;
}

FrmFindInScriptEditor::FrmFindInScriptEditor(ScriptEditorPane& pane, QPlainTextEdit& editor, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_pane(pane), m_editor(editor)
{
    setObjectName(QStringLiteral("frmFindInScriptEditor"));
    setWindowTitle(QStringLiteral("Find In Script Editor"));
    // Closing deletes the dialog, so a pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto* grid = new QGridLayout;
    auto* findLabel = new QLabel(QStringLiteral("Find what"), this);
    findLabel->setObjectName(QStringLiteral("Label1"));
    m_findText = new QLineEdit(this);
    m_findText->setObjectName(QStringLiteral("txtFind"));
    m_replaceLabel = new QLabel(QStringLiteral("Replace with"), this);
    m_replaceLabel->setObjectName(QStringLiteral("LblReplace"));
    m_replaceText = new QLineEdit(this);
    m_replaceText->setObjectName(QStringLiteral("txtReplace"));
    grid->addWidget(findLabel, 0, 0);
    grid->addWidget(m_findText, 0, 1);
    grid->addWidget(m_replaceLabel, 1, 0);
    grid->addWidget(m_replaceText, 1, 1);
    m_replaceLabel->hide();
    m_replaceText->hide();

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* ov = new QVBoxLayout(options);
    m_matchCase = new QCheckBox(QStringLiteral("Match case"), options);
    m_matchCase->setObjectName(QStringLiteral("chkMatchCase"));
    ov->addWidget(m_matchCase);
    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
    auto* dv = new QHBoxLayout(direction);
    auto* up = new QRadioButton(QStringLiteral("Up"), direction);
    m_down = new QRadioButton(QStringLiteral("Down"), direction);
    up->setObjectName(QStringLiteral("optUp"));
    m_down->setObjectName(QStringLiteral("optDown"));
    m_down->setChecked(true);
    dv->addWidget(up);
    dv->addWidget(m_down);
    auto* frames = new QHBoxLayout;
    frames->addWidget(options);
    frames->addWidget(direction);

    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addLayout(frames);
    left->addStretch(1);

    auto* buttons = new QVBoxLayout;
    auto* findNext = new QPushButton(QStringLiteral("Find next"), this);
    m_replaceButton = new QPushButton(QStringLiteral("Replace"), this);
    m_replaceAll = new QPushButton(QStringLiteral("Replace all"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    findNext->setObjectName(QStringLiteral("cmdFindNext"));
    m_replaceButton->setObjectName(QStringLiteral("cmdReplace"));
    m_replaceAll->setObjectName(QStringLiteral("cmdReplaceAll"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    findNext->setDefault(true);
    m_replaceAll->setEnabled(false);
    for (QPushButton* b : {findNext, m_replaceButton, m_replaceAll, cancel})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(findNext, &QPushButton::clicked, this, &FrmFindInScriptEditor::findNextInScript);
    connect(m_replaceButton, &QPushButton::clicked, this, &FrmFindInScriptEditor::replaceClick);
    connect(m_replaceAll, &QPushButton::clicked, this, &FrmFindInScriptEditor::replaceAllClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
    // The lock may already be set when the dialog opens, so the buttons take their state from it
    // at once.
    updateReplaceState();
}

void FrmFindInScriptEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_findText->setFocus();
}

void FrmFindInScriptEditor::setFindText(const QString& text) { m_findText->setText(text); }

void FrmFindInScriptEditor::showReplaceRow()
{
    m_replaceLabel->show();
    m_replaceText->show();
    // The button itself remembers that the row was opened. Its enabled state cannot serve for
    // this, since the editor's lock switches it off and on again.
    m_replaceAll->setProperty("replaceRow", true);
    updateReplaceState();
}

void FrmFindInScriptEditor::updateReplaceState()
{
    // Replacing is refused while the editor is locked; the buttons say so.
    const bool editable = !m_pane.locked();
    m_replaceButton->setEnabled(editable);
    m_replaceAll->setEnabled(editable && m_replaceAll->property("replaceRow").toBool());
}

Qt::CaseSensitivity FrmFindInScriptEditor::caseSensitivity() const
{
    return m_matchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

void FrmFindInScriptEditor::findNextInScript()
{
    const QString text = m_editor.toPlainText();
    const QString searched = m_findText->text();
    if (text.isEmpty() || searched.isEmpty())
        return;
    const bool down = m_down->isChecked();
    QTextCursor cursor = m_editor.textCursor();
    // After a match at 3, the search down goes on at index 4; the search up gets 2, which
    // findInText takes as the first three characters, just the text before the match.
    int start = cursor.selectionStart();
    // The occurrence just found is not found again.
    if (start == m_lastFound)
        start += down ? 1 : -1;
    // Searching up after a match at 0 makes start -1. Passed on, it would become 0, which
    // findInText reads as the whole text, and the search would wrap round to the end.
    const int found =
        start < 0 || start > text.size() ? 0 : findInText(text, searched, caseSensitivity(), start + 1, down);
    m_lastFound = found - 1;
    // After a failed search the caret waits at the end it was heading for, so a search in the
    // other direction covers the whole text.
    if (found == 0) {
        cursor.movePosition(down ? QTextCursor::End : QTextCursor::Start);
        m_editor.setTextCursor(cursor);
        return;
    }
    // The anchor is set first and the caret behind the match, so selectionStart gives the match
    // position again at the next call.
    cursor.setPosition(m_lastFound);
    cursor.setPosition(m_lastFound + static_cast<int>(searched.size()), QTextCursor::KeepAnchor);
    m_editor.setTextCursor(cursor);
    m_editor.ensureCursorVisible();
}

bool FrmFindInScriptEditor::replaceClick()
{
    // The first click just opens the replace row, even while the editor is locked. isVisibleTo
    // asks about the row itself, whether or not the dialog is on screen.
    if (!m_replaceText->isVisibleTo(this)) {
        showReplaceRow();
        return true;
    }
    if (m_pane.locked()) {
        desktopServices().beep();
        return false;
    }
    QTextCursor cursor = m_editor.textCursor();
    QString selected = cursor.selectedText();
    // selectedText gives line breaks as paragraph separators; they become newlines before the
    // comparison.
    selected.replace(QChar::ParagraphSeparator, u'\n');
    if (cursor.hasSelection() && selected.compare(m_findText->text(), caseSensitivity()) == 0) {
        cursor.insertText(m_replaceText->text());
        m_editor.setTextCursor(cursor);
        findNextInScript();
        m_pane.files().EnableScriptSave();
        return true;
    }
    // A first click finds, a second one replaces.
    findNextInScript();
    return true;
}

bool FrmFindInScriptEditor::replaceAllClick()
{
    if (m_pane.locked()) {
        desktopServices().beep();
        return false;
    }
    const QString searched = m_findText->text();
    QString text = m_editor.toPlainText();
    if (!searched.isEmpty() && !text.isEmpty()) {
        QString result;
        qsizetype from = 0;
        // The search runs over the unchanged text while the result grows beside it, so inserted
        // text is not searched again: replacing "a" by "aa" in "aba" gives "aabaa" and ends.
        for (qsizetype at = text.indexOf(searched, 0, caseSensitivity()); at >= 0;
             at = text.indexOf(searched, from, caseSensitivity())) {
            result += QStringView(text).mid(from, at - from);
            result += m_replaceText->text();
            from = at + searched.size();
        }
        result += QStringView(text).mid(from);
        if (result != text) {
            // Inserting over a selection of the whole document makes the replacement one undo
            // step. The result is cut at the pane's maximum length.
            QTextCursor all(m_editor.document());
            all.select(QTextCursor::Document);
            all.insertText(result.left(ScriptEditorPane::kMaxLength));
        }
    }
    // Counted as a change also when nothing was replaced.
    m_pane.files().EnableScriptSave();
    // Positions in the old text mean nothing after the replacement.
    m_lastFound = -1;
    return true;
}
