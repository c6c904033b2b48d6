#include "mainwindow/scriptrunwindow.h"

#include "mainwindow/scripteditorpane.h"

#include "comm/productinfo.h"
#include "settings/projecthost.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

enum MsgBoxResult { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

QString caption(const QString& title)
{
    return title.isEmpty() ? getApplicationTitle() : title;
}

} // namespace

int WindowScriptDialogs::messageBox(const QString& prompt, int buttons, const QString& title)
{
    QMessageBox box(m_owner);
    box.setWindowTitle(caption(title));
    box.setText(prompt);
    switch (buttons & 0x70) {
    case 16: box.setIcon(QMessageBox::Critical); break;
    case 32: box.setIcon(QMessageBox::Question); break;
    case 48: box.setIcon(QMessageBox::Warning); break;
    case 64: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct Button {
        QMessageBox::StandardButton standard;
        int result;
    };
    static const std::vector<std::vector<Button>> sets{
        {{QMessageBox::Ok, vbOK}},
        {{QMessageBox::Ok, vbOK}, {QMessageBox::Cancel, vbCancel}},
        {{QMessageBox::Abort, vbAbort}, {QMessageBox::Retry, vbRetry}, {QMessageBox::Ignore, vbIgnore}},
        {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}, {QMessageBox::Cancel, vbCancel}},
        {{QMessageBox::Yes, vbYes}, {QMessageBox::No, vbNo}},
        {{QMessageBox::Retry, vbRetry}, {QMessageBox::Cancel, vbCancel}}};
    const int set = buttons & 0x0F;
    const std::vector<Button>& chosen = set < int(sets.size()) ? sets[size_t(set)] : sets[0];
    for (const Button& b : chosen)
        box.addButton(b.standard);
    const size_t defaultIndex = size_t((buttons >> 8) & 0x03);
    box.setDefaultButton(chosen[defaultIndex < chosen.size() ? defaultIndex : 0].standard);
    const QMessageBox::StandardButton pressed = static_cast<QMessageBox::StandardButton>(box.exec());
    for (const Button& b : chosen)
        if (b.standard == pressed)
            return b.result;
    // Closed without a button (a termination signal): the box's cancel, else its default.
    for (const Button& b : chosen)
        if (b.result == vbCancel)
            return vbCancel;
    return chosen[defaultIndex < chosen.size() ? defaultIndex : 0].result;
}

bool WindowScriptDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                   QString& answer)
{
    bool ok = false;
    answer = QInputDialog::getText(m_owner, caption(title), prompt, QLineEdit::Normal, defaultText, &ok);
    return ok;
}

ScriptRunWindow::ScriptRunWindow(QWidget& window, ProjectHost& project, ScriptEditorPane& pane,
                                 std::function<bool(bool)> verifyProject)
    : m_window(window), m_project(project), m_pane(pane), m_verifyProject(std::move(verifyProject)),
      m_ownDialogs(&window)
{
}

bool ScriptRunWindow::VerifyIfSaveActualProject(bool forAutoScript)
{
    return !m_verifyProject || m_verifyProject(forAutoScript);
}

void ScriptRunWindow::SelectLineInScriptEditor(int lineNumber, bool marked)
{
    m_project.showScript();
    m_pane.SelectLineInScriptEditor(lineNumber, marked);
}

void ScriptRunWindow::focusMainWindow()
{
    if (!m_window.isVisible())
        return;
    m_window.raise();
    m_window.activateWindow();
}
