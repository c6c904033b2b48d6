#pragma once
// The dialogs, log files and printing that the main window opens through
// MainWindowDialogs, forwarded to the parts of the program that provide them. One
// object per windowed run, made before Main and installed with frmMain::setDialogs;
// it reaches the run's objects (engine, options, lists) only when a command comes.
#include "mainwindow/mainwindowdialogs.h"

#include <memory>

class ClMyPrinter;
class frmMain;
class GuiLogDialogs;
class LogDialogServices;
class PrintDialogService;
class ProgramMain;
class QtPrintDialogService;

class ProgramDialogs : public MainWindowDialogs {
public:
    ProgramDialogs(ProgramMain& program, frmMain& window);
    ~ProgramDialogs() override;
    ProgramDialogs(const ProgramDialogs&) = delete;
    ProgramDialogs& operator=(const ProgramDialogs&) = delete;

    // ---- logging and printing -----------------------------------------------------------
    bool startLoggingWithDialog() override;
    bool stopLogging(bool ignoreErrors) override;
    bool printCommWindow() override;
    bool printProject() override;
    // Tests answer the log dialogs and the print dialog (nullptr: the real ones).
    void useServices(LogDialogServices* logServices, PrintDialogService* printDialog);

private:
    ProgramMain& m_program;
    frmMain& m_window;

    // ---- logging and printing -----------------------------------------------------------
    ClMyPrinter& printer();
    std::unique_ptr<LogDialogServices> m_logServices;
    std::unique_ptr<GuiLogDialogs> m_logDialogs;
    std::unique_ptr<QtPrintDialogService> m_printDialog;
    LogDialogServices* m_logServicesInUse = nullptr;
    PrintDialogService* m_printDialogInUse = nullptr;
    std::unique_ptr<ClMyPrinter> m_printer; // the run's one printer, made on first use
};
