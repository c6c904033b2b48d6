/*
 * Builds the main window with its engine, lists and options for a test, drives it as a user would,
 * and takes it down again. The constructor links options and lists to the window, creates the
 * engine and project lifecycle on them, and attaches everything before the window is loaded and
 * shown. Message boxes are recorded and answered from a queue. The destructor unloads and detaches
 * while all members still exist.
 */
#include "windowrig.h"

#include "core/representation.h"
#include "core/timing.h"
#include "mainwindow/commwindowpane.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

bool TestScripting::runScript()
{
    // A script that is running or paused is not started again, and the refused call does not count
    // as a run.
    if (state != SCRIPT_IDLE)
        return false;
    ++runs;
    stopRequest = false;
    state = SCRIPT_RUNNING;
    // The body sees the running state; a stop requested from inside it makes the result false.
    if (run)
        run();
    state = SCRIPT_IDLE;
    return !stopRequest;
}

WindowRig::WindowRig()
{
    library.checkHelperLibrary();
    options.setHost(&window.optionsHost());
    lists.setHost(&window.projectHost());
    engine = std::make_unique<CommEngine>(options.values, tweaks, lists, library,
                                          CommEngine::Services{window, scripting, logging, wildcardDialog});
    lifecycle = std::make_unique<ProjectLifecycle>(options, lists, window.projectHost());
    window.attach(ProgramParts{*engine, *engine, product, options, tweaks, *lifecycle, lists, logging, scripting});
    window.setDialogs(&dialogs);
    window.setCommonDialog(&commonDialog);
    // Answers are used in order, one per box; with none left the box gets Ok.
    window.setMessageBoxAnswer([this](const MessageBoxRequest& request) {
        messages.append(request);
        if (!answers.empty()) {
            const MessageAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        return MessageAnswer::Ok;
    });
    window.loadMainWindow();
    product.setAppTitle();
    window.showMainWindow();
    (void)QTest::qWaitForWindowActive(&window);
}

WindowRig::~WindowRig()
{
    window.unloadMainWindow();
    // The channels are released while the window is still attached to the engine.
    engine->releaseCommChannelObjects();
    window.detach();
    // The window is destroyed before lists and options, so they must not keep pointers into it.
    lists.setHost(nullptr);
    options.setHost(nullptr);
}

int WindowRig::projectPrompts() const
{
    int count = 0;
    for (const MessageBoxRequest& m : messages)
        count += m.text == QLatin1String("Save changes for this project?") ? 1 : 0;
    return count;
}

void WindowRig::addSendSequence(const QString& name, const QString& hex)
{
    SendSequenceRecord record;
    record.name = name;
    record.sequence.parseText(REPR_HEX, hex, 1024);
    lists.InsertAction(record, lists.sendSeqCount(), true);
}

// Tests done after each cycle and once more after the time is up. Without done it runs the full
// time and returns true.
bool WindowRig::steps(int ms, const std::function<bool()>& done)
{
    const double start = steadyMilliseconds();
    while (steadyMilliseconds() - start < ms) {
        engine->processIdleCycle(false, false);
        if (done && done())
            return true;
        QTest::qWait(1);
    }
    return done ? done() : true;
}

void WindowRig::useChannel(const QString& settingsText)
{
    options.values.comm.CommType = 0;
    options.values.comm.CommChannelA = settingsText;
    // The values were written directly, so the window has to be told of them.
    window.optionsHost().applyChannelSettings(options.values.comm);
    window.setMainScreenDisplayStatus();
}

QString WindowRig::windowText(int i) const { return commWindow(i)->plainTextCrLf(); }

void WindowRig::enableAllWindows()
{
    options.values.textSetup.CommDisplayModeEnabled = {true, true, true, true};
    window.updateAfterOptionsChanged();
}

namespace {
QWidget* keyTarget(frmMain& window)
{
    QWidget* target = QApplication::focusWidget();
    // Focus in another window does not count; the key then goes to the main window.
    return target && target->window() == &window ? target : &window;
}
} // namespace

void WindowRig::press(int qtKey, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(keyTarget(window), static_cast<Qt::Key>(qtKey), modifiers);
}

void WindowRig::type(const QString& text) { QTest::keyClicks(keyTarget(window), text); }

QAction* menuItem(frmMain& window, const QString& text)
{
    // Searches the direct items of each top-level menu, not submenus.
    for (QAction* menu : window.menuBar()->actions())
        if (menu->menu())
            for (QAction* item : menu->menu()->actions())
                if (item->text() == text)
                    return item;
    ADD_FAILURE() << "no menu item " << text.toStdString();
    return nullptr;
}
