// Scripts in the window (offscreen), driven by the keys a user presses: run, break,
// continue and stop with the line marked in the script pane; the project's _auto script
// when communication starts.
#include "scriptrig.h"

#include "mainwindow/frmfindinscripteditor.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/scriptfilecommands.h"
#include "mainwindow/scripteditorpane.h"
#include "scripting/externalscripteditor.h"
#include "mainwindow/scriptrunwindow.h"
#include "scripting/scriptdialogs.h"
#include "platform/vbscript/dialoghost.h"
#include "settings/programoptions.h"
#include "settings/projecthost.h"
#include "support/findcontrol.h"
#include "support/standineditor.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace {

// Runs the whole program with its real window in the test process and drives it with key presses
// while scripts run. WindowRun starts the program and calls a test's scenario at each poll, so the
// scenario can act in the middle of a running script. Most scenarios are small state machines: a
// phase variable records how far the test has come, and the poll count serves as a clock. The
// scenario collects values and returns true at the end; most expectations are checked after run()
// has returned. One test needs no program and tries the message box of the window by itself.
const QString kCrLf = QStringLiteral("\r\n");

// The program with its window, in this process. The scenario runs at every poll of the
// window's close request (each pass of the main loop and each command the steps of a
// running script execute); it returns true when the test is done.
class WindowRun {
public:
    // The rig is kept by reference and must outlive this object, so tests declare it first. The
    // window gets pointers to members of this object, so it must stay where it was built.
    explicit WindowRun(ScriptRig& rig) : m_rig(rig)
    {
        // A start without files would welcome the user with a modal dialog.
        rig.store.write(QStringLiteral("Settings"), QStringLiteral("SkipScriptingWelcomeScreen"), QStringLiteral("true"));
        window.setScriptDialogs(&dialogs);
        // Message boxes are recorded and answered with Ok at once, so none of them blocks a run.
        // Tests read them from messages.
        window.setMessageBoxAnswer([this](const MessageBoxRequest& request) {
            messages.append(request);
            return MessageAnswer::Ok;
        });
    }

    // The program lets go of the window first.
    ~WindowRun() { m_rig.program.reset(); }

    // Builds the program around the window, runs its main loop until the close request answers
    // true, then unloads the window. The program is not reset here, so host() can still be asked
    // after the run.
    int run(const QStringList& arguments, std::function<bool(WindowRun&)> scenario)
    {
        m_rig.program = std::make_unique<ProgramMain>(m_rig.store, m_rig.library, &window);
        window.setSystemCloseRequest([this, scenario] {
            // The poll in which the scenario finishes still answers false; the window closes at
            // the next one. The scenario is not called again after it has returned true.
            if (m_done)
                return true;
            // A limit on polls, not on time. When it is reached the run ends with the scenario
            // unfinished, so tests must check their phase or flag afterwards.
            if (++m_polls > 20000)
                return true; // a scenario that never ends fails below
            m_done = scenario(*this);
            return false;
        });
        const int rc = m_rig.program->Main(arguments);
        window.unloadMainWindow();
        return rc;
    }

    // Usable only once run() has created the program, thus inside a scenario or after the run.
    ScriptHost& host() { return m_rig.program->scriptHost(); }
    // Shift is the default modifier because the script commands are on shifted keys:
    // press(Qt::Key_F5) means Shift+F5. Plain F5 starts communication and needs Qt::NoModifier.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::ShiftModifier)
    {
        // As a user's key: at the widget that has the focus.
        QWidget* target = QApplication::focusWidget();
        // Focus may be nowhere or in another window, such as a dialog; the key then goes to the
        // main window itself.
        if (!target || target->window() != &window)
            target = &window;
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
    }
    QPlainTextEdit* editor() { return window.findChild<QPlainTextEdit*>(QStringLiteral("rtfScript")); }
    // The line (from 1) shown bold in the script pane; 0: none.
    int markedLine()
    {
        // Only the first selection is looked at, and it counts as a mark only when bold. Block
        // numbers start at 0, so 1 is added to match the line numbers in error reports.
        const QList<QTextEdit::ExtraSelection> marks = editor()->extraSelections();
        if (marks.isEmpty() || marks.front().format.fontWeight() != QFont::Bold)
            return 0;
        return marks.front().cursor.block().blockNumber() + 1;
    }
    int caretLine() { return editor()->textCursor().block().blockNumber() + 1; }

