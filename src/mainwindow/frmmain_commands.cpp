// Commands of the main window: the dispatcher of command keys, the key handler with
// the keyboard console, and the commands that menus, toolbar and keys share.
#include "mainwindow/frmmain.h"
#include "mainwindow/projectcommands.h"

#include "comm/engineinterfaces.h"
#include "model/loggingservices.h"
#include "mainwindow/documentationpane.h"
#include "model/productinfo.h"
#include "model/scriptingservices.h"
#include "core/ansi.h"
#include "core/keycodes.h"
#include "core/sequencelists.h"
#include "core/shortcuts.h"
#include "mainwindow/commwindowpane.h"
#include "mainwindow/frmmain_hosts.h"
#include "mainwindow/scripteditorpane.h"
#include "mainwindow/sequencelistpanes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTabBar>

namespace {
constexpr int kHelpContextSnapshot = 8;
} // namespace

// ---- dispatch ---------------------------------------------------------------------------------------

void frmMain::toolbarClick(const QString& key)
{
    // Runs the command at once instead of leaving it for the main loop's next step. There is one
    // slot for commands, so a key still waiting there is overwritten by the click.
    storeCommand(key);
    executeToolbarCommand();
}

// Takes at most one waiting command per call. The slot is emptied before the key is compared, so a
// key that matches no branch is dropped without a message.
void frmMain::executeToolbarCommand()
{
    // Polled before the test for a waiting key, so a request to end the program is noticed even in
    // steps that have no command to run.
    pollSystemCloseRequest();
    if (m_pendingCommand.isEmpty() || !m_run)
        return;
    // Cleared before anything runs: a command that pumps messages may store the next
    // key, which then waits for the next step.
    const QString key = m_pendingCommand;
    m_pendingCommand.clear();
    auto is = [&key](const char* k) { return key == QLatin1String(k); };

    // Non-null here because m_run was tested above; the file branches use it without a further
    // check.
    ProjectCommands* files = projectCommands();
    if (is("New")) {
        files->execProjectNew();
    } else if (is("Open")) {
        files->execOpenProjectDialog(QString(), false);
    } else if (is("Save")) {
        files->execSaveProject();
    } else if (is("ProjectSettings")) {
        showProjectSettings(1);
    } else if (is("Options")) {
        showOptions(1);
    } else if (is("Find")) {
        findCommand();
    } else if (is("Start")) {
        m_run->comm.startCommunication(true);
    } else if (is("Stop")) {
        execUserStop();
    } else if (is("Clean")) {
        m_commPane->ClearCommWindows();
    } else if (is("Print")) {
        // The dialogs answer false when they don't offer the function, and the user then gets the
        // short notice instead. The logging, settings and options commands follow the same
        // pattern.
        if (!m_dialogs->printCommWindow())
            notAvailable(QStringLiteral("Printing"));
    } else if (is("LogStart")) {
        startLogging();
    } else if (is("LogStop")) {
        stopLogging(false);
    } else if (is("SnapStart")) {
        startSnapshotMode();
    } else if (is("SnapStop")) {
        stopSnapshotMode();
    } else if (is("ConsoleOn")) {
        keyboardConsoleOn();
    } else if (is("ConsoleOff")) {
        keyboardConsoleOff();
    } else if (is("ScriptRun")) {
        scriptRunCommand();
    } else if (is("ScriptStop")) {
        // Same action as "Stop". The two keys differ only in when Form_KeyDown stores them: plain
        // F6 gives "Stop" with an idle script, while Shift+F6 gives "ScriptStop" in every script
        // state.
        execUserStop();
    } else if (is("ScriptBreak")) {
        scriptBreakCommand();
    } else if (is("EditSendSeq")) {
        editSequenceCommand(true);
    } else if (is("EditReceiveSeq")) {
        editSequenceCommand(false);
    } else if (is("ProjectSettings2")) {
        showProjectSettings(2);
    } else if (is("ProjectSettings3")) {
        showProjectSettings(3);
    } else if (is("Options2")) {
        showOptions(2);
    } else if (is("ExpOptions")) {
        showExpertOptions(1);
    } else if (is("ExpOptions2")) {
        showExpertOptions(2);
    } else if (is("ScriptEditCfg")) {
        m_scriptPane->showScriptEditorConfig();
    } else if (is("ScriptOpenExtEditor")) {
        m_scriptPane->ScriptOpenExtEditor();
    }
}

