#pragma once
// The main window: the program's one top-level window and the owner of its main
// loop. It serves the engine (MainWindowServices), the project files and the options
// (ProjectHost, OptionsHost), turns every user action into a command, and shows the
// run state in the caption, menus, toolbar, status bar and the labels above the four
// communication windows.
//
// Closing the window only asks, saves and stops: the program's objects are released
// after the main loop has returned (unloadMainWindow), because a close may arrive
// while a script or a waiting command is still using them.
//
// Everything runs on the UI thread; user events run inside main-loop steps.
#include "app/programwindow.h"
#include "comm/mainwindowservices.h"
#include "mainwindow/mainwindowdialogs.h"
#include "settings/dialogs/settingsdialoghost.h"
#include "settings/optionshost.h"
#include "settings/projecthost.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>

class CommControl;
class CommRunView;
class CommWindowPane;
class DocumentationPane;
class LinkLabel;
class LoggingServices;
class ModemLinePanel;
class MonitorPlatform;
class PictureLink;
class ProductServices;
class ProgramOptions;
class ProjectLifecycle;
class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QTextEdit;
class QTimer;
class QToolBar;
class ScriptingServices;
class SequenceListPreview;
class SequenceLists;
class StatusPanelBar;
struct Tweaks;
struct UserOptions;