    frmMain window;
    vbs::HeadlessDialogHost dialogs;
    QList<MessageBoxRequest> messages;
    // Counts the calls of the scenario. Tests wait by it, for example with waitUntil = m_polls +
    // 50, which does not depend on the speed of the machine.
    int m_polls = 0;

private:
    ScriptRig& m_rig;
    bool m_done = false;
};

TEST(ScriptWindow, RunBreakContinueAndStopWithTheLineMarked)
{
    ScriptRig rig;
    WindowRun w(rig);
    // Each phase sends one key and moves on; the next waits for the script state that key should
    // bring about. If a state never comes, the phase stays behind and the check after the run
    // shows where it stuck.
    enum Phase { Start, Running, Paused, Continued, Stopped } phase = Start;
    int waitUntil = 0;
    QList<int> marksWhilePaused;
    QList<int> statesSeen;
    int caretAfterContinue = 0;
    const QString script = QStringLiteral("a = 0\r\nDo\r\n  a = a + 1\r\n  TN.Pause 5\r\nLoop\r\n");
    w.run({}, [&](WindowRun& r) {
        switch (phase) {
        case Start:
            r.window.projectHost().setScriptEditorText(script);
            r.press(Qt::Key_F5); // Run Script
            phase = Running;
            // Gives the script 50 polls to get into its loop before Break is pressed, so the pause
            // does not fall on the first lines.
            waitUntil = r.m_polls + 50;
            return false;
        case Running:
            if (r.host().scriptState() == SCRIPT_RUNNING && r.m_polls > waitUntil) {
                r.press(Qt::Key_F7); // Break
                phase = Paused;
                waitUntil = r.m_polls + 30;
            }
            return false;
        case Paused:
            // The state alone is not enough: the extra polls give the window time to show the mark
            // before it is read.
            if (r.host().scriptState() == SCRIPT_PAUSED && r.m_polls > waitUntil) {
                marksWhilePaused.append(r.markedLine());
                statesSeen.append(r.host().scriptState());
                r.press(Qt::Key_F8); // Continue
                phase = Continued;
                waitUntil = r.m_polls + 30;
            }
            return false;
        case Continued:
            if (r.host().scriptState() == SCRIPT_RUNNING && r.m_polls > waitUntil) {
                // Read while the script runs again: the second entry must be 0, while the caret
                // stays on the line where the script paused.
                marksWhilePaused.append(r.markedLine());
                caretAfterContinue = r.caretLine();
                r.press(Qt::Key_F6); // Stop
                phase = Stopped;
            }
            return false;
        case Stopped:
            return r.host().scriptState() == SCRIPT_IDLE;
        }
        return true;
    });
    EXPECT_EQ(phase, Stopped);
    EXPECT_EQ(statesSeen, QList<int>{SCRIPT_PAUSED});
    // Both entries must exist before they are indexed: the first from the pause, the second from
    // after Continue.
    ASSERT_EQ(marksWhilePaused.size(), 2);
    // Paused in the loop (the pause or the line before it), shown bold; unmarked after.
    EXPECT_GE(marksWhilePaused[0], 3);
    EXPECT_LE(marksWhilePaused[0], 4);
    EXPECT_EQ(marksWhilePaused[1], 0);
    EXPECT_EQ(caretAfterContinue, marksWhilePaused[0]);
    EXPECT_EQ(w.host().scriptState(), SCRIPT_IDLE);
    EXPECT_TRUE(w.messages.isEmpty()); // a stop reports nothing
    EXPECT_EQ(w.host().lastRunFailure(), QStringLiteral("The script was stopped before its end."));
}