void frmMain::scriptRunCommand()
{
    if (!m_run)
        return;
    // One command both starts and continues: an idle script is requested to run, a paused one goes
    // on, and in other states the command is ignored.
    switch (scriptState()) {
    case SCRIPT_IDLE:
        m_run->comm.requestScriptRun(); // starts at the next pass of the main loop
        break;
    case SCRIPT_PAUSED:
        m_run->scripting.pauseContinueScript(true);
        break;
    default:
        break;
    }
}

void frmMain::scriptBreakCommand()
{
    // Shift+F7 stores "ScriptBreak" whatever the script is doing, so the state is tested here.
    if (m_run && scriptState() == SCRIPT_RUNNING)
        m_run->scripting.pauseContinueScript(false);
}

void frmMain::helpContents() { m_run->product.showHelp(HH_HELP_CONTEXT, HELP_CONTEXT_CONTENTS); }

// ---- commands --------------------------------------------------------------------------------------

void frmMain::findCommand()
{
    if (!m_run || m_run->commView.commRunning())
        return;
    closeFindDialog();
    m_dialogs->showFind();
}

void frmMain::startLogging()
{
    if (!m_dialogs->startLoggingWithDialog()) {
        notAvailable(QStringLiteral("Logging"));
        return;
    }
    // The time spent in the dialog is no slow display.
    m_run->comm.forgiveSlowPasses(4);
}

void frmMain::stopLogging(bool ignoreErrors)
{
    m_dialogs->stopLogging(ignoreErrors);
    // The stop itself is passed on even without a run. The display is refreshed only while a run
    // is attached and the program is not quitting.
    if (m_run && !m_run->commView.quitRequested())
        setMainScreenDisplayStatus();
}

void frmMain::startSnapshotMode()
{
    if (!m_run->commView.runFlags().snapshotArmed) {
        bool trigger = false;
        // Both values must be set in the same record: one that is active without a trigger and
        // another with a trigger but inactive do not allow arming.
        for (const ReceiveSequenceRecord& record : m_run->lists.receiveSequences())
            if (record.active > 0 && record.snapshotTrigger > 0)
                trigger = true;
        if (trigger) {
            // The flag is read again after this call rather than assumed, so the console is
            // switched off only if snapshot mode really became armed.
            m_run->comm.armSnapshot();
            // Snapshot mode and the console exclude each other.
            if (m_run->commView.runFlags().snapshotArmed && m_run->commView.runFlags().keyboardConsoleOn)
                keyboardConsoleOff();
        } else {
            MessageBoxRequest box;
            box.text = QStringLiteral("You must define and activate at least one Receive Sequence with the "
                                      "\"Trigger\" option enabled");
            box.title = windowCaption();
            box.icon = MessageIcon::Critical;
            box.helpContext = kHelpContextSnapshot;
            showMessageBox(box);
        }
    }
    setMainScreenDisplayStatus();
}

void frmMain::stopSnapshotMode()
{
    if (!m_run->commView.runFlags().snapshotArmed)
        return;
    m_run->comm.disarmSnapshot();
    setMainScreenDisplayStatus();
}

void frmMain::keyboardConsoleOn()
{
    m_run->comm.startCommunication(true);
    // The console follows the actual result of the start: if communication is not running after
    // the call, the console is set to off and the focus stays where it is.
    m_run->comm.setKeyboardConsole(m_run->commView.commRunning());
    setMainScreenDisplayStatus();
    if (m_run->commView.runFlags().keyboardConsoleOn)
        m_commPane->focusCurrentWindow();
}

void frmMain::keyboardConsoleOff()
{
    m_run->comm.setKeyboardConsole(false);
    setMainScreenDisplayStatus();
}

void frmMain::showProjectSettings(int tab)
{
    // Settings are edited only with communication stopped. If it still runs after the stop, the &&
    // skips the dialog, and no "not available" notice appears either.
    execUserStop();
    if (!m_run->commView.commRunning() && !m_dialogs->showProjectSettings(tab))
        notAvailable(QStringLiteral("Project Settings"));
    // Reached whether or not the dialog was shown, so the channel gets the current options in each
    // case.
    m_run->comm.applyChannelSettings(options().comm);
    setMainScreenDisplayStatus();
}

