/*
 * Builds the script page, with its text editor, external editor panel and popup menus, and turns
 * keys, mouse and menu choices into edits or stored commands. Text leaves the editor with CR LF
 * line ends and enters it with LF, cut to kMaxLength. Edits report to ScriptFileCommands, whose
 * modifiedChanged callback drives the Save item and a signal. The script state and the external
 * editor option decide whether the text is locked, and setScriptEditorLock applies both. The
 * external editor is created on demand from the run's options, so detach must drop it before those
 * go.
 */
#include "mainwindow/scripteditorpane.h"

#include "comm/engineinterfaces.h"
#include "core/desktopservices.h"
#include "core/keycodes.h"
#include "core/sequencelists.h"
#include "core/shortcuts.h"
#include "mainwindow/filedrop.h"
#include "mainwindow/frmfindinscripteditor.h"
#include "mainwindow/frmscripteditorconfig.h"
#include "mainwindow/panehost.h"
#include "mainwindow/scriptfilecommands.h"
#include "mainwindow/scriptoutputpane.h"
#include "mainwindow/statuswidgets.h"
#include "mainwindow/windowpictures.h"
#include "model/productinfo.h"
#include "model/scriptingservices.h"
#include "scripting/externalscripteditor.h"
#include "settings/dialogs/dialogui.h"
#include "settings/programoptions.h"

#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

// 257 pixels; fitExternalEditorPanel needs the same width to work out how the texts wrap.
constexpr int kPanelWidth = 3855 / 15;
constexpr qreal kEditorPointSize = 9.75;

// Qt's selectedText() separates lines with U+2029, toPlainText() with a plain newline; both end up
// as CR LF. The input must not hold CR LF already, since its newline would get a second CR.
QString withCrLf(QString text)
{
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    return text;
}