// A loop on one line meets no stop hook: the engine's polls run the window's steps
// there, so Stop Script and Shift+F6 end it at once.
TEST(ScriptWindow, StopEndsALoopOnOneLineAtOnce)
{
    // None of these loops ends by itself within the time allowed, and each stands on one line, so
    // no change of line gives the stop a chance.
    const char* const loops[] = {"Do : x = x + 1 : Loop", "While True : Wend", "For i = 1 To 1E9 : Next"};
    for (const char* loop : loops) {
        for (const bool byKey : {true, false}) {
            const std::string what = std::string(loop) + (byKey ? ", Shift+F6" : ", Stop Script");
            ScriptRig rig;
            WindowRun w(rig);
            enum Phase { Start, Running, Stopping, Stopped } phase = Start;
            int waitUntil = 0;
            QElapsedTimer sinceStop;
            qint64 stoppedAfterMs = -1;
            w.run({}, [&](WindowRun& r) {
                switch (phase) {
                case Start:
                    r.window.projectHost().setScriptEditorText(QString::fromUtf8(loop) + kCrLf);
                    r.press(Qt::Key_F5); // Run Script
                    phase = Running;
                    waitUntil = r.m_polls + 50;
                    return false;
                case Running:
                    if (r.host().scriptState() == SCRIPT_RUNNING && r.m_polls > waitUntil) {
                        // Started before the stop is sent, so the time measured includes the
                        // handling of the key or menu action.
                        sinceStop.start();
                        if (byKey)
                            r.press(Qt::Key_F6);
                        else
                            r.window.findChild<QAction*>(QStringLiteral("mnuTopLevelStopScript"))->trigger();
                        phase = Stopping;
                    }
                    return false;
                case Stopping:
                    if (r.host().scriptState() != SCRIPT_IDLE)
                        return false;
                    stoppedAfterMs = sinceStop.elapsed();
                    phase = Stopped;
                    return true;
                case Stopped: return true;
                }
                return true;
            });
            // This has to be an ASSERT before the time check: if the script never became idle,
            // stoppedAfterMs would still be -1 and would pass as less than 500.
            ASSERT_EQ(phase, Stopped) << what;
            EXPECT_LT(stoppedAfterMs, 500) << what;
            EXPECT_EQ(w.host().lastRunFailure(), QStringLiteral("The script was stopped before its end.")) << what;
            EXPECT_TRUE(w.messages.isEmpty()) << what;
        }
    }
}

TEST(ScriptWindow, FailedRunMarksTheLineAndKeepsTheWindow)
{
    ScriptRig rig;
    rig.writeScript(QStringLiteral("bad"), QStringLiteral("x = 1\r\ny = TN.NoSuchCommand\r\n"));
    WindowRun w(rig);
    int marked = -1;
    bool failed = false;
    // The script is loaded from the command line and -r runs it, so no key is needed.
    w.run({rig.folder + QStringLiteral("bad.pts"), QStringLiteral("-r")}, [&](WindowRun& r) {
        // The failure message is recorded during the run; the caret is read at the first poll
        // after it. If the program closed instead of polling again, failed would stay false and
        // the ASSERT below would report it.
        if (!failed && !r.messages.isEmpty()) {
            failed = true;
            marked = r.caretLine();
        }
        return failed;
    });
    ASSERT_TRUE(failed) << "the window ended with the failed run";
    EXPECT_EQ(marked, 2);
    ASSERT_EQ(w.messages.size(), 1);
    EXPECT_EQ(w.messages[0].title, QStringLiteral("Travinel Studio Error"));
    EXPECT_EQ(w.messages[0].helpContext, 50);
}

