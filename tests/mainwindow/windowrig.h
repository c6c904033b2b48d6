#pragma once
// The main window on the program's real objects (options on a memory store, lists,
// engine with the program's own channels, project files), shown on the offscreen
// platform, with doubles for the script host, the log files and the dialogs that
// other parts provide. Message boxes are recorded and answered.
#include "mainwindow/programwindow.h"
#include "comm/commengine.h"
#include "comm/helperlibrarybinding.h"
#include "model/loggingservices.h"
#include "model/productinfo.h"
#include "model/scriptingservices.h"
#include "model/wildcarddialog.h"
#include "core/sequencelists.h"
#include "platform/helperlib/helperlibrary.h"
#include "mainwindow/commwindowpane.h"
#include "mainwindow/documentationpane.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/mainwindowdialogs.h"
#include "settings/programoptions.h"
#include "settings/projectlifecycle.h"
#include "settings/settingsstore.h"
#include "support/findcontrol.h"
#include "support/tcppeer.h"
#include "testcommondialog.h"

#include <gtest/gtest.h>
#include <QList>
#include <QStackedWidget>

#include <deque>
#include <functional>
#include <memory>
#include <ostream>

// Texts in test messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// A script host whose runs the test writes: run() is called as the script's body.
class TestScripting : public ScriptingServices {
public:
    int state = SCRIPT_IDLE;
    int runs = 0;
    int stopRequests = 0;
    bool stopRequest = false;
    std::function<void()> run;

    int scriptState() const override { return state; }
    bool scriptDefinesOnSend() const override { return false; }
    bool scriptDefinesOnReceive() const override { return false; }
    bool dataTransferActive() const override { return false; }
    bool runScript() override;
    void stopScriptOnUserStop() override
    {
        ++stopRequests;
        stopRequest = true;
        if (state == SCRIPT_PAUSED)
            state = SCRIPT_RUNNING;
    }
    bool pauseContinueScript(bool continueRun) override
    {
        pauseRequests.append(continueRun);
        return false;
    }
    QList<bool> pauseRequests;
};

// Logging whose state the test sets.
class TestLogging : public LoggingServices {
public:
    int state = LOGGING_OFF;
    bool disablesWindows = false;
    int loggingState() const override { return state; }
    bool logDisablesCommWindow() const override { return disablesWindows; }
};

// The dialogs of other parts: what was asked, and the answers of the questions.
class TestDialogs : public MainWindowDialogs {
public:
    QStringList calls;
    bool optionsShown = true;

    bool showOptions(int tab) override
    {
        calls << QStringLiteral("Options %1").arg(tab);
        return optionsShown;
    }
    bool showProjectSettings(int tab) override
    {
        calls << QStringLiteral("ProjectSettings %1").arg(tab);
        return true;
    }
    // The edit dialogs: recorded; onEdit runs as the dialog's body.
    bool showEditSendSequence(int index) override
    {
        calls << QStringLiteral("EditSend %1").arg(index);
        if (onEdit)
            onEdit();
        return true;
    }
    bool showEditReceiveSequence(int index) override
    {
        calls << QStringLiteral("EditReceive %1").arg(index);
        if (onEdit)
            onEdit();
        return true;
    }
    std::function<void()> onEdit;
    bool showFind() override
    {
        calls << QStringLiteral("Find");
        return true;
    }
    bool stopLogging(bool ignoreErrors) override
    {
        calls << QStringLiteral("stopLogging %1").arg(ignoreErrors);
        return true;
    }
};

// An item of the window's menus by its text; nullptr (and a test failure) when none.
QAction* menuItem(frmMain& window, const QString& text);

class WindowRig {
public:
    WindowRig();
    ~WindowRig();
    WindowRig(const WindowRig&) = delete;
    WindowRig& operator=(const WindowRig&) = delete;

    // Main-loop steps (without the idle sleep) for at most ms, or until done().
    bool steps(int ms, const std::function<bool()>& done = {});
    // Channel 1 becomes a TCP client of the peer.
    void useChannel(const QString& settingsText);
    // The text of communication window i.
    QString windowText(int i) const;
    // Options as they would be after the Options dialog: all four windows on.
    void enableAllWindows();
    // Presses a key at the widget that has the focus (the window when none).
    void press(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Types the characters there.
    void type(const QString& text);
    // A control of the window by its object name: the window keeps its controls to
    // itself, as the program's code sees it.
    template <typename T = QWidget>
    T* child(const QString& name) const
    {
        return findControl<T>(window, name);
    }
    template <typename T = QWidget>
    T* child(const char* name) const
    {
        return findControl<T>(window, name);
    }
    CommWindowPane& commPane() const { return *child<CommWindowPane>("commPane"); }
    // Communication window i (0..3: ASCII, HEX, Decimal, Binary).
    CommTextBox* commWindow(int i) const { return child<CommTextBox>(QStringLiteral("rtfWin%1").arg(i)); }
    // What the communication window pane shows: a window or a cover.
    QWidget* shownInCommPane() const { return child<QStackedWidget>("commWindowStack")->currentWidget(); }
    DocumentationPane& docPane() const { return *child<DocumentationPane>("docPane"); }

    MemorySettingsStore store;
    HelperLibrary helperLibrary;
    HelperLibraryBinding library{helperLibrary};
    ProgramOptions options{store};
    Tweaks tweaks;
    SequenceLists lists;
    TestLogging logging;
    TestScripting scripting;
    HeadlessWildcardDialog wildcardDialog;
    TestDialogs dialogs;
    TestCommonDialog commonDialog;
    frmMain window;
    ProductServices product{window};
    std::unique_ptr<CommEngine> engine;
    std::unique_ptr<ProjectLifecycle> lifecycle;
    QList<MessageBoxRequest> messages;
    std::deque<MessageAnswer> answers;

    // How often the project's save question was asked.
    int projectPrompts() const;
    // What the list's "add" does: a Send Sequence of HEX text at the end; the project
    // is changed.
    void addSendSequence(const QString& name, const QString& hex);
};
