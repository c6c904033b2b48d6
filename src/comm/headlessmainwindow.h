#pragma once
// The main window of runs without one ("-i") and of tests: it shows nothing, keeps
// the text of the four communication windows as strings, writes message boxes to
// standard error (when asked) and answers them with their default button or a
// prepared answer, and runs the main loop.
#include "comm/mainwindowservices.h"

#include <QList>
#include <QString>

#include <array>
#include <deque>
#include <functional>

class CommEngine;

class HeadlessMainWindow : public MainWindowServices {
public:
    HeadlessMainWindow() = default;
    // The engine whose main loop this window runs (set once it exists).
    void setEngine(CommEngine* engine) { m_engine = engine; }
    CommEngine* engine() const { return m_engine; }

    void MainLoop() override;
    void unloadMainWindow() override;
    void copyCommWindowBuffers() override;
    void executeToolbarCommand() override;
    void setWindowState(int state) override { windowState = state; }
    void showMainWindow() override { shown = true; }
    void showWelcomeDialog() override { ++welcomeShown; }
    void ModifyAction(int index, const QString& name, const QString& sequenceText, const QString& attribute) override;
    MessageAnswer showMessageBox(const MessageBoxRequest& request) override;
    void setMainScreenDisplayStatus() override { ++displayRefreshes; }

    // What the window was asked to do.
    QList<MessageBoxRequest> messages;
    std::deque<MessageAnswer> answers; // taken before the default button
    bool echoMessages = false;         // message boxes also go to standard error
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
    bool loopRunning = false;

    // The communication windows: what the engine's views handed over, the newest
    // 128000 characters each.
    std::array<QString, 4> windowText;

    // Polled once per pass of the main loop and by the command dispatch: true closes
    // the window (a termination signal, a test's end).
    std::function<bool()> closeRequest;
    // Run by the command dispatch; a test's pending command.
    std::function<void()> pendingCommand;

private:
    void pollCloseRequest();

    CommEngine* m_engine = nullptr;
};
