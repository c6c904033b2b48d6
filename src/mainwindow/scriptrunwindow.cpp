/*
 * Gives a running script its access to the main window: message and input boxes, a file dialog,
 * the focus, the script pane and the visible areas. ScriptRunWindow mostly forwards to the pane or
 * the host of the areas, while the two helper classes translate script requests into Qt dialogs
 * and their results back. The areas are set after construction, so calls that need them do nothing
 * until then.
 */
#include "mainwindow/scriptrunwindow.h"

#include "core/pathutil.h"
#include "mainwindow/panehost.h"
#include "mainwindow/scripteditorpane.h"

#include "model/productinfo.h"
#include "scripting/scriptdialogs.h"

#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString caption(const QString& title)
{
    return title.isEmpty() ? getApplicationTitle() : title;
}

// vbOK has no case of its own: it and values not listed give the Ok button.
QMessageBox::StandardButton standardButton(int result)
{
    switch (result) {
    case vbCancel: return QMessageBox::Cancel;
    case vbAbort: return QMessageBox::Abort;
    case vbRetry: return QMessageBox::Retry;
    case vbIgnore: return QMessageBox::Ignore;
    case vbYes: return QMessageBox::Yes;
    case vbNo: return QMessageBox::No;
    default: return QMessageBox::Ok;
    }
}

} // namespace

int WindowScriptDialogs::messageBox(const QString& prompt, int buttons, const QString& title)
{
    QMessageBox box(m_owner);
    box.setWindowTitle(caption(title));
    box.setText(prompt);
    // The mask keeps the icon bits of the VBScript value. For 36 it gives 32, the question icon;
    // the remaining 4 asks for Yes and No.
    switch (buttons & 0x70) {
    case 16: box.setIcon(QMessageBox::Critical); break;
    case 32: box.setIcon(QMessageBox::Question); break;
    case 48: box.setIcon(QMessageBox::Warning); break;
    case 64: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    const std::vector<int> results = msgBoxButtons(buttons);
    for (int result : results)
        box.addButton(standardButton(result));
    box.setDefaultButton(standardButton(msgBoxDefaultResult(buttons)));
    const int pressed = box.exec();
    // exec returns Qt's button value, so the same mapping is run over the offered results to find
    // the one the script expects.
    for (int result : results)
        if (standardButton(result) == pressed)
            return result;
    // Closed without a button (a termination signal): its Cancel, else its default.
    for (int result : results)
        if (result == vbCancel)
            return vbCancel;
    return msgBoxDefaultResult(buttons);
}

// After a cancel, answer is overwritten with a null string, so just the return value tells a
// cancel from an empty entry.
bool WindowScriptDialogs::inputBox(const QString& prompt, const QString& title, const QString& defaultText,
                                   QString& answer)
{
    bool ok = false;
    answer = QInputDialog::getText(m_owner, caption(title), prompt, QLineEdit::Normal, defaultText, &ok);
    return ok;
}

std::optional<ScriptFileChooser::Choice> WindowFileChooser::choose(const Request& request)
{
    FileDialogRequest dialog;
    dialog.kind = request.save ? FileDialogRequest::Kind::Save : FileDialogRequest::Kind::Open;
    dialog.title = request.title;
    dialog.filter = request.filter;
    dialog.initDir = request.directory.isEmpty() ? getDocumentsFolder() : request.directory;
    addTrailingBackslash(dialog.initDir);
    // The name is joined on without a separator, so the folder must have got its trailing one
    // before. Without a proposed name the field stays empty and does not show the bare folder.
    dialog.fileName = request.fileName.isEmpty() ? QString() : dialog.initDir + request.fileName;
    dialog.fileMustExist = !request.save;
    dialog.overwritePrompt = request.save;
    // The dialog hands the chosen path back in dialog.fileName, which is read only after it was
    // accepted.
    if (!m_dialog->show(m_owner, dialog))
        return std::nullopt;
    return splitChosenPath(dialog.fileName);
}

ScriptRunWindow::ScriptRunWindow(QWidget& window, ScriptEditorPane& pane, std::function<bool(bool)> verifyProject)
    : m_window(window), m_pane(pane), m_verifyProject(std::move(verifyProject)), m_ownDialogs(&window),
      m_ownChooser(&window)
{
}

// Keeps a pointer only, so the host must outlive its use here.
void ScriptRunWindow::setAreas(PaneHost& panes) { m_panes = &panes; }

void ScriptRunWindow::setDocAndScriptVisibility(bool visible)
{
    if (m_panes)
        m_panes->setDocAndScriptVisibility(visible);
}

void ScriptRunWindow::SetUserOutput(const QString& text, bool isRtf, bool append, bool fromFile)
{
    m_pane.SetUserOutput(text, isRtf, append, fromFile);
}

void ScriptRunWindow::updateAfterOptionsChanged()
{
    if (m_panes)
        m_panes->updateAfterOptionsChanged();
}

// Without a save question set, the run may go ahead. Otherwise the answer of the callback decides,
// and false holds the run back.
bool ScriptRunWindow::VerifyIfSaveActualProject(bool forAutoScript)
{
    return !m_verifyProject || m_verifyProject(forAutoScript);
}

bool ScriptRunWindow::syncFromExternalEditor() { return m_pane.syncFromExternalEditor(); }

// The pane shows the script and, with the external editor in use, goes to the line there too.
void ScriptRunWindow::SelectLineInScriptEditor(int lineNumber, bool marked)
{
    m_pane.SelectLineInScriptEditor(lineNumber, marked);
}

// A hidden window is left alone, so a script run without a visible window does not try to take the
// focus.
void ScriptRunWindow::focusMainWindow()
{
    if (!m_window.isVisible())
        return;
    m_window.raise();
    m_window.activateWindow();
}