TEST(ScriptWindow, AutoScriptRunsWhenCommunicationStarts)
{
    ScriptRig rig;
    QFile project(rig.folder + QStringLiteral("rig.ptp"));
    ASSERT_TRUE(project.open(QIODevice::WriteOnly));
    project.write(projectFileBytes(rig.project, automaticProjectFileVersion(rig.project)));
    // Closed explicitly because the QFile lives until the end of the test, while the program needs
    // the complete project on disk.
    project.close();
    // The script has the name of the project rig.ptp with _auto added, which ties it to that
    // project.
    rig.writeScript(QStringLiteral("rig_auto"), QStringLiteral("TN.DirectSend 1, \"auto\"\r\nMsgBox \"ran\"\r\n"));
    WindowRun w(rig);
    bool started = false;
    // No -r is given here: the script has to be started by communication, not by the command line.
    w.run({rig.folder + QStringLiteral("rig_auto.pts")}, [&](WindowRun& r) {
        if (!started) {
            r.press(Qt::Key_F5, Qt::NoModifier); // Start Communication
            started = true;
            return false;
        }
        // The box is recorded while the script is still on its last line, so the scenario also
        // waits for the idle state before it ends the run.
        return r.dialogs.messageBoxes.size() == 1 && r.host().scriptState() == SCRIPT_IDLE;
    });
    ASSERT_EQ(w.dialogs.messageBoxes.size(), 1);
    EXPECT_EQ(w.dialogs.messageBoxes[0].prompt, QStringLiteral("ran"));
    // Bytes can still be waiting at the peer when the script is done; they are collected before
    // the comparison.
    rig.peer.takeRemainingData();
    EXPECT_EQ(rig.peer.received, QByteArray("auto"));
    EXPECT_TRUE(w.messages.isEmpty());
}

TEST(ScriptWindow, MsgBoxOfTheWindowAnswersWithThePressedButton)
{
    WindowScriptDialogs dialogs(nullptr);
    QString shownText;
    QList<QString> buttons;
    QString defaultButton;
    // messageBox() blocks until the box is closed, so the answer is queued beforehand. The timer
    // fires inside the box's own event loop, reads what is shown and clicks No.
    QTimer::singleShot(50, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        defaultButton = box->defaultButton()->text();
        box->button(QMessageBox::No)->click();
    });
    // The style is a sum of VBScript flags: 3 gives Yes, No and Cancel, 32 the question icon, and
    // 256 makes the second button the default. That is why three buttons and No as default are
    // expected.
    EXPECT_EQ(dialogs.messageBox(QStringLiteral("Go on?"), 3 | 32 | 256, QStringLiteral("Job")), vbNo);
    EXPECT_EQ(shownText, QStringLiteral("Go on?"));
    EXPECT_EQ(buttons.size(), 3);
    // The expected caption is taken from a fresh Qt box, so the test does not depend on how the
    // platform or language writes "No".
    EXPECT_EQ(defaultButton, QMessageBox(QMessageBox::NoIcon, {}, {}, QMessageBox::No).button(QMessageBox::No)->text());
}

TEST(ScriptWindow, TheEditorIsLockedWhileAScriptRunsAndFreeAgainAfter)
{
    ScriptRig rig;
    WindowRun w(rig);
    enum Phase { Start, Running, Stopped } phase = Start;
    int waitUntil = 0;
    const QString script = QStringLiteral("Do\r\n  TN.Pause 5\r\nLoop\r\n");
    bool lockedWhileRunning = false;
    QString titleWhileRunning;
    QString textAfterTyping;
    // Both flags start as true, the failing value, so a scenario that never reaches the Running
    // phase cannot pass by accident.
    bool modifiedWhileRunning = true;
    bool replacedWhileRunning = true;
    w.run({}, [&](WindowRun& r) {
        ScriptEditorPane& pane = r.window.scriptPane();
        switch (phase) {
        case Start:
            r.window.projectHost().setScriptEditorText(script);
            pane.files().DisableScriptSave();
            r.press(Qt::Key_F5); // Run Script
            phase = Running;
            waitUntil = r.m_polls + 50;
            return false;
        case Running:
            // Nothing is tried until the script has been running for more than 50 polls.
            if (r.host().scriptState() != SCRIPT_RUNNING || r.m_polls <= waitUntil)
                return false;
            lockedWhileRunning = r.editor()->isReadOnly();
            titleWhileRunning = pane.title();
            // Typing and replacing reach nothing while the script runs.
            r.editor()->setFocus();
            QTest::keyClicks(r.editor(), QStringLiteral("x"));
            textAfterTyping = r.window.projectHost().scriptEditorText();
            pane.showScriptFindReplace(true);
            // The word does occur in the script text, in TN.Pause 5, so a replacement that reports
            // false was held back by the lock and not by a missing match.
            findControl<QLineEdit>(*pane.findDialog(), "txtFind")->setText(QStringLiteral("Pause"));
            findControl<QLineEdit>(*pane.findDialog(), "txtReplace")->setText(QStringLiteral("Sleep"));
            replacedWhileRunning = pane.findDialog()->replaceAllClick();
            pane.findDialog()->close();
            modifiedWhileRunning = pane.files().scriptModified();
            r.press(Qt::Key_F6); // Stop Script
            phase = Stopped;
            return false;
        case Stopped:
            return r.host().scriptState() == SCRIPT_IDLE;
        }
        return true;
    });
    ASSERT_EQ(phase, Stopped);
    EXPECT_TRUE(lockedWhileRunning);
    EXPECT_EQ(titleWhileRunning, QStringLiteral("Script Editor "));
    EXPECT_EQ(textAfterTyping, script);
    EXPECT_FALSE(replacedWhileRunning);
    EXPECT_FALSE(modifiedWhileRunning);
    // Idle again: the editor takes keys.
    EXPECT_FALSE(w.editor()->isReadOnly());
}

