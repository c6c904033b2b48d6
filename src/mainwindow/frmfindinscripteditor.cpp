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
    if (downwards)
        return static_cast<int>(text.indexOf(searched, std::max(start, 1) - 1, cs)) + 1;
    const qsizetype limit = start < 1 || start > text.size() ? text.size() : start;
    if (limit < searched.size())
        return 0;
    return static_cast<int>(text.lastIndexOf(searched, limit - searched.size(), cs)) + 1;
}

FrmFindInScriptEditor::FrmFindInScriptEditor(ScriptEditorPane& pane, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_pane(pane)
{
    setObjectName(QStringLiteral("frmFindInScriptEditor"));
    setWindowTitle(QStringLiteral("Find In Script Editor"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto* grid = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("Find what"), this);
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    LblReplace = new QLabel(QStringLiteral("Replace with"), this);
    txtReplace = new QLineEdit(this);
    txtReplace->setObjectName(QStringLiteral("txtReplace"));
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(txtFind, 0, 1);
    grid->addWidget(LblReplace, 1, 0);
    grid->addWidget(txtReplace, 1, 1);
    LblReplace->hide();
    txtReplace->hide();

    auto* options = new QGroupBox(QStringLiteral("Options"), this);
    auto* ov = new QVBoxLayout(options);
    chkMatchCase = new QCheckBox(QStringLiteral("Match case"), options);
    chkMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
    ov->addWidget(chkMatchCase);
    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
    auto* dv = new QHBoxLayout(direction);
    optUp = new QRadioButton(QStringLiteral("Up"), direction);
    optDown = new QRadioButton(QStringLiteral("Down"), direction);
    optUp->setObjectName(QStringLiteral("optUp"));
    optDown->setObjectName(QStringLiteral("optDown"));
    optDown->setChecked(true);
    dv->addWidget(optUp);
    dv->addWidget(optDown);
    auto* frames = new QHBoxLayout;
    frames->addWidget(options);
    frames->addWidget(direction);

    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addLayout(frames);
    left->addStretch(1);

    auto* buttons = new QVBoxLayout;
    cmdFindNext = new QPushButton(QStringLiteral("Find next"), this);
    cmdReplace = new QPushButton(QStringLiteral("Replace"), this);
    cmdReplaceAll = new QPushButton(QStringLiteral("Replace all"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdFindNext->setObjectName(QStringLiteral("cmdFindNext"));
    cmdReplace->setObjectName(QStringLiteral("cmdReplace"));
    cmdReplaceAll->setObjectName(QStringLiteral("cmdReplaceAll"));
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdFindNext->setDefault(true);
    cmdReplaceAll->setEnabled(false);
    for (QPushButton* b : {cmdFindNext, cmdReplace, cmdReplaceAll, cmdCancel})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);

    connect(cmdFindNext, &QPushButton::clicked, this, &FrmFindInScriptEditor::findNextInScript);
    connect(cmdReplace, &QPushButton::clicked, this, &FrmFindInScriptEditor::replaceClick);
    connect(cmdReplaceAll, &QPushButton::clicked, this, &FrmFindInScriptEditor::replaceAllClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
    updateReplaceState();
}

void FrmFindInScriptEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    txtFind->setFocus();
}

void FrmFindInScriptEditor::setFindText(const QString& text) { txtFind->setText(text); }

void FrmFindInScriptEditor::showReplaceRow()
{
    LblReplace->show();
    txtReplace->show();
    cmdReplaceAll->setProperty("replaceRow", true);
    updateReplaceState();
}

void FrmFindInScriptEditor::updateReplaceState()
{
    // Replacing is refused while the editor is locked; the buttons say so.
    const bool editable = !m_pane.locked();
    cmdReplace->setEnabled(editable);
    cmdReplaceAll->setEnabled(editable && cmdReplaceAll->property("replaceRow").toBool());
}

Qt::CaseSensitivity FrmFindInScriptEditor::caseSensitivity() const
{
    return chkMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

void FrmFindInScriptEditor::findNextInScript()
{
    QPlainTextEdit* editor = m_pane.rtfScript;
    const QString text = editor->toPlainText();
    const QString searched = txtFind->text();
    if (text.isEmpty() || searched.isEmpty())
        return;
    const bool down = optDown->isChecked();
    QTextCursor cursor = editor->textCursor();
    int start = cursor.selectionStart();
    // The occurrence just found is not found again.
    if (start == m_lastFound)
        start += down ? 1 : -1;
    const int found =
        start < 0 || start > text.size() ? 0 : findInText(text, searched, caseSensitivity(), start + 1, down);
    m_lastFound = found - 1;
    if (found == 0) {
        cursor.movePosition(down ? QTextCursor::End : QTextCursor::Start);
        editor->setTextCursor(cursor);
        return;
    }
    cursor.setPosition(m_lastFound);
    cursor.setPosition(m_lastFound + static_cast<int>(searched.size()), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
}

bool FrmFindInScriptEditor::replaceClick()
{
    if (!txtReplace->isVisibleTo(this)) {
        showReplaceRow();
        return true;
    }
    if (m_pane.locked()) {
        desktopServices().beep();
        return false;
    }
    QPlainTextEdit* editor = m_pane.rtfScript;
    QTextCursor cursor = editor->textCursor();
    QString selected = cursor.selectedText();
    selected.replace(QChar::ParagraphSeparator, u'\n');
    if (cursor.hasSelection() && selected.compare(txtFind->text(), caseSensitivity()) == 0) {
        cursor.insertText(txtReplace->text());
        editor->setTextCursor(cursor);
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
    QPlainTextEdit* editor = m_pane.rtfScript;
    const QString searched = txtFind->text();
    QString text = editor->toPlainText();
    if (!searched.isEmpty() && !text.isEmpty()) {
        QString result;
        qsizetype from = 0;
        for (qsizetype at = text.indexOf(searched, 0, caseSensitivity()); at >= 0;
             at = text.indexOf(searched, from, caseSensitivity())) {
            result += QStringView(text).mid(from, at - from);
            result += txtReplace->text();
            from = at + searched.size();
        }
        result += QStringView(text).mid(from);
        if (result != text) {
            QTextCursor all(editor->document());
            all.select(QTextCursor::Document);
            all.insertText(result.left(ScriptEditorPane::kMaxLength));
        }
    }
    // Counted as a change also when nothing was replaced.
    m_pane.files().EnableScriptSave();
    m_lastFound = -1;
    return true;
}
