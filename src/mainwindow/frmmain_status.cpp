// The state display of the main window: caption, command states, the refreshes of its
// parts, and the minimizing of the two columns' parts.
#include "mainwindow/frmmain.h"

#include "comm/engineinterfaces.h"
#include "model/loggingservices.h"
#include "model/productinfo.h"
#include "model/scriptingservices.h"
#include "mainwindow/commwindowpane.h"
#include "mainwindow/scripteditorpane.h"
#include "controls/sendlist/sendseqlist.h"
#include "mainwindow/sequencelistpanes.h"
#include "mainwindow/statusdisplay.h"
#include "mainwindow/statuswidgets.h"
#include "settings/programoptions.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>

// ---- the global refresh ---------------------------------------------------------------------------

void frmMain::setMainScreenDisplayStatus()
{
    // Everything below reads the run or its options. Without a run the call does nothing, so the
    // setters that end here can be used before one exists.
    if (!m_run)
        return;
    const bool monitoring = options().comm.CommType == 1;
    // 1, 2: the lists or their minimized pictures; the Receive Only panel.
    m_sequenceColumn->setVisible(m_sequenceListsVisible);
    // Exactly one of the two columns shows: the lists, or their minimized pictures.
    m_collapsedColumn->setVisible(!m_sequenceListsVisible);
    // The "deactivated" page covers the send list only while monitoring with the lists shown; in
    // the other cases the send list is the current page again. The cast gives both branches the
    // type QWidget*.
    m_sendStack->setCurrentWidget(m_sequenceListsVisible && monitoring ? m_sendDeactivated
                                                                       : static_cast<QWidget*>(m_listPanes->sendList()));
    setWindowCaption();
    updateCommandStates();
    setStatusBar();
    m_status->placeStatusLinesPanel();
    m_commPane->setCommTabs();
    m_run->comm.updateViewFlags();
    setAdditionalClickLabels();
    // Console and lists must not both take the keyboard: with the console on, the lists give up
    // their keyboard control and the script pane is told as well.
    const bool console = m_run->commView.runFlags().keyboardConsoleOn;
    m_listPanes->setAllowKeyboardControl(!console);
    m_scriptPane->setConsoleMode(console);
}

void frmMain::setWindowCaption()
{
    // The run's title wins if it has one; without a run, or with an empty title, the general
    // application title is used. With title T, project P and script S the caption becomes "T -
    // Project: P - Script: S", and an empty name leaves its part out.
    QString caption = m_run && !m_run->product.appTitle().isEmpty() ? m_run->product.appTitle() : getApplicationTitle();
    if (m_run) {
        const PathOptions& paths = options().paths;
        if (!paths.projectName.isEmpty())
            caption += QStringLiteral(" - Project: ") + paths.projectName;
        if (!paths.scriptName.isEmpty())
            caption += QStringLiteral(" - Script: ") + paths.scriptName;
    }
    if (windowTitle() != caption)
        setWindowTitle(caption);
}

// Derives each button and menu state anew from the script, communication, logging, snapshot and
// console states. It changes none of these, so it can be called after any change and as often as
// needed.
void frmMain::updateCommandStates()
{
    if (!m_run)
        return;
    const int state = scriptState();
    const bool idle = state == SCRIPT_IDLE;
    const bool paused = state == SCRIPT_PAUSED;
    // A paused script counts as active, so Stop stays available for it.
    const bool scriptActive = !idle;
    const bool running = commRunning();
    const bool stoppedAndIdle = idle && !running;
    const bool armed = m_run->commView.runFlags().snapshotArmed;
    const bool logging = loggingState() != LOGGING_OFF;
    // The console needs CommType 0, no armed snapshot and an idle script; if one of these fails,
    // both console buttons are greyed.
    const bool consoleAllowed = options().comm.CommType == 0 && !armed && idle;
    const bool consoleOn = m_run->commView.runFlags().keyboardConsoleOn;
    // A key that is not in m_toolbarButtons gives a null action, and the lines below use the
    // result untested: each name used here must match a button that was registered before.
    auto button = [this](const char* key) { return m_toolbarButtons.value(QString::fromLatin1(key)); };

    for (const char* key : {"New", "Open", "Print", "Start", "Find"})
        button(key)->setEnabled(stoppedAndIdle);
    button("Save")->setEnabled(stoppedAndIdle && m_projectModified);
    // Only for communication the user runs himself; while a script is active the script commands
    // below are the way to stop.
    button("Stop")->setEnabled(idle && running);
    button("ProjectSettings")->setEnabled(idle);
    button("Options")->setEnabled(idle);
    // While logging, this button is hidden and its enabled state is left alone; it is set again on
    // the first update after logging ends.
    if (!logging)
        button("LogStart")->setEnabled(idle && !armed);
    button("LogStart")->setVisible(!logging);
    button("LogStop")->setVisible(logging);
    setItemEnabled(mnuToolsStartLogging, !logging && !armed);
    setItemEnabled(mnuToolsStopLogging, logging);
    // Only LOGGING_ON blocks a snapshot. A state that is neither LOGGING_OFF nor LOGGING_ON counts
    // as logging for the log buttons above, yet leaves the snapshot available.
    button("SnapStart")->setEnabled(idle && !armed && loggingState() != LOGGING_ON);
    button("SnapStart")->setVisible(!armed);
    button("SnapStop")->setVisible(armed);
    setItemEnabled(mnuToolsStartSnapshotMode, !armed && loggingState() != LOGGING_ON);
    setItemEnabled(mnuToolsStopSnapshotMode, armed);
    button("ConsoleOn")->setEnabled(consoleAllowed);
    button("ConsoleOff")->setEnabled(consoleAllowed);
    button("ConsoleOn")->setVisible(!consoleOn);
    button("ConsoleOff")->setVisible(consoleOn);
    setItemEnabled(mnuToolsConsoleOn, consoleAllowed && !consoleOn);
    setItemEnabled(mnuToolsConsoleOff, consoleOn);
    m_sepIndex4->setVisible(true);
    // Idle enables Run alone, a running script Stop and Break, a paused one Run and Stop.
    button("ScriptRun")->setEnabled(idle || paused);
    button("ScriptStop")->setEnabled(scriptActive);
    button("ScriptBreak")->setEnabled(scriptActive && !paused);
    for (QAction* a : {button("ScriptRun"), button("ScriptStop"), button("ScriptBreak")})
        a->setVisible(true);
    // Whole menus close while communication runs or a script is active, which is why the Save item
    // below tests only for changes while the Save button tests all three.
    for (QMenu* menu : {mnuFile, mnuEdit, mnuRun, mnuTools, mnuScripting, mnuHelp})
        setMenuEnabled(menu, stoppedAndIdle);
    setItemEnabled(mnuFileSave, m_projectModified);
    // These top-level entries step in while the menus are closed: with communication running and
    // no script active, only the one for stopping communication shows.
    mnuTopLevelStopCommunication->setVisible(idle && running);
    mnuTopLevelStopScript->setVisible(scriptActive);
    mnuTopLevelBreakScript->setVisible(scriptActive && !paused);
    mnuTopLevelContinueScript->setVisible(paused);
}