TEST(ScriptWindow, TheExternalEditorsTextRunsAndTheFailingLineGoesThereToo)
{
    ScriptRig rig;
    StandInEditor editor(QStringLiteral(TRAVINEL_BIN_DIR), rig.folder + QStringLiteral("editor"));
    StandInEditor gotoLine(QStringLiteral(TRAVINEL_BIN_DIR), rig.folder + QStringLiteral("goto"));
    WindowRun w(rig);
    enum Phase { Start, Opening, Edited, Ran } phase = Start;
    w.run({}, [&](WindowRun& r) {
        switch (phase) {
        case Start: {
            // The options belong to the program, which exists only once run() has begun, so they
            // are set in the first phase and not before the run.
            ScriptEditorOptions& scripting = rig.program->options().values.scripting;
            scripting.externalEditorInUse = true;
            scripting.applicationControlText = editor.pathLine() + QStringLiteral("\r\nopen: ") +
                                               editor.command(QStringLiteral("\"%FILE%\"")) +
                                               QStringLiteral("\r\ngoto: ") +
                                               gotoLine.command(QStringLiteral("--line %LINE% \"%FILE%\"")) +
                                               QStringLiteral("\r\nclose: endtask\r\n");
            // The values were changed directly, so the window has to be told before the external
            // editor is used.
            r.window.updateAfterOptionsChanged();
            // A decoy: if the program's own text ran instead of the editor's, its MsgBox would
            // show up in the dialogs checked below.
            r.window.projectHost().setScriptEditorText(QStringLiteral("MsgBox \"not this one\"\r\n"));
            // As the link does: the next step opens it.
            r.window.storeCommand(QStringLiteral("ScriptOpenExtEditor"));
            phase = Opening;
            return false;
        }
        case Opening:
            // The name of the temporary file stays empty until the editor has been opened, so it
            // serves as the sign that the command was carried out.
            if (r.window.scriptPane().externalEditor().externalEditorTempFile().isEmpty())
                return false;
            // The user writes the script in the editor and saves it there.
            EXPECT_FALSE(editor.arguments().isEmpty());
            EXPECT_TRUE(editor.saves(1, "x = 1\ny = TN.NoSuchCommand\n"));
            phase = Edited;
            r.press(Qt::Key_F5); // Run Script: the editor's text comes first
            return false;
        case Edited:
            // Waits for the error message and the idle state, so that the run is over before the
            // results are read.
            if (r.messages.isEmpty() || r.host().scriptState() != SCRIPT_IDLE)
                return false;
            phase = Ran;
            return true;
        case Ran:
            break;
        }
        return true;
    });
    ASSERT_EQ(phase, Ran);
    // The editor saved plain \n line ends; the text taken over into the pane has \r\n.
    EXPECT_EQ(w.window.projectHost().scriptEditorText(), QStringLiteral("x = 1\r\ny = TN.NoSuchCommand\r\n"));
    ASSERT_EQ(w.messages.size(), 1);
    EXPECT_TRUE(w.messages[0].text.contains(QStringLiteral("line 2"))) << w.messages[0].text.toStdString();
    EXPECT_TRUE(w.dialogs.messageBoxes.isEmpty()) << "the text of the program's own editor did not run";
    // The failing line went to the external editor too.
    const QStringList gotoArguments = gotoLine.arguments();
    const qsizetype at = gotoArguments.indexOf(QStringLiteral("--line"));
    // A missing --line gives -1, and the value would then be looked up at index 0, so this is
    // checked first.
    ASSERT_GE(at, 0) << gotoArguments.join(u' ').toStdString();
    EXPECT_EQ(gotoArguments.value(at + 1), QStringLiteral("2"));
}

