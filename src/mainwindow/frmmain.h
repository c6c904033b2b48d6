#pragma once
// The main window: the program's one top-level window and the owner of its main
// loop. It serves the engine (MainWindowServices) and start-up (ProgramWindow), turns
// every user action into a command, and shows the run state in the caption, menus and
// toolbar. Its parts do the rest: the communication window pane, the documentation
// pane, the script editor pane, the status display, and the hosts of the project files
// and of the options. The parts and the dialogs see the window only as PaneHost.
//
// Closing the window only asks, saves and stops: the program's objects are released
// after the main loop has returned (unloadMainWindow), because a close may arrive
// while a script or a waiting command is still using them.
//
// Everything runs on the UI thread; user events run inside main-loop steps.
#include "mainwindow/mainwindowdialogs.h"
#include "mainwindow/panehost.h"
#include "mainwindow/programwindow.h"
#include "model/mainwindowservices.h"

#include <QHash>
#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class CommWindowPane;
class CommonDialog;
class DocumentationPane;
class ElidedLabel;
class LinkLabel;
class MonitorPlatform;
class PrintHost;
class ProjectCommands;
class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTimer;
class QToolBar;
class ScriptEditorPane;
class ScriptRunWindow;
class SequenceDialogHost;
class SequenceListPanes;
class SettingsStore;
class StatusDisplay;
struct UserOptions;
namespace vbs {
class DialogHost;
}

class frmMain : public QMainWindow, public MainWindowServices, public ProgramWindow, public PaneHost {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- the window of a run (ProgramWindow) -----------------------------------------
    MainWindowServices& windowServices() override { return *this; }
    ProjectHost& projectHost() override;
    OptionsHost& optionsHost() override;
    void attach(const ProgramParts& parts) override;
    void detach() override;
    ScriptWindow* scriptWindow() override;

    // The dialogs and file commands of other parts (nullptr: none of them).
    void setDialogs(MainWindowDialogs* dialogs);
    // Polled by the main loop and the command dispatch: true ends the program as the
    // system would (nothing asked, nothing saved), e.g. on a termination signal.
    void setSystemCloseRequest(std::function<bool()> request) { m_systemCloseRequest = std::move(request); }
    // Answers message boxes instead of showing them (tests); unset: modal boxes.
    void setMessageBoxAnswer(std::function<MessageAnswer(const MessageBoxRequest&)> answer)
    {
        m_messageBoxAnswer = std::move(answer);
    }
    // Answers the script's MsgBox and InputBox instead of showing them (tests); nullptr:
    // modal boxes over the window.
    void setScriptDialogs(vbs::DialogHost* dialogs);
    // The monitors the placement is checked against (nullptr: the application's screens).
    void setMonitorPlatform(MonitorPlatform* platform) { m_monitorPlatform = platform; }
    // What printing sees of the window: the documentation's buffer and the shown
    // communication window.
    PrintHost& printHost();
    // What the sequence dialogs see of the window.
    SequenceDialogHost& sequenceDialogHost();

    // ---- life of the window (MainWindowServices) ---------------------------------------
    void loadMainWindow() override;
    void showMainWindow() override;
    void setWindowState(int state) override;
    void showWelcomeDialog() override;
    bool OpenExistingScript(const QString& scriptPathAndName, bool autoLoadProject) override;
    void MainLoop() override;
    void unloadMainWindow() override;

    enum class UnloadReason { User, Program, System };
    // The closing questions and saves; true when the close was cancelled.
    bool QueryUnload(UnloadReason reason);
    void setToolbarIconSet(int& set);
    void scaleToolbarImageLists();

    // ---- main-loop step ---------------------------------------------------------------
    void updateAdditionalIndicators() override;
    void copyCommWindowBuffers() override;
    void clearCommWindowTexts() override;
    void executeToolbarCommand() override;