QString withLf(QString text)
{
    // Pairs go first: "a\r\nb" becomes one line break, while replacing the single CR first would
    // make it two. A lone CR left over counts as a line break too.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

// What the external editor sees of the pane and the window.
class ScriptEditorPane::ExternalHost : public ExternalEditorHost {
public:
    explicit ExternalHost(ScriptEditorPane& pane) : m_pane(pane) {}

    QString scriptEditorText() const override { return m_pane.text(); }
    void loadScriptEditorText(const QString& text) override { m_pane.setText(text); }
    int calcLineNoFromSelection() const override { return m_pane.calcLineNoFromSelection(); }
    void EnableScriptSave() override { m_pane.files().EnableScriptSave(); }
    void setScriptEditorLock() override { m_pane.setScriptEditorLock(); }
    void showTempEditorFile(const QString& fileName) override { m_pane.showTempEditorFile(fileName); }
    void activateMainWindow() override
    {
        // The window is optional here; without an owner there is nothing to bring to the front.
        if (QWidget* window = m_pane.m_host.dialogOwner()) {
            window->raise();
            window->activateWindow();
        }
    }
    void setBusyPointer(bool busy) override { m_pane.m_host.setBusyPointer(busy); }
    MessageAnswer showMessageBox(const MessageBoxRequest& request) override
    {
        return m_pane.m_host.showMessageBox(request);
    }
    void showNotice(const QString& text) override
    {
        m_pane.m_host.showMessageBox({text, QString(), MessageIcon::Information, MessageButtons::Ok, false, 0});
    }

private:
    ScriptEditorPane& m_pane;
};

ScriptEditorPane::ScriptEditorPane(PaneHost& host, QStackedWidget* stack, QTabBar* tabs, EditorDesktop* desktop)
    : QObject(stack), m_host(host), m_tabs(tabs), m_desktop(desktop)
{
    setObjectName(QStringLiteral("scriptPane"));
    m_page = new QWidget(stack);
    m_page->setObjectName(QStringLiteral("scriptPage"));
    auto* row = new QHBoxLayout(m_page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);

    m_editor = new QPlainTextEdit(m_page);
    m_editor->setObjectName(QStringLiteral("rtfScript"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(kEditorPointSize);
    m_editor->setFont(font);
    m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editor->setContextMenuPolicy(Qt::CustomContextMenu);
    // Dropped files go to the main window.
    m_editor->setAcceptDrops(false);
    m_editor->viewport()->setAcceptDrops(false);
    // Both objects are watched because keys and focus arrive at the editor itself, mouse buttons
    // at its viewport. eventFilter tells them apart by the watched object.
    m_editor->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this);
    row->addWidget(m_editor, 1);

    m_externalPanel = new QWidget(m_page);
    m_externalPanel->setObjectName(QStringLiteral("picExtEditor"));
    m_externalPanel->setFixedWidth(kPanelWidth);
    auto* panel = new QVBoxLayout(m_externalPanel);
    panel->setContentsMargins(8, 8, 4, 4);
    auto* openLink = new PictureLink(toolbarPicture(QStringLiteral("link"), kToolbarSetNormal),
                                     QStringLiteral("Open In External Editor"), m_externalPanel);
    openLink->setObjectName(QStringLiteral("lblClickOpenExtEditor"));
    auto* configureLink = new PictureLink(toolbarPicture(QStringLiteral("options"), kToolbarSetNormal),
                                          QStringLiteral("Customize External Editor"), m_externalPanel);
    configureLink->setObjectName(QStringLiteral("labClickConfigExtEditor"));
    auto* doc = new QLabel(QStringLiteral("Before starting, saving or closing a script, Travinel automatically "
                                          "imports the modifications made in the external editor."),
                           m_externalPanel);
    doc->setObjectName(QStringLiteral("labExternalEditorDoc"));
    doc->setWordWrap(true);
    m_tempFileCaption = new QLabel(QStringLiteral("Temporary editor file used:"), m_externalPanel);
    m_tempFileCaption->setObjectName(QStringLiteral("labTempFileCaption"));
    m_tempFile = new QLabel(QStringLiteral("tmpfile.vbs"), m_externalPanel);
    m_tempFile->setObjectName(QStringLiteral("labTempEditorFile"));
    m_tempFile->setWordWrap(true);
    m_tempFile->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Caption and file name stay hidden until showTempEditorFile gets a name, so the placeholder
    // text is not seen.
    m_tempFileCaption->hide();
    m_tempFile->hide();
    panel->addWidget(openLink);
    panel->addWidget(configureLink);
    panel->addWidget(doc);
    panel->addSpacing(12);
    panel->addWidget(m_tempFileCaption);
    panel->addWidget(m_tempFile);
    panel->addStretch(1);
    m_externalPanel->hide();
    row->addWidget(m_externalPanel);
    fitExternalEditorPanel();
    // The links only store a command key, which the window runs in its next step, outside this
    // click handler.
    connect(openLink, &PictureLink::clicked, this,
            [this] { m_host.storeCommand(QStringLiteral("ScriptOpenExtEditor")); });
    connect(configureLink, &PictureLink::clicked, this,
            [this] { m_host.storeCommand(QStringLiteral("ScriptEditCfg")); });

    m_popup = new QMenu(m_editor);
    m_popup->setObjectName(QStringLiteral("mnuScriptPopup"));
    // Creates an action with its object name and handler; the result is kept only for items that
    // are enabled and disabled later.
    auto item = [this](QMenu* menu, const char* name, const char* caption, auto handler) {
        QAction* a = menu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    m_popupCut = item(m_popup, "mnuScriptPopCut", "Cut", [this] { popupAction(&ScriptEditorPane::scriptWindowCut); });
    m_popupCopy =
        item(m_popup, "mnuScriptPopCopy", "Copy", [this] { popupAction(&ScriptEditorPane::scriptWindowCopy); });
    m_popupPaste =
        item(m_popup, "mnuScriptPopPaste", "Paste", [this] { popupAction(&ScriptEditorPane::scriptWindowPaste); });
    m_popupDelete =
        item(m_popup, "mnuScriptPopDelete", "Delete", [this] { popupAction(&ScriptEditorPane::scriptWindowDelete); });
    m_popup->addSeparator();
    m_popupSelectAll = item(m_popup, "mnuScriptPopSelectAll", "Select &All",
                            [this] { popupAction(&ScriptEditorPane::scriptWindowSelectAll); });
    m_popup->addSeparator();
    // The key names in the captions are mere text and register no shortcut. Ctrl+F and Ctrl+H are
    // handled in rtfScript_KeyDown.
    item(m_popup, "mnuScriptPopFind", "Find...                  Ctrl+F", [this] { showScriptFindReplace(false); });
    item(m_popup, "mnuScriptPopReplace", "Replace...            Ctrl+H", [this] { showScriptFindReplace(true); });
    m_popup->addSeparator();
    // m_files is created further down; the handlers read it only when an item is triggered, by
    // which time it is set.
    item(m_popup, "mnuScriptPopNew", "New Script", [this] { m_files->execNewScript(); });
    item(m_popup, "mnuScriptPopOpen", "Open Script...", [this] { m_files->execOpenScriptDialog(QString()); });
    m_popupSave =
        item(m_popup, "mnuScriptPopSave", "Save Script           Ctrl+T", [this] { m_files->execSaveScript(); });
    item(m_popup, "mnuScriptPopSaveAs", "Save Script As...", [this] { m_files->execSaveScriptAs(); });
    m_popupSave->setEnabled(false);
    m_externalPopup = new QMenu(m_editor);
    m_externalPopup->setObjectName(QStringLiteral("mnuScriptPopExtEdit"));
    item(m_externalPopup, "mnuScriptPopExtEditOpen", "Open with external editor...",
         [this] { m_host.storeCommand(QStringLiteral("ScriptOpenExtEditor")); });
    connect(m_editor, &QPlainTextEdit::customContextMenuRequested, this,
            [this](const QPoint& at) { showPopup(m_editor->viewport()->mapToGlobal(at)); });

    stack->addWidget(m_page);
    m_output = std::make_unique<ScriptOutputPane>(stack, tabs);
    m_files = std::make_unique<ScriptFileCommands>(host, *this);
    // The callback touches m_popupSave, so the menu has to be built before it is installed.
    m_files->modifiedChanged = [this](bool modified) {
        m_popupSave->setEnabled(modified);
        emit scriptModifiedChanged(modified);
    };
    // Must exist before the first externalEditor() call, which passes it on by reference.
    m_externalHost = std::make_unique<ExternalHost>(*this);
    setTitle(QStringLiteral("Script"));
}

ScriptEditorPane::~ScriptEditorPane()
{
    // The find dialog belongs to the main window, but works on this editor.
    delete m_findDialog;
}

// Creates the editor on first use and needs a run at that moment. The callers in this class make
// sure of it, either through externalEditorInUse(), which is false without a run, or by testing
// run() themselves.
ExternalScriptEditor& ScriptEditorPane::externalEditor()
{
    if (!m_externalEditor)
        m_externalEditor =
            std::make_unique<ExternalScriptEditor>(m_host.run()->options.values, *m_externalHost, m_desktop);
    return *m_externalEditor;
}

void ScriptEditorPane::detach()
{
    // The copies of an external edit go with the run's options.
    m_externalEditor.reset();
}

void ScriptEditorPane::setCommonDialog(CommonDialog* dialog) { m_files->setCommonDialog(dialog); }

int ScriptEditorPane::scriptState() const
{
    // Without a run the script counts as idle, so the editor stays usable.
    return m_host.run() ? m_host.run()->scripting.scriptState() : SCRIPT_IDLE;
}

bool ScriptEditorPane::externalEditorInUse() const
{
    return m_host.run() && m_host.run()->options.values.scripting.externalEditorInUse;
}

void ScriptEditorPane::SetUserOutput(const QString& text, bool isRtf, bool append, bool fromFile)
{
    const ProgramParts* run = m_host.run();
    m_output->SetUserOutput(text, isRtf, append, fromFile, run ? run->options.values.textSetup.DispFontSize : 0);
}

// ---- the script text --------------------------------------------------------------------------------

QString ScriptEditorPane::text() const { return withCrLf(m_editor->toPlainText()); }

void ScriptEditorPane::setText(const QString& text)
{
    // Marks are dropped before the text they point into is replaced.
    m_markedLine = 0;
    m_editor->setExtraSelections({});
    // The line ends are converted before the cut, so each line break counts as one character
    // against the limit.
    m_editor->setPlainText(withLf(text).left(kMaxLength));
}

// ---- state and title -----------------------------------------------------------------------------------

void ScriptEditorPane::setTitle(const QString& title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged(title);
}

bool ScriptEditorPane::locked() const { return m_editor->isReadOnly(); }

// Brings title, panel, text colour and write access in line with the script state, the external
// editor option and the script name. It has to be called again after a change of any of these.
void ScriptEditorPane::setScriptEditorLock()
{
    const int state = scriptState();
    const bool external = externalEditorInUse();
    // One branch is a temporary, so the expression yields a copy, and the reference keeps that
    // copy alive to the end of the function.
    const QString& name = m_host.run() ? m_host.run()->options.values.paths.scriptName : QString();
    const QString namePart = name.isEmpty() ? QString() : QStringLiteral("for ") + name + QStringLiteral(".pts");
    // With the script "pump" and an idle state the title reads "Script Viewer for pump.pts - Use
    // link below to edit".
    if (external)
        setTitle(QStringLiteral("Script Viewer ") + namePart +
                 (state == SCRIPT_IDLE ? QStringLiteral(" - Use link below to edit") : QString()));
    else
        setTitle(QStringLiteral("Script Editor ") + namePart);
    // The panel is part of the Script page: it shows only with that tab and the area.
    m_externalPanel->setVisible(state != SCRIPT_RUNNING && external);
    // Every state other than idle locks the text, whereas the panel above is hidden only while the
    // script is running.
    const bool isLocked = state != SCRIPT_IDLE || external;
    // A read-only editor is still an enabled widget and would keep its normal text colour, so the
    // disabled colour is set by hand for the active and inactive window.
    QPalette p = m_editor->palette();
    const QPalette& system = QApplication::palette();
    p.setColor(QPalette::Active, QPalette::Text,
               isLocked ? system.color(QPalette::Disabled, QPalette::Text) : system.color(QPalette::Active, QPalette::Text));
    p.setColor(QPalette::Inactive, QPalette::Text,
               isLocked ? system.color(QPalette::Disabled, QPalette::Text)
                        : system.color(QPalette::Inactive, QPalette::Text));
    m_editor->setPalette(p);
    // Each call moves the caret to the start and so drops the selection.
    QTextCursor start = m_editor->textCursor();
    start.movePosition(QTextCursor::Start);
    m_editor->setTextCursor(start);
    // setReadOnly replaces the interaction flags itself, so the wider set that allows selecting by
    // keyboard has to come after it.
    m_editor->setReadOnly(isLocked);
    // A locked script can still be selected and copied.
    m_editor->setTextInteractionFlags(isLocked ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                                : Qt::TextEditorInteraction);
    if (m_findDialog)
        m_findDialog->updateReplaceState();
}

void ScriptEditorPane::takeFileDrops(FileDropFilter& drops) { drops.addTarget(m_editor, true); }

void ScriptEditorPane::setConsoleMode(bool consoleOn)
{
    // With the console on, the editor neither takes the focus nor reacts to input.
    m_editor->setFocusPolicy(consoleOn ? Qt::NoFocus : Qt::StrongFocus);
    m_editor->setEnabled(!consoleOn);
}

void ScriptEditorPane::showTempEditorFile(const QString& fileName)
{
    if (!fileName.isEmpty())
        m_tempFile->setText(fileName);
    m_tempFileCaption->setVisible(!fileName.isEmpty());
    m_tempFile->setVisible(!fileName.isEmpty());
    // Showing or hiding the two labels and a longer, wrapped file name all change the height
    // needed.
    fitExternalEditorPanel();
}

void ScriptEditorPane::fitExternalEditorPanel()
{
    // The panel's texts wrap in its fixed width; the area above gives way so that they
    // show whole (a layout's minimum alone leaves wrapped lines out).
    m_externalPanel->setMinimumHeight(m_externalPanel->layout()->totalHeightForWidth(kPanelWidth));
}

// ---- lines ------------------------------------------------------------------------------------------

void ScriptEditorPane::SelectLineInScriptEditor(int lineNumber, bool marked)
{
    // The script page comes to the front first, before the external editor and the selection
    // follow.
    m_host.projectHost().showScript();
    if (externalEditorInUse())
        externalEditor().gotoLineInExternalEditor(lineNumber);
    QTextCursor cursor = m_editor->textCursor();
    // Line numbers start at 1; 0 or less means no line and only removes the selection.
    if (lineNumber < 1) {
        cursor.clearSelection();
        m_editor->setTextCursor(cursor);
        return;
    }
    // Qt counts blocks from 0, hence the shift by one.
    const QTextBlock block = m_editor->document()->findBlockByNumber(lineNumber - 1);
    // A line beyond the last one selects nothing at the end of the text.
    const int start = block.isValid() ? block.position() : m_editor->document()->characterCount() - 1;
    const int end = block.isValid() ? start + block.length() - 1 : start;
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    QList<QTextEdit::ExtraSelection> marks;
    // An extra selection carries its own colours, so the marked line stands out even when the
    // editor lacks the focus.
    if (marked && block.isValid()) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = cursor;
        mark.format.setFontWeight(QFont::Bold);
        mark.format.setBackground(m_editor->palette().color(QPalette::Active, QPalette::Highlight));
        mark.format.setForeground(m_editor->palette().color(QPalette::Active, QPalette::HighlightedText));
        marks << mark;
    }
    m_markedLine = marks.isEmpty() ? 0 : lineNumber;
    m_editor->setExtraSelections(marks);
    // Without a mark the line does not stay selected: setPosition drops the anchor, and the caret
    // waits at the line's end for typing.
    if (!marked) {
        cursor.setPosition(end);
        m_editor->setTextCursor(cursor);
        m_editor->setFocus();
        return;
    }
    m_editor->setTextCursor(cursor);
    m_editor->ensureCursorVisible();
}

int ScriptEditorPane::calcLineNoFromSelection() const
{
    const QTextCursor cursor = m_editor->textCursor();
    return m_editor->document()->findBlock(cursor.selectionStart()).blockNumber() + 1;
}

// ---- editing ----------------------------------------------------------------------------------------

void ScriptEditorPane::updateScriptPopupMenu()
{
    // Copy needs only a selection and so also works on a text shown for the external editor; Cut
    // and Delete would change the text and are off then.
    const bool hasSelection = m_editor->textCursor().hasSelection();
    const bool external = externalEditorInUse();
    m_popupCut->setEnabled(hasSelection && !external);
    m_popupDelete->setEnabled(hasSelection && !external);
    m_popupCopy->setEnabled(hasSelection);
    m_popupSelectAll->setEnabled(true);
}

void ScriptEditorPane::scriptWindowSelectAll() { m_editor->selectAll(); }

void ScriptEditorPane::scriptWindowCopy()
{
    const QTextCursor cursor = m_editor->textCursor();
    if (cursor.hasSelection()) {
        // The selected text needs its U+2029 separators turned into CR LF before other programs
        // can read its lines.
        clearClipboard();
        setClipboardText(withCrLf(cursor.selectedText()), CF_PLAINTEXT);
    }
    // What the clipboard holds becomes the sequence clipboard, also when nothing was
    // selected here.
    if (const ProgramParts* run = m_host.run())
        run->lists.sequenceClipboard().takeCopiedText(getClipboardText(CF_PLAINTEXT), m_host.currentCommWindow());
}

void ScriptEditorPane::scriptWindowDelete()
{
    if (externalEditorInUse())
        return;
    // The menu state may be older than the selection, and the next test reads it from the Delete
    // item.
    updateScriptPopupMenu();
    if (!m_editor->textCursor().hasSelection() || !m_popupDelete->isEnabled())
        return;
    replaceSelection(QString());
    m_files->EnableScriptSave();
}

void ScriptEditorPane::scriptWindowCut()
{
    if (externalEditorInUse())
        return;
    // Copy has to come first, as Delete removes the selection it reads.
    scriptWindowCopy();
    scriptWindowDelete();
    m_files->EnableScriptSave();
}

void ScriptEditorPane::scriptWindowPaste()
{
    // The inserted text comes from the run's sequence clipboard and not straight from the system
    // one, so a run is required.
    if (externalEditorInUse() || !clipboardHasText(CF_PLAINTEXT) || !m_host.run())
        return;
    // A row copied from a sequence list pastes as the sequence's name.
    replaceSelection(m_host.run()->lists.sequenceClipboard().getClipboardSequenceName());
    m_files->EnableScriptSave();
}

void ScriptEditorPane::replaceSelection(const QString& text)
{
    QTextCursor cursor = m_editor->textCursor();
    // The space left plus what the selection frees. characterCount() includes a final separator,
    // hence the -1. With a limit of 100, 95 characters in the text and 10 of them selected, 15
    // fit; the rest of a longer text is cut off.
    const int room = kMaxLength - (m_editor->document()->characterCount() - 1) +
                     (cursor.selectionEnd() - cursor.selectionStart());
    cursor.insertText(withLf(text).left(std::max(0, room)));
    m_editor->setTextCursor(cursor);
}

void ScriptEditorPane::showScriptFindReplace(bool replace)
{
    if (!m_findDialog) {
        m_findDialog = new FrmFindInScriptEditor(*this, *m_editor, m_host.dialogOwner());
        // The dialog's owner is the main window, which may destroy it first; clearing the pointer
        // avoids a second delete and lets the next call create a new dialog.
        connect(m_findDialog, &QObject::destroyed, this, [this] { m_findDialog = nullptr; });
    }
    if (replace)
        m_findDialog->showReplaceRow();
    const QTextCursor cursor = m_editor->textCursor();
    // The current selection becomes the search text; without one the dialog's text is left alone.
    if (cursor.hasSelection())
        m_findDialog->setFindText(withCrLf(cursor.selectedText()));
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
}

// Returns 0 when the key was used up here, otherwise the key code, which lets the editor handle
// it. While a script is not idle, the keys pass through unused.
int ScriptEditorPane::rtfScript_KeyDown(int keyCode, int shift)
{
    updateScriptPopupMenu();
    if (keyCode == 0 || scriptState() != SCRIPT_IDLE)
        return keyCode;
    const bool ctrl = (shift & SHORTCUT_CTRL) != 0;
    const bool shifted = (shift & SHORTCUT_SHIFT) != 0;
    // Virtual key codes of letters are consecutive: 'X' is 23 after 'A', so it gives KeyA + 23.
    auto letter = [](char c) { return vk::KeyA + (c - 'A'); };
    // The editor itself carries out a plain Delete, so the change is reported here in advance.
    if (keyCode == vk::Delete)
        m_files->EnableScriptSave();
    if ((ctrl && keyCode == letter('X')) || (shifted && keyCode == vk::Delete)) {
        scriptWindowCut();
        return 0;
    }
    if ((ctrl && keyCode == letter('C')) || (ctrl && keyCode == vk::Insert)) {
        scriptWindowCopy();
        return 0;
    }
    if (ctrl && keyCode == letter('A')) {
        scriptWindowSelectAll();
        return 0;
    }
    if ((ctrl && keyCode == letter('V')) || (shifted && keyCode == vk::Insert)) {
        scriptWindowPaste();
        return 0;
    }
    if (ctrl && keyCode == letter('F')) {
        showScriptFindReplace(false);
        return 0;
    }
    if (ctrl && keyCode == letter('H')) {
        showScriptFindReplace(true);
        return 0;
    }
    return keyCode;
}

void ScriptEditorPane::rtfScript_KeyPress(int keyAscii)
{
    (void)keyAscii;
    // The character does not matter, only that something was typed; input methods therefore call
    // this with 0.
    if (scriptState() == SCRIPT_IDLE)
        m_files->EnableScriptSave();
}

// ---- popup ---------------------------------------------------------------------------------------------

void ScriptEditorPane::showPopup(const QPoint& globalPosition)
{
    updateScriptPopupMenu();
    // No menu while a script is active or the keyboard console is on.
    if (scriptState() != SCRIPT_IDLE || (m_host.run() && m_host.run()->commView.runFlags().keyboardConsoleOn))
        return;
    m_popupPaste->setEnabled(clipboardHasText(CF_PLAINTEXT));
    // exec returns only when the menu has closed, so the flag covers just the time in which its
    // items can be chosen. popupAction relies on that.
    m_popupOpen = true;
    (externalEditorInUse() ? m_externalPopup : m_popup)->exec(globalPosition);
    m_popupOpen = false;
}

void ScriptEditorPane::popupAction(void (ScriptEditorPane::*command)())
{
    // Runs the edit command only while a popup is open; an action triggered in any other way has
    // no effect.
    if (m_popupOpen)
        (this->*command)();
}

// ---- commands --------------------------------------------------------------------------------------------

void ScriptEditorPane::ScriptOpenExtEditor()
{
    if (!externalEditorInUse() || scriptState() == SCRIPT_RUNNING)
        return;
    m_files->EnableScriptSave();
    externalEditor().openScriptInExternalEditor();
}

bool ScriptEditorPane::syncFromExternalEditor()
{
    // The first test also keeps an external editor from being created just to find that it is not
    // in use.
    return externalEditorInUse() && externalEditor().syncFromExternalEditor();
}

void ScriptEditorPane::showScriptEditorConfig()
{
    m_host.execUserStop();
    const ProgramParts* run = m_host.run();
    // Checked after the stop request: if communication is still running, the settings stay closed.
    if (!run || run->commView.commRunning())
        return;
    QtDialogUi ui([this](int contextId) { m_host.showHelpTopic(contextId); });
    FrmScriptEditorConfig dialog(run->options, externalEditor(), m_host, ui, m_host.dialogOwner());
    // A handler set in runDialog takes the place of the modal loop. The dialog is a local object,
    // so it must be finished with when the handler returns.
    if (runDialog)
        runDialog(dialog);
    else
        dialog.exec();
}

// ---- events ----------------------------------------------------------------------------------------------

bool ScriptEditorPane::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (watched == m_editor) {
            // The window's own keys have had their turn (its filter comes first).
            auto* key = static_cast<QKeyEvent*>(event);
            const int pressed = virtualKeyFromQt(key->key(), key->modifiers());
            const int left = rtfScript_KeyDown(pressed, shiftMaskFromQt(key->modifiers()));
            // A key without a virtual code gives 0 on both sides; testing pressed as well keeps
            // such a key from being swallowed as handled.
            if (pressed != 0 && left == 0)
                return true;
            if (!key->text().isEmpty()) {
                // A full editor takes no more characters (deleting still works).
                const QChar typed = key->text().at(0);
                const bool adds = typed.isPrint() || typed == u'\r' || typed == u'\t';
                // Typing over a selection is allowed in a full editor because the selected text
                // makes room. Control characters other than Enter and Tab add nothing and pass
                // too.
                if (adds && !m_editor->isReadOnly() && !m_editor->textCursor().hasSelection() &&
                    m_editor->document()->characterCount() - 1 >= kMaxLength)
                    return true;
                rtfScript_KeyPress(key->text().at(0).unicode());
            }
        }
        break;
    case QEvent::KeyRelease:
        // Keys such as Shift with an arrow have changed the selection by the time they are
        // released.
        if (watched == m_editor)
            updateScriptPopupMenu();
        break;
    case QEvent::InputMethod:
        // Text of an input method comes without a key press.
        if (watched == m_editor && !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty())
            rtfScript_KeyPress(0);
        break;
    case QEvent::MouseButtonPress:
        if (watched == m_editor->viewport())
            updateScriptPopupMenu();
        break;
    case QEvent::MouseButtonDblClick:
        // ScriptOpenExtEditor() returns at once when no external editor is in use, and the event
        // goes on to the editor, so a double click still selects a word.
        if (watched == m_editor->viewport() && scriptState() == SCRIPT_IDLE)
            m_host.storeCommand(QStringLiteral("ScriptOpenExtEditor"));
        break;
    case QEvent::FocusIn:
        // Another program may have changed the clipboard while the focus was elsewhere.
        if (watched == m_editor)
            m_popupPaste->setEnabled(clipboardHasText(CF_PLAINTEXT));
        break;
    default:
        break;
    }
    // Whatever was not consumed above continues to the editor, which does its normal work after
    // these hooks.
    return QObject::eventFilter(watched, event);
}
