#pragma once
// The dialogs, log files and printing that the main window opens through
// MainWindowDialogs, forwarded to the parts of the program that provide them. A member
// whose part is not installed answers as the window's default does ("... is not
// available in this version."). One object per windowed run, installed with
// frmMain::setDialogs; it reaches the run's objects (engine, options, lists) only when
// a command comes.
#include "mainwindow/mainwindowdialogs.h"

#include <memory>

class ClDeviceDiscovery;
class ClMyPrinter;
class frmMain;
class GuiLogDialogs;
class LibraryFtdiLister;
class LogDialogServices;
class PrintDialogService;
class ProgramMain;
class QtPrintDialogService;
class SequenceDialogs;
class SettingsDialogs;

class ProgramDialogs : public MainWindowDialogs {
public:
    // Without a program only the parts set one by one answer (tests of one part).
    ProgramDialogs();
    // Every part of a windowed run.
    ProgramDialogs(ProgramMain& program, frmMain& window);
    ~ProgramDialogs() override;
    ProgramDialogs(const ProgramDialogs&) = delete;
    ProgramDialogs& operator=(const ProgramDialogs&) = delete;

    // ---- settings dialogs ------------------------------------------------------------
    void setSettingsDialogs(SettingsDialogs* dialogs) { m_settings = dialogs; }
    bool showProjectSettings(int tab) override;
    bool showOptions(int tab) override;
    bool showExpertOptions(int tab) override;

    // ---- sequence dialogs -------------------------------------------------------------------
    bool showEditSendSequence(int index) override;
    bool showEditReceiveSequence(int index) override;
    bool showFind() override;
    void closeFindDialog() override;
    void resetFindDialogState() override;
    void sequenceListsChanged() override;
    // The edit dialogs, Find and the wildcard parameter dialog of the run (nullptr
    // without a program); the engine asks the wildcard values through it.
    SequenceDialogs* sequenceDialogs() { return m_sequenceDialogs.get(); }

    // ---- logging and printing -----------------------------------------------------------
    bool startLoggingWithDialog() override;
    bool stopLogging(bool ignoreErrors) override;
    bool printCommWindow() override;
    bool printProject() override;
    // Tests answer the log dialogs and the print dialog (nullptr: the real ones).
    void useServices(LogDialogServices* logServices, PrintDialogService* printDialog);

private:
    ProgramMain* m_program = nullptr;
    frmMain* m_window = nullptr;

    // ---- settings dialogs ------------------------------------------------------------
    // The devices of the Project Settings dialog, over the run's helper library.
    std::unique_ptr<LibraryFtdiLister> m_ftdi;
    std::unique_ptr<ClDeviceDiscovery> m_devices;
    std::unique_ptr<SettingsDialogs> m_ownSettings;
    SettingsDialogs* m_settings = nullptr;

    // ---- sequence dialogs -------------------------------------------------------------------
    std::unique_ptr<SequenceDialogs> m_sequenceDialogs;

    // ---- logging and printing -----------------------------------------------------------
    ClMyPrinter& printer();
    std::unique_ptr<LogDialogServices> m_logServices;
    std::unique_ptr<GuiLogDialogs> m_logDialogs;
    std::unique_ptr<QtPrintDialogService> m_printDialog;
    LogDialogServices* m_logServicesInUse = nullptr;
    PrintDialogService* m_printDialogInUse = nullptr;
    std::unique_ptr<ClMyPrinter> m_printer; // the run's one printer, made on first use
};