void frmMain::showOptions(int tab)
{
    execUserStop();
    if (!m_run->commView.commRunning() && !m_dialogs->showOptions(tab))
        notAvailable(QStringLiteral("Options"));
}

void frmMain::showExpertOptions(int tab)
{
    execUserStop();
    if (!m_run->commView.commRunning() && !m_dialogs->showExpertOptions(tab))
        notAvailable(QStringLiteral("Expert Options"));
}

void frmMain::setSequencesDisplayMode(int representation)
{
    // Needs an attached run, as options() belongs to it. Display and edit mode are set together,
    // and both before the lists are refreshed.
    TextSetupOptions& text = options().textSetup;
    text.sequenceDisplayMode = representation;
    text.sequenceEditMode = representation;
    m_projectFiles->RefreshSendSeqList1();
    m_projectFiles->RefreshReceiveSeqList1();
    // The representation number doubles as the index of the communication window to select.
    m_commPane->selectWindow(representation);
}

// ---- keys --------------------------------------------------------------------------------------------

int frmMain::Form_KeyDown(int keyCode, int shift)
{
    if (!m_run)
        return keyCode;
    const int state = scriptState();
    const bool idle = state == SCRIPT_IDLE;
    const bool paused = state == SCRIPT_PAUSED;
    const bool ctrlHeld = (shift & SHORTCUT_CTRL) != 0;
    // Works on keyCode by reference. A swallowed key becomes 0 and can match no later entry, so
    // the order of the entries matters. The command is only stored here and runs when
    // executeToolbarCommand next takes it.
    auto key = [&](int code, bool condition, const char* command, bool swallow) {
        if (keyCode == code && code != 0 && condition) {
            storeCommand(QString::fromLatin1(command));
            if (swallow)
                keyCode = 0;
        }
    };
    key(vk::Cancel, true, "ScriptStop", true);
    // The function keys compare the whole modifier mask, so each combination is distinct. With an
    // idle script, F5 (F1 + 4) stores "Start", Shift+F5 "ScriptRun" and Ctrl+F5 "ConsoleOn";
    // Ctrl+Shift+F5 matches none of them.
    key(vk::F1 + 5, shift == SHORTCUT_SHIFT, "ScriptStop", true);
    key(vk::F1 + 4, shift == SHORTCUT_SHIFT, "ScriptRun", true);
    key(vk::F1 + 7, shift == SHORTCUT_SHIFT && paused, "ScriptRun", true);
    key(vk::F1 + 6, shift == SHORTCUT_SHIFT, "ScriptBreak", true);
    key(vk::F1 + 5, shift == 0 && idle, "Stop", true);
    key(vk::F1 + 4, shift == 0 && idle, "Start", true);
    key(vk::F1 + 4, shift == SHORTCUT_CTRL && idle, "ConsoleOn", true);
    key(vk::F1 + 5, shift == SHORTCUT_CTRL && idle, "ConsoleOff", true);
    // F2 and F3 are not swallowed: the command is stored, and the key still goes on to the console
    // and the panes.
    key(vk::F1 + 1, shift == 0 && idle, "LogStart", false);
    key(vk::F1 + 2, shift == 0 && idle, "LogStop", false);
    if (keyCode == vk::F1 && shift == 0) {
        // The help of the focused part when it has its own topic, else the window's.
        int context = property("helpContext").toInt();
        // Climbs from the focused widget towards the window and stops at the first topic above 0;
        // an unset property reads as 0. If the focused box has none and its parent has 12, topic
        // 12 is shown.
        for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget())
            if (const int own = w->property("helpContext").toInt(); own > 0) {
                context = own;
                break;
            }
        showHelpTopic(context);
        keyCode = 0;
    }
    if (keyCode == vk::F1 + 11 && shift == 0) {
        setDocAndScriptVisibility(!m_docAreaVisible);
        keyCode = 0;
    }
    // Only the Ctrl bit is tested here and for W below, so additional modifiers don't prevent the
    // match.
    if (keyCode == vk::Tab && ctrlHeld) {
        m_commPane->selectNextCommTab();
        keyCode = 0;
    }
    key('W', ctrlHeld, "Clean", true);
    // A key swallowed above arrives as 0, which the console ignores, so window commands win over
    // console characters.
    return handleConsoleKeyDown(keyCode, shift);
}

