#pragma once
// What the log files of a run need of the program: the engine's status refresh,
// quit flag, time stamp and message boxes, and (in the windowed program) the Start
// Logging dialog and the overwrite question of the window's log dialogs.
#include "output/commlogfiles.h"

class CommControl;
class CommRunView;

class ProgramLogHost : public LogFileHost {
public:
    // The engine's commands and view: set once the engine exists, cleared before it goes.
    void setEngine(CommControl* comm, const CommRunView* view)
    {
        m_comm = comm;
        m_view = view;
    }
    // The windowed program's dialog and question; none in runs without a window.
    LogFileHost* dialogs = nullptr;

    void refreshMainScreenStatus() override;
    bool quitRequested() const override;
    QString currentTimeStampText() override;
    void showLogError(const QString& text) override;
    bool showStartLoggingDialog() override;
    bool confirmOverwrite(const QString& question) override;

private:
    CommControl* m_comm = nullptr;
    const CommRunView* m_view = nullptr;
};