    // ---- commands -----------------------------------------------------------------------
    void storeCommand(const QString& key) override { m_pendingCommand = key; }
    // The command key waiting for the next step ("" when none).
    const QString& pendingCommand() const { return m_pendingCommand; }
    void execUserStop() override;
    // The window's key handler: the key code left (0 when swallowed).
    int Form_KeyDown(int keyCode, int shift);
    // The console's character part: 0 when the character was sent.
    int Form_KeyPress(int keyAscii);
    int handleConsoleKeyDown(int keyCode, int shift) override;
    void showProjectSettings(int tab);
    void showOptions(int tab);
    void showExpertOptions(int tab);
    // ---- project file commands, About, Welcome (frmmain_files.cpp) -------------------------
    // The commands while the window serves a run (nullptr otherwise).
    ProjectCommands* projectCommands() const;
    // The file dialog of the commands (nullptr: the program's own).
    void setCommonDialog(CommonDialog* dialog);
    // The save question: true when the caller may replace or close the project.
    bool VerifyIfSaveActualProject(bool forAutoScript);
    void showAboutDialog();
    void openRecentProject(int index);
    // The desktop session ends; true when the user cancelled (the session should wait).
    bool endOfSession(bool interactionAllowed);
    void startLogging();
    void stopLogging(bool ignoreErrors) override;
    void startSnapshotMode();
    void stopSnapshotMode() override;
    void keyboardConsoleOn();
    void keyboardConsoleOff() override;
    void findCommand();
    void setSequencesDisplayMode(int representation) override;

    // ---- state display ----------------------------------------------------------------
    void setMainScreenDisplayStatus() override;
    void updateCommandStates();
    void setStatusBar();
    void setAdditionalClickLabels() override;
    void TimerAnimation_Timer();
    void setDocAndScriptVisibility(bool visible) override;
    void setSequenceVisibility(bool visible) override;
    void EnableSave() override;
    void selectDocumentationSubject(int sendIndex, int receiveIndex) override;
    void setDocumentationLock(bool isLocked);
    // The script editor, its output and file commands.
    ScriptEditorPane& scriptPane() const { return *m_scriptPane; }
    // The text of the short notice beside the toolbar ("... is not available").
    QString noticeText() const;

    // ---- state of the window -------------------------------------------------------------
    bool mainLoopRunning() const { return m_mainLoopRunning; }
    bool projectModified() const override { return m_projectModified; }
    bool docAreaVisible() const override { return m_docAreaVisible; }
    bool sequenceListsVisible() const { return m_sequenceListsVisible; }
    int findStartPosition() const { return m_findStartPosition; }
    // The activity picture the status bar shows (1..10).
    int activityPicture() const;
    // Set when the program was ended from outside (nothing saved).
    bool endedFromOutside() const { return m_endedFromOutside; }
    int currentCommWindow() const override;
    void setCurrentCommWindow(int index) override;
    void displayOverloadChanged(bool overloaded) override;

    // ---- engine services (MainWindowServices) ---------------------------------------------
    void closeFindDialog() override;
    void ModifyAction(int index, const QString& name, const QString& sequenceText, const QString& attribute) override;
    void setBusyPointer(bool busy) override;
    QString windowCaption() const override;
    MessageAnswer showMessageBox(const MessageBoxRequest& request) override;

    // ---- panes and dialogs (PaneHost) ------------------------------------------------------
    const ProgramParts* run() const override { return m_run ? &*m_run : nullptr; }
    void showCriticalMessage(const QString& text) override;
    bool windowShown() const override { return isVisible(); }
    bool documentationTabSelected() const override;
    void selectDocumentationTab() override;
    QTextCursor commWindowSelection() const override;
    void setFindStartPosition(int position) override { m_findStartPosition = position; }
    QWidget* dialogOwner() override { return this; }
    void updateAfterOptionsChanged() override;
    void clearDisplayOverload() override;
    void showHelpTopic(int contextId) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class ProjectFiles;
    class OptionsPart;
    class SequenceDialogPart;
    class FileCommandsPart;

    // The run's objects, shorthand while attached.
    UserOptions& options() const;
    int scriptState() const;
    int loggingState() const;
    bool commRunning() const;

    void buildWindow();
    void buildMenus();
    void buildToolbar();
    QWidget* buildSequenceColumn();
    QWidget* buildDocArea();
    QString docTitleText() const;
    void toolbarClick(const QString& key);
    // Sets an item's own enabled state; the item acts only while its menu is enabled too.
    void setItemEnabled(QAction* item, bool enabled);
    void setMenuEnabled(QMenu* menu, bool enabled);
    void notAvailable(const QString& what);
    void pollSystemCloseRequest();
    bool handleKeyPress(QKeyEvent* event, QWidget* target);
    void applyUserShortcuts();
    void scriptRunCommand();
    void scriptBreakCommand();
    void helpContents();
    void loadWindowLayout(const SettingsStore& store);
    void placeSplitters();
    void saveWindowLayout();
    void setWindowCaption();
    // The EditSendSeq and EditReceiveSeq commands.
    void editSequenceCommand(bool sendList);