TEST(ScriptWindow, CommandsReachTheWindowsAreasDialogsAndKeys)
{
    ScriptRig rig;
    QFile data(rig.folder + QStringLiteral("picked.txt"));
    ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    data.close();
    WindowRun w(rig);
    // The file dialog is Qt's own: picked and accepted as a user would.
    QStringList dialogTitles;
    QTimer answerDialogs;
    // The file dialog is modal and runs its own event loop while the script waits for the answer.
    // This timer goes on firing there and plays the user every 20 ms.
    QObject::connect(&answerDialogs, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            // The timer can meet the same dialog more than once, so a title equal to the last one
            // is not added again.
            if (dialogTitles.isEmpty() || dialogTitles.back() != dialog->windowTitle())
                dialogTitles << dialog->windowTitle();
            // Typed into the name box: the dialog's list fills later, in a thread of its own.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(rig.folder + QStringLiteral("picked.txt"));
            // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
            // the file dialog's own version still runs.
            static_cast<QDialog*>(dialog)->accept();
        }
    });
    answerDialogs.start(20);
    // The held key goes to a widget outside the main window, so the letter is not typed into the
    // script pane.
    QWidget elsewhere;
    bool started = false;
    w.run({}, [&](WindowRun& r) {
        if (!started) {
            started = true;
            QTest::keyPress(&elsewhere, Qt::Key_A); // held while the script runs
            // 65 is the key code of A, which is held, and 66 that of B, which is not, so the box
            // shows "True 0". The second SetUserOutput must append to the first, giving "hello
            // world".
            r.window.projectHost().setScriptEditorText(QStringLiteral(
                "TN.SetUserOutput \"hello\"\r\nTN.SetUserOutput \" world\"\r\n"
                "MsgBox FileInput.Dialog(\"Pick one\", \"\", \"Text (*.txt)|*.txt\")\r\n"
                "MsgBox (TN.GetKeyState(65) < 0) & \" \" & TN.GetKeyState(66)\r\n"
                "TN.SetWindowLayout \"S\"\r\nMsgBox \"done\"\r\n"));
            r.press(Qt::Key_F5); // Run Script
            return false;
        }
        return r.dialogs.messageBoxes.size() == 3 && r.host().scriptState() == SCRIPT_IDLE;
    });
    // Released only after the run, since the script asks for the key state in the middle of it;
    // otherwise the key would still count as held afterwards.
    QTest::keyRelease(&elsewhere, Qt::Key_A);
    ASSERT_EQ(w.dialogs.messageBoxes.size(), 3) << w.messages.size();
    EXPECT_EQ(w.dialogs.messageBoxes[0].prompt, rig.folder + QStringLiteral("picked.txt"));
    EXPECT_EQ(w.dialogs.messageBoxes[1].prompt, QStringLiteral("True 0"));
    EXPECT_EQ(dialogTitles, QStringList{QStringLiteral("Pick one")});
    auto* tabs = w.window.findChild<QTabBar*>(QStringLiteral("tsTabDocAndScript"));
    ASSERT_NE(tabs, nullptr);
    // The checks below rely on the third tab being the output, so the count comes first.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(2), QStringLiteral("Output"));
    auto* output = w.window.findChild<QTextEdit*>(QStringLiteral("rtfScrOutput"));
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->toPlainText(), QStringLiteral("hello world"));
    // Layout "S" was set by the script; afterwards the document area must be hidden.
    EXPECT_FALSE(w.window.docAreaVisible());
    EXPECT_TRUE(w.messages.isEmpty());
}

} // namespace
