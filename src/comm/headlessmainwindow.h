#pragma once
// The main window of runs without one ("-i") and of tests: it shows nothing, keeps
// the text of the four communication windows as strings, writes message boxes to
// standard error (when asked) and answers them with their default button or a
// prepared answer, and runs the main loop.
#include "comm/engineinterfaces.h"
#include "comm/viewbuffers.h"
#include "model/mainwindowservices.h"
#include "model/optionvalues.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>

class CommEngine;
class ScriptingServices;

// A communication window kept as a string, with the selection the transfer made.
// Text dropped from the front is only skipped until there is much of it.
class StringCommWindow : public CommWindowControl {
public:
    bool isVisible() const override { return visible; }
    int textLength() const override { return static_cast<int>(m_text.size() - m_start); }
    void removeLeading(int count) override;
    void appendRuns(QStringView text, const QList<StyledRun>& runs) override;
    void select(int start, int length) override;

    QString text() const { return m_text.mid(m_start); }
    void clear();

    bool visible = true;
    int selectionStart = 0;
    int selectionLength = 0;
    QList<StyledRun> lastRuns; // of the last transfer

private:
    QString m_text;
    qsizetype m_start = 0;
};

class HeadlessMainWindow : public MainWindowServices {
public:
    HeadlessMainWindow() = default;
    // The run whose main loop this window runs: the engine's commands and state, the
    // script host and the options (set once they exist; null detaches).
    void attachRun(CommControl* comm, const CommRunView* view, ScriptingServices* scripting,
                   const UserOptions* options);
    // The same for an engine and its neighbours.
    void setEngine(CommEngine* engine);

    void MainLoop() override;
    void unloadMainWindow() override;
    void copyCommWindowBuffers() override;
    void executeToolbarCommand() override;
    void setWindowState(int state) override { windowState = state; }
    void showMainWindow() override { shown = true; }
    void showWelcomeDialog() override { ++welcomeShown; }
    void ModifyAction(int index, const QString& name, const QString& sequenceText, const QString& attribute) override;
    MessageAnswer showMessageBox(const MessageBoxRequest& request) override;
    void failureReported(const QString& report) override;
    void setMainScreenDisplayStatus() override
    {
        ++displayRefreshes;
        if (onDisplayRefresh)
            onDisplayRefresh();
    }
    void setAdditionalClickLabels() override { ++clickLabelRefreshes; }
    void clearCommWindowTexts() override;

    // What the window was asked to do.
    QList<MessageBoxRequest> messages;
    QStringList failureReports;
    std::deque<MessageAnswer> answers; // taken before the default button
    bool echoMessages = false;         // message boxes and failure reports also go to standard error
    struct RowUpdate {
        int index;
        QString name;
        QString sequenceText;
        QString attribute;
    };
    QList<RowUpdate> rowUpdates;
    int windowState = 0;
    bool shown = false;
    int welcomeShown = 0;
    int displayRefreshes = 0;
    int clickLabelRefreshes = 0;
    bool loopRunning = false;

    // The communication windows: what the engine's views handed over, at most 128000
    // characters each. The headless window shows all four, also while communication
    // runs.
    std::array<StringCommWindow, 4> commWindows;
    QString windowText(int view) const { return commWindows.at(static_cast<size_t>(view)).text(); }

    // Polled once per pass of the main loop and by the command dispatch: true closes
    // the window (a termination signal, a test's end).
    std::function<bool()> closeRequest;
    // Run by the command dispatch; a test's pending command.
    std::function<void()> pendingCommand;
    // Run at every display refresh (a change of the run state).
    std::function<void()> onDisplayRefresh;

private:
    void pollCloseRequest();

    CommControl* m_comm = nullptr;
    const CommRunView* m_view = nullptr;
    ScriptingServices* m_scripting = nullptr;
    const UserOptions* m_options = nullptr;
};