int frmMain::handleConsoleKeyDown(int keyCode, int shift)
{
    if (!m_run || !m_run->commView.runFlags().keyboardConsoleOn || !m_run->commView.commRunning() || keyCode == 0)
        return keyCode;
    ClSequence sequence;
    // Returns -1 when no character is assigned. An assigned character is tried first and clears
    // keyCode, so it replaces the built-in meaning of Return or Escape.
    const int c = findShortcutCharacter(keyCode, shift);
    if (c != -1) {
        sequence.appendCharacter(static_cast<qint16>(c));
        keyCode = 0;
    }
    if (keyCode == vk::Return) {
        // Return sends two characters, 13 and 10, in one sequence. The 0 returned then makes
        // handleKeyPress stop before it looks at the typed text.
        sequence.appendCharacter(13);
        sequence.appendCharacter(10);
        keyCode = 0;
    }
    if (keyCode == vk::Escape) {
        sequence.appendCharacter(27);
        keyCode = 0;
    }
    if (sequence.size() > 0)
        m_run->comm.transmitSequenceDirect(sequence);
    return keyCode;
}

int frmMain::Form_KeyPress(int keyAscii)
{
    // Codes below 32 are left to the key-down part. For example, "A" (65) is sent and gives 0,
    // while 13 comes back unchanged.
    if (m_run && m_run->commView.runFlags().keyboardConsoleOn && m_run->commView.commRunning() && keyAscii >= 32) {
        ClSequence sequence;
        sequence.appendCharacter(static_cast<qint16>(keyAscii));
        m_run->comm.transmitSequenceDirect(sequence);
        return 0;
    }
    return keyAscii;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QMainWindow::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this)
        return false;
    // A key reaches the focused widget first and then, unless taken, its parents: it
    // is handled once, at the first of them.
    QWidget* focus = QApplication::focusWidget();
    // Without a focused widget in this window, the window itself counts as the first receiver, so
    // its keys still work.
    QWidget* first = focus && focus->window() == this ? focus : this;
    if (widget != first)
        return false;
    return handleKeyPress(static_cast<QKeyEvent*>(event), widget);
}

bool frmMain::handleKeyPress(QKeyEvent* event, QWidget* target)
{
    const int shift = shiftMaskFromQt(event->modifiers());
    int keyCode = virtualKeyFromQt(event->key(), event->modifiers());
    const int pressed = keyCode;
    keyCode = Form_KeyDown(keyCode, shift);
    // The test of pressed is needed because a key without a virtual key code starts as 0 and would
    // otherwise look swallowed, losing its typed text.
    if (pressed != 0 && keyCode == 0)
        return true;
    // Negative when the target is no communication window. The order is fixed: window commands and
    // console first, then the pane that has the key, then the typed characters.
    const int window = m_commPane->windowIndexOf(target);
    if (window >= 0) {
        keyCode = m_commPane->rtfWin_KeyDown(window, keyCode, shift);
        if (pressed != 0 && keyCode == 0)
            return true;
    }
    const bool documentation = m_docPane->isDocumentationBox(target);
    if (documentation) {
        keyCode = m_docPane->rtfDoc_KeyDown(keyCode, shift);
        if (pressed != 0 && keyCode == 0)
            return true;
    }
    // The typed characters.
    const QString text = event->text();
    bool taken = false;
    for (QChar c : text) {
        const int keyAscii = ansi::fromCharOr(c);
        int left = Form_KeyPress(keyAscii);
        if (left != 0 && window >= 0)
            left = m_commPane->rtfWin_KeyPress(window, left);
        // The result is not used, so a character typed in the documentation is not marked as taken
        // here and the event goes on to the box itself.
        if (left != 0 && documentation)
            m_docPane->rtfDoc_KeyPress(left);
        // The event can only be stopped as a whole, so one taken character is enough to keep it
        // from the widget.
        taken = taken || left == 0;
    }
    return taken;
}
