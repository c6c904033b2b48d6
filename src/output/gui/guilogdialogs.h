#pragma once
// The windowed side of starting the log files: the Start Logging dialog over the main
// window and the overwrite question. The program's log host hands these two to it.
#include "output/commlogfiles.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class LogDialogServices;
class ProgramOptions;

class GuiLogDialogs : public LogFileHost {
public:
    // All outlive the object; owner may be nullptr.
    GuiLogDialogs(ProgramOptions& options, LogDialogServices& services, QWidget* owner, const QString& appTitle);
    void setAppTitle(const QString& appTitle) { m_appTitle = appTitle; }

    bool showStartLoggingDialog() override;
    bool confirmOverwrite(const QString& question) override;

private:
    ProgramOptions& m_options;
    LogDialogServices& m_services;
    QPointer<QWidget> m_owner;
    QString m_appTitle;
};