void frmMain::setSequenceVisibility(bool visible)
{
    // Set before the refresh at the end, which reads it to choose the column to show.
    m_sequenceListsVisible = visible;
    m_showHideSequence->setText(visible ? QStringLiteral("|<") : QStringLiteral(">|"));
    mnuShowSequenceArea->setText((visible ? QStringLiteral("Minimize") : QStringLiteral("Restore")) +
                                 QStringLiteral(" Sequence Lists"));
    setMainScreenDisplayStatus();
}

void frmMain::setDocAndScriptVisibility(bool visible)
{
    // With tabs A and B the name is "A/B" and the tooltip "Minimize A/B Area"; with one tab it is
    // just "A".
    QString name = m_docAndScriptTabs->tabText(0);
    if (m_docAndScriptTabs->count() >= 2)
        name += QLatin1Char('/') + m_docAndScriptTabs->tabText(1);
    // The sizes are kept only on the step from shown to minimized, and before the flag changes. A
    // second call with false would otherwise store the minimized sizes, and restoring would bring
    // those back.
    if (m_docAreaVisible && !visible)
        m_docSizesBeforeMinimize = m_rightColumn->sizes();
    m_docAreaVisible = visible;
    m_docStack->setVisible(visible);
    setDocumentationLock(true);
    const QString text = (visible ? QStringLiteral("Minimize") : QStringLiteral("Restore")) + QLatin1Char(' ') + name +
                         QStringLiteral(" Area");
    m_showHideDoc->setText(visible ? QStringLiteral("v") : QStringLiteral("^"));
    m_showHideDoc->setToolTip(text);
    mnuShowDocArea->setText(text);
    if (visible) {
        // The limit set when minimizing has to go first, or the splitter could not give the area
        // its old height.
        m_docArea->setMaximumHeight(QWIDGETSIZE_MAX);
        // The stored list is empty until the area has been minimized once; the splitter then keeps
        // its present sizes.
        if (m_docSizesBeforeMinimize.size() == 2)
            m_rightColumn->setSizes(m_docSizesBeforeMinimize);
    } else {
        // Leaves just the tab bar in view: a height hint of 24 gives a limit of 30.
        m_docArea->setMaximumHeight(m_docAndScriptTabs->sizeHint().height() + 6);
    }
    setMainScreenDisplayStatus();
}

// ---- the parts' refreshes --------------------------------------------------------------------------

void frmMain::setStatusBar() { m_status->setStatusBar(); }

void frmMain::updateAdditionalIndicators() { m_status->updateAdditionalIndicators(); }

void frmMain::TimerAnimation_Timer() { m_status->TimerAnimation_Timer(); }

int frmMain::activityPicture() const { return m_status->animationPicture(); }

void frmMain::displayOverloadChanged(bool overloaded)
{
    // The end of an overload only clears the hint. A switch to plain text made earlier stays in
    // force.
    if (!overloaded) {
        m_status->showDisplayModeHint(QString());
        return;
    }
    // Formatting costs the most: it goes first; when plain text cannot keep up
    // either, only logging without the window can.
    if (options().textSetup.plainTextDisplay == 0) {
        // Writes the option itself, so the next overload finds it set and gives the logging hint
        // instead. The update must follow, or the display would keep formatting.
        options().textSetup.plainTextDisplay = 1;
        updateAfterOptionsChanged();
        m_status->showDisplayModeHint(QStringLiteral("Switched to 'Plain Text' for Performance!"));
    } else {
        m_status->showDisplayModeHint(QStringLiteral("Display output too slow. Try High Speed Logging!"));
    }
}

void frmMain::setAdditionalClickLabels() { m_commPane->setAdditionalClickLabels(); }