class frmMain : public QMainWindow,
                public MainWindowServices,
                public ProjectHost,
                public OptionsHost,
                public ProgramWindow,
                public SettingsDialogHost {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- the window of a run -------------------------------------------------------
    MainWindowServices& windowServices() override { return *this; }
    ProjectHost& projectHost() override { return *this; }
    OptionsHost& optionsHost() override { return *this; }
    void attach(const ProgramParts& parts) override;
    void detach() override;

    // The dialogs and file commands of other parts (nullptr: none of them).
    void setDialogs(MainWindowDialogs* dialogs);
    MainWindowDialogs& dialogs() { return *m_dialogs; }

    // Polled by the main loop and the command dispatch: true ends the program as the
    // system would (nothing asked, nothing saved), e.g. on a termination signal.
    std::function<bool()> systemCloseRequest;
    // Answers message boxes instead of showing them (tests); unset: modal boxes.
    std::function<MessageAnswer(const MessageBoxRequest&)> messageBoxAnswer;

    // ---- life of the window ----------------------------------------------------------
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
    // Stops communication and asks a running script to stop.
    void execUserStop();
    void updateAfterOptionsChanged() override;
    void setToolbarIconSet(int& set);
    void scaleToolbarImageLists();

    // ---- main-loop step ---------------------------------------------------------------
    void updateAdditionalIndicators() override;
    void copyCommWindowBuffers() override;
    void clearCommWindowTexts() override;
    void executeToolbarCommand() override;

    // ---- commands -----------------------------------------------------------------------
    // Stores a command key; a later key overwrites one that has not run.
    void storeCommand(const QString& key) { pendingCommand = key; }
    // The window's key handler: the key code left (0 when swallowed).
    int Form_KeyDown(int keyCode, int shift);
    // The console's character part: 0 when the character was sent.
    int Form_KeyPress(int keyAscii);
    int handleConsoleKeyDown(int keyCode, int shift);
    void showProjectSettings(int tab);
    void showOptions(int tab);
    void showExpertOptions(int tab);
    void startLogging();
    void stopLogging(bool ignoreErrors);
    void startSnapshotMode();
    void stopSnapshotMode();
    void keyboardConsoleOn();
    void keyboardConsoleOff();
    void findCommand();
    // The communication windows and the sequence lists show this representation.
    void setSequencesDisplayMode(int representation);

    // ---- state display ----------------------------------------------------------------
    void setMainScreenDisplayStatus() override;
    void setWindowCaption() override;
    void updateCommandStates();
    void setStatusBar();
    void updateCommStatusPanel();
    void placeStatusLinesPanel();
    void updateStatusLinesIndicators(bool force);
    void setAdditionalClickLabels() override;
    void TimerAnimation_Timer();
    void setDocAndScriptVisibility(bool visible);
    void setSequenceVisibility(bool visible) override;
    void EnableSave() override;
    void DisableSave() override;

    // ---- engine services ------------------------------------------------------------------
    void closeFindDialog() override;
    void ModifyAction(int index, const QString& name, const QString& sequenceText, const QString& attribute) override;
    void setBusyPointer(bool busy) override;
    QString windowCaption() const override;
    MessageAnswer showMessageBox(const MessageBoxRequest& request) override;

    // ---- project files --------------------------------------------------------------------
    void showCriticalMessage(const QString& text) override;
    void showWarningMessage(const QString& text) override;
    void showMessage(const QString& text, ListMessageIcon icon, const QString& title) override;
    void RefreshSendSeqList1() override;
    void RefreshReceiveSeqList1() override;
    void resetFindDialogState() override;
    void ResetSequenceDoc() override;
    bool LoadDocumentation(const QString& documentationFile, bool addToExistingProject, int actionIdStartOffset,
                           int eventIdStartOffset) override;
    bool SaveDocumentation(const QString& documentationFile) override;
    void clearDocumentation() override;
    bool documentationIsEmpty() override;
    // The documentation pane shows a sequence's text ((i, -1) Send, (-1, j) Receive)
    // or, for any other pair, the project notes; the shown text is kept first.
    void selectDocumentationSubject(int sendIndex, int receiveIndex);
    void setDocumentationLock(bool isLocked);
    bool VerifyIfSaveActualScript(bool forAutoProject) override;
    void showScript() override;
    void setScriptEditorLock() override;
    void closeExternalEditor() override;
    QString scriptEditorText() const override;
    void setScriptEditorText(const QString& text) override;

    // ---- options ---------------------------------------------------------------------------
    void loadWindowLayout(const SettingsStore& store) override;
    void saveWindowLayout();
    void applyChannelSettings(const CommSettings& settings) override;
    bool isNetworkSocket(int channelIndex) const override;
    QString channelSettings(int channelIndex) const override;
    void showRecentSeparator(RecentListKind kind) override;
    void showRecentItem(RecentListKind kind, int index, const QString& caption) override;
    // The monitors the placement is checked against (nullptr: the application's screens).
    MonitorPlatform* monitorPlatform = nullptr;

    // ---- settings dialogs -------------------------------------------------------------------
    QWidget* dialogOwner() override { return this; }
    void clearDisplayOverload() override;
    void showHelpTopic(int contextId) override;

    // ---- the run's objects (attached) -------------------------------------------------------
    CommControl& comm() const { return *m_comm; }
    const CommRunView& runView() const { return *m_run; }
    bool attached() const { return m_comm != nullptr; }
    UserOptions& options() const;
    ProgramOptions& programOptions() const { return *m_options; }
    SequenceLists& lists() const { return *m_lists; }
    LoggingServices& logging() const { return *m_logging; }
    ScriptingServices& scripting() const { return *m_scripting; }
    const Tweaks& tweaks() const;
    int scriptState() const;
    int loggingState() const;
    bool commRunning() const;
    int currentCommWindow() const;

    // ---- fields of the window --------------------------------------------------------------
    QString pendingCommand;
    bool mainLoopRunning = false;
    int toolbarIconSet = 0;
    bool nonmodalFindFormVisible = false;
    bool projectModified = false;
    bool sequenceListsVisible = true;
    bool docAreaVisible = true;
    int findStartPosition = 0;
    bool displayOverloadNotified = false;
    double lastIndicatorUpdate = 0;
    int animationPicture = 0;
    bool overloadBlinkOn = false;
    // Set when the program was ended from outside (nothing saved).
    bool endedFromOutside = false;
    // The text of the short notice beside the toolbar ("... is not available").
    QString noticeText() const;

    // ---- controls ---------------------------------------------------------------------------
    QToolBar* tbToolBar = nullptr;
    QHash<QString, QAction*> toolbarButtons; // by command key
    QAction* sepIndex4 = nullptr;
    StatusPanelBar* sbStatusBar = nullptr;
    ModemLinePanel* picFlowControl = nullptr;
    CommWindowPane* commPane = nullptr;
    LinkLabel* lblClickContentsFilter = nullptr;
    LinkLabel* lblClickExpertSettings = nullptr;
    LinkLabel* lblClickKeyboardConsole = nullptr;
    SequenceListPreview* SendSeqList1 = nullptr;
    SequenceListPreview* ReceiveSeqList1 = nullptr;
    QWidget* picSendSequenceDeactivated = nullptr;
    QLabel* lblClickShowHideSequence = nullptr;
    LinkLabel* lblClickShowHideDoc = nullptr;
    QTabBar* tsTabDocAndScript = nullptr;
    QTextEdit* rtfDoc = nullptr;
    DocumentationPane* docPane = nullptr;
    QPlainTextEdit* rtfScript = nullptr;
    QTimer* TimerAnimation = nullptr;

    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuRun = nullptr;
    QMenu* mnuTools = nullptr;
    QMenu* mnuScripting = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuRunStartCommunication = nullptr;
    QAction* mnuRunStopCommunication = nullptr;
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

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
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
    void statusPanelDoubleClick(int panel);
    void toggleStatusLine(int index);
    void setStatusLineIndicator(int index, bool lineOn, bool force);
    void applyUserShortcuts();
    void scriptRunCommand();
    void scriptBreakCommand();
    void helpContents();

    CommControl* m_comm = nullptr;
    const CommRunView* m_run = nullptr;
    ProductServices* m_product = nullptr;
    const Tweaks* m_tweaks = nullptr;
    ProgramOptions* m_options = nullptr;
    ProjectLifecycle* m_lifecycle = nullptr;
    SequenceLists* m_lists = nullptr;
    LoggingServices* m_logging = nullptr;
    ScriptingServices* m_scripting = nullptr;

    MainWindowDialogs m_noDialogs;
    MainWindowDialogs* m_dialogs = &m_noDialogs;

    QSplitter* m_columns = nullptr;
    QSplitter* m_rightColumn = nullptr;
    QSplitter* m_listSplitter = nullptr;
    QWidget* m_sequenceColumn = nullptr;
    QWidget* m_collapsedColumn = nullptr;
    QStackedWidget* m_sendStack = nullptr;
    QStackedWidget* m_docStack = nullptr;
    QWidget* m_docArea = nullptr;
    QLabel* m_docTitle = nullptr;
    QLabel* m_notice = nullptr;
    QTimer* m_noticeTimer = nullptr;
    QWidget* m_flowRow = nullptr;
    QString m_scriptText;

    bool m_queryUnloadDone = false;
    bool m_unloaded = false;
    bool m_closingByProgram = false;
    int m_busyDepth = 0;
    QList<int> m_docSizesBeforeMinimize;
};