    // ---- the run ---------------------------------------------------------------------------
    std::optional<ProgramParts> m_run;
    MainWindowDialogs m_noDialogs;
    MainWindowDialogs* m_dialogs = &m_noDialogs;
    std::function<bool()> m_systemCloseRequest;
    std::function<MessageAnswer(const MessageBoxRequest&)> m_messageBoxAnswer;
    MonitorPlatform* m_monitorPlatform = nullptr;

    // ---- parts --------------------------------------------------------------------------------
    std::unique_ptr<ProjectFiles> m_projectFiles;
    std::unique_ptr<OptionsPart> m_optionsPart;
    std::unique_ptr<SequenceDialogPart> m_sequenceDialogPart;
    std::unique_ptr<FileCommandsPart> m_fileCommands;
    CommWindowPane* m_commPane = nullptr;
    DocumentationPane* m_docPane = nullptr;
    ScriptEditorPane* m_scriptPane = nullptr;
    std::unique_ptr<ScriptRunWindow> m_scriptRun;
    StatusDisplay* m_status = nullptr;

    // ---- state --------------------------------------------------------------------------------
    QString m_pendingCommand;
    bool m_mainLoopRunning = false;
    int m_toolbarIconSet = 0;
    bool m_projectModified = false;
    bool m_sequenceListsVisible = true;
    bool m_docAreaVisible = true;
    int m_findStartPosition = 0;
    bool m_endedFromOutside = false;
    bool m_queryUnloadDone = false;
    bool m_unloaded = false;
    bool m_closingByProgram = false;
    int m_busyDepth = 0;
    QList<int> m_docSizesBeforeMinimize;
    // Splitter positions of the stored layout (pixels in the window) and the window
    // size they belong to, until the window is laid out and they can be placed.
    struct SplitterPositions {
        int v = 0;
        int h = 0;
        int d = 0;
        QSize window;
    };
    std::optional<SplitterPositions> m_pendingSplitters;

    // ---- controls ------------------------------------------------------------------------------
    QToolBar* m_toolBar = nullptr;
    QHash<QString, QAction*> m_toolbarButtons; // by command key
    QAction* m_sepIndex4 = nullptr;
    SequenceListPanes* m_listPanes = nullptr;
    QWidget* m_sendDeactivated = nullptr;
    QLabel* m_showHideSequence = nullptr;
    LinkLabel* m_showHideDoc = nullptr;
    QTabBar* m_docAndScriptTabs = nullptr;
    QSplitter* m_columns = nullptr;
    QSplitter* m_rightColumn = nullptr;
    QSplitter* m_listSplitter = nullptr;
    QWidget* m_sequenceColumn = nullptr;
    QWidget* m_collapsedColumn = nullptr;
    QStackedWidget* m_sendStack = nullptr;
    QStackedWidget* m_docStack = nullptr;
    QWidget* m_docArea = nullptr;
    ElidedLabel* m_docTitle = nullptr;
    QLabel* m_notice = nullptr;
    QAction* m_noticeAction = nullptr;
    QTimer* m_noticeTimer = nullptr;

    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuRun = nullptr;
    QMenu* mnuTools = nullptr;
    QMenu* mnuScripting = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuScriptingSaveScript = nullptr;
    QAction* mnuToolsStartLogging = nullptr;
    QAction* mnuToolsStopLogging = nullptr;
    QAction* mnuToolsStartSnapshotMode = nullptr;
    QAction* mnuToolsStopSnapshotMode = nullptr;
    QAction* mnuToolsConsoleOn = nullptr;
    QAction* mnuToolsConsoleOff = nullptr;
    QAction* mnuShowDocArea = nullptr;
    QAction* mnuShowSequenceArea = nullptr;
    QAction* mnuTopLevelStopCommunication = nullptr;
    QAction* mnuTopLevelStopScript = nullptr;
    QAction* mnuTopLevelBreakScript = nullptr;
    QAction* mnuTopLevelContinueScript = nullptr;
    std::array<QAction*, 4> mnuRecentProject{};
    std::array<QAction*, 4> mnuRecentScript{};
    QAction* mnuRecentProjectSeparator = nullptr;
    QAction* mnuRecentScriptSeparator = nullptr;
};
