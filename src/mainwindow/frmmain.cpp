// The main window: its controls, loading, the main loop, closing and unloading, the
// re-application of options, and the services it gives the project files and options.
#include "mainwindow/frmmain.h"

#include "comm/engineinterfaces.h"
#include "comm/loggingservices.h"
#include "comm/productinfo.h"
#include "comm/scriptingservices.h"
#include "buildconfig.h"
#include "core/process.h"
#include "core/sequencelists.h"
#include "core/shortcuts.h"
#include "mainwindow/commwindowpane.h"
#include "mainwindow/documentationpane.h"
#include "mainwindow/sequencelistpreview.h"
#include "mainwindow/statuswidgets.h"
#include "mainwindow/windowpictures.h"
#include "settings/dialogs/monitors.h"
#include "settings/dialogs/windowlayout.h"
#include "settings/programoptions.h"
#include "settings/projectlifecycle.h"
#include "settings/settingsstore.h"
#include "settings/windowplacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int kHelpContextMainWindow = 31;
constexpr int kNoticeMs = 4000;
constexpr double kTwipsPerInch = 1440.0;
constexpr double kDesignTwipsPerPixel = 15.0;
constexpr int kActivityTimerMs = 603;

int toPixels(double twips) { return static_cast<int>(std::lround(twips / kDesignTwipsPerPixel)); }
float toTwips(int pixels) { return static_cast<float>(pixels * kDesignTwipsPerPixel); }

QLabel* titleLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}
} // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    buildWindow();
    // Key preview: every key of the window reaches the window's key handler first.
    qApp->installEventFilter(this);
#if QT_CONFIG(sessionmanager)
    // The desktop session ends: nothing is asked and nothing saved, but everything stops.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this] { QueryUnload(UnloadReason::System); });
#endif
}

frmMain::~frmMain()
{
    qApp->removeEventFilter(this);
    while (m_busyDepth > 0) {
        QApplication::restoreOverrideCursor();
        --m_busyDepth;
    }
}

void frmMain::attach(const ProgramParts& parts)
{
    m_comm = &parts.comm;
    m_run = &parts.commView;
    m_product = &parts.product;
    m_tweaks = &parts.tweaks;
    m_options = &parts.options;
    m_lifecycle = &parts.lifecycle;
    m_lists = &parts.lists;
    m_logging = &parts.logging;
    m_scripting = &parts.scripting;
}

void frmMain::detach()
{
    docPane->detach();
    m_comm = nullptr;
    m_run = nullptr;
    m_product = nullptr;
    m_tweaks = nullptr;
    m_options = nullptr;
    m_lifecycle = nullptr;
    m_lists = nullptr;
    m_logging = nullptr;
    m_scripting = nullptr;
}

void frmMain::setDialogs(MainWindowDialogs* dialogs) { m_dialogs = dialogs ? dialogs : &m_noDialogs; }

UserOptions& frmMain::options() const { return m_options->values; }

const Tweaks& frmMain::tweaks() const { return *m_tweaks; }

int frmMain::scriptState() const { return m_scripting ? m_scripting->scriptState() : SCRIPT_IDLE; }

int frmMain::loggingState() const { return m_logging ? m_logging->loggingState() : LOGGING_OFF; }

bool frmMain::commRunning() const { return m_comm && m_run->commRunning(); }

int frmMain::currentCommWindow() const
{
    return m_options ? std::clamp(m_options->values.textSetup.currentCommWindow, 0, 3) : 0;
}

QString frmMain::noticeText() const { return m_notice->isVisible() ? m_notice->text() : QString(); }

void frmMain::notAvailable(const QString& what)
{
    m_notice->setText(what + QStringLiteral(" is not available in this version."));
    m_notice->show();
    m_noticeTimer->start(kNoticeMs);
}

// ---- controls ------------------------------------------------------------------------------------

void frmMain::buildWindow()
{
    setWindowIcon(applicationIcon());
    setWindowTitle(getApplicationTitle());
    buildMenus();
    buildToolbar();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(3);

    sbStatusBar = new StatusPanelBar(central);
    layout->addWidget(sbStatusBar);
    connect(sbStatusBar, &StatusPanelBar::panelDoubleClicked, this, &frmMain::statusPanelDoubleClick);

    m_flowRow = new QWidget(central);
    auto* flowLayout = new QHBoxLayout(m_flowRow);
    flowLayout->setContentsMargins(0, 0, 0, 0);
    flowLayout->addStretch(1);
    picFlowControl = new ModemLinePanel(m_flowRow);
    flowLayout->addWidget(picFlowControl);
    picFlowControl->hide();
    m_flowRow->hide();
    layout->addWidget(m_flowRow);
    connect(picFlowControl, &ModemLinePanel::lineDoubleClicked, this, &frmMain::toggleStatusLine);

    m_columns = new QSplitter(Qt::Horizontal, central);
    m_columns->setChildrenCollapsible(false);
    m_collapsedColumn = new QWidget(m_columns);
    {
        auto* v = new QVBoxLayout(m_collapsedColumn);
        v->setContentsMargins(0, 0, 0, 0);
        auto* restore = new LinkLabel(QStringLiteral(">|"), m_collapsedColumn);
        restore->setToolTip(QStringLiteral("Hide/Show Sequence Lists"));
        connect(restore, &LinkLabel::clicked, this, [this] { setSequenceVisibility(!sequenceListsVisible); });
        v->addWidget(restore);
        for (int i = 0; i < 2; ++i) {
            auto* picture = new LinkLabel(QString(), m_collapsedColumn);
            picture->setPixmap(toolbarPicture(QStringLiteral("collapsed"), kToolbarSetLarge).scaled(16, 80));
            picture->setFrameStyle(QFrame::Box);
            connect(picture, &LinkLabel::clicked, this, [this] { setSequenceVisibility(!sequenceListsVisible); });
            v->addWidget(picture, 0, Qt::AlignHCenter);
            v->addStretch(1);
        }
    }
    m_collapsedColumn->hide();
    m_sequenceColumn = buildSequenceColumn();
    m_rightColumn = new QSplitter(Qt::Vertical, m_columns);
    m_rightColumn->setChildrenCollapsible(false);
    commPane = new CommWindowPane(*this, m_rightColumn);
    m_docArea = buildDocArea();
    m_rightColumn->addWidget(m_docArea);
    m_columns->addWidget(m_collapsedColumn);
    m_columns->addWidget(m_sequenceColumn);
    m_columns->addWidget(m_rightColumn);
    m_columns->setStretchFactor(1, 3);
    m_columns->setStretchFactor(2, 7);
    m_rightColumn->setStretchFactor(0, 7);
    m_rightColumn->setStretchFactor(1, 3);
    layout->addWidget(m_columns, 1);
    setCentralWidget(central);

    lblClickContentsFilter = new LinkLabel(QString(), commPane);
    lblClickExpertSettings = new LinkLabel(QString(), commPane);
    lblClickKeyboardConsole = new LinkLabel(QStringLiteral("Keyboard Console on - click to turn off"), commPane);
    for (LinkLabel* label : {lblClickContentsFilter, lblClickExpertSettings, lblClickKeyboardConsole}) {
        commPane->linkRow->addWidget(label);
        label->hide();
    }
    connect(lblClickContentsFilter, &LinkLabel::clicked, this,
            [this] { storeCommand(QStringLiteral("ProjectSettings3")); });
    connect(lblClickExpertSettings, &LinkLabel::clicked, this, [this] {
        storeCommand(lblClickExpertSettings->text().contains(QStringLiteral("update")) ? QStringLiteral("ExpOptions2")
                                                                                       : QStringLiteral("ExpOptions"));
    });
    connect(lblClickKeyboardConsole, &LinkLabel::clicked, this, &frmMain::keyboardConsoleOff);

    TimerAnimation = new QTimer(this);
    TimerAnimation->setInterval(kActivityTimerMs);
    connect(TimerAnimation, &QTimer::timeout, this, &frmMain::TimerAnimation_Timer);
    TimerAnimation->start();

    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    connect(m_noticeTimer, &QTimer::timeout, m_notice, &QLabel::hide);
    resize(1100, 720);
}

QWidget* frmMain::buildSequenceColumn()
{
    auto* column = new QWidget(m_columns);
    auto* v = new QVBoxLayout(column);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(titleLabel(QStringLiteral(" Send Sequences"), column));
    titleRow->addStretch(1);
    auto* hide = new LinkLabel(QStringLiteral("|<"), column);
    QFont f = hide->font();
    f.setBold(true);
    hide->setFont(f);
    hide->setToolTip(QStringLiteral("Hide/Show Sequence Lists"));
    connect(hide, &LinkLabel::clicked, this, [this] { setSequenceVisibility(!sequenceListsVisible); });
    lblClickShowHideSequence = hide;
    titleRow->addWidget(hide);
    v->addLayout(titleRow);

    m_listSplitter = new QSplitter(Qt::Vertical, column);
    m_listSplitter->setChildrenCollapsible(false);
    m_sendStack = new QStackedWidget(m_listSplitter);
    SendSeqList1 = new SequenceListPreview(SequenceListPreview::Kind::Send, m_sendStack);
    m_sendStack->addWidget(SendSeqList1);
    picSendSequenceDeactivated = new QWidget(m_sendStack);
    {
        auto* pv = new QVBoxLayout(picSendSequenceDeactivated);
        auto* text = new QLabel(QStringLiteral("Sending sequences is not possible with the currently selected "
                                               "communication mode (Receive Only). Click here to "),
                                picSendSequenceDeactivated);
        text->setWordWrap(true);
        pv->addWidget(text);
        auto* link = new PictureLink(toolbarPicture(QStringLiteral("link"), kToolbarSetNormal),
                                     QStringLiteral("Change Communication Mode"), picSendSequenceDeactivated);
        connect(link, &PictureLink::clicked, this, [this] {
            execUserStop();
            storeCommand(QStringLiteral("ProjectSettings"));
        });
        pv->addWidget(link);
        pv->addStretch(1);
    }
    m_sendStack->addWidget(picSendSequenceDeactivated);
    m_listSplitter->addWidget(m_sendStack);

    auto* receiveBlock = new QWidget(m_listSplitter);
    auto* rv = new QVBoxLayout(receiveBlock);
    rv->setContentsMargins(0, 4, 0, 0);
    rv->setSpacing(2);
    rv->addWidget(titleLabel(QStringLiteral(" Receive Sequences"), receiveBlock));
    ReceiveSeqList1 = new SequenceListPreview(SequenceListPreview::Kind::Receive, receiveBlock);
    rv->addWidget(ReceiveSeqList1, 1);
    m_listSplitter->addWidget(receiveBlock);
    v->addWidget(m_listSplitter, 1);
    return column;
}

QWidget* frmMain::buildDocArea()
{
    auto* area = new QWidget(m_rightColumn);
    auto* v = new QVBoxLayout(area);
    v->setContentsMargins(0, 2, 0, 0);
    v->setSpacing(2);
    auto* header = new QHBoxLayout;
    tsTabDocAndScript = new QTabBar(area);
    tsTabDocAndScript->setDrawBase(false);
    tsTabDocAndScript->setExpanding(false);
    header->addWidget(tsTabDocAndScript);
    header->addStretch(1);
    m_docTitle = titleLabel(QStringLiteral("Documentation"), area);
    m_docStack = new QStackedWidget(area);
    docPane = new DocumentationPane(*this, m_docStack, area);
    header->addWidget(docPane->lockIcons);
    header->addWidget(m_docTitle);
    lblClickShowHideDoc = new LinkLabel(QStringLiteral("v"), area);
    QFont f = lblClickShowHideDoc->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    lblClickShowHideDoc->setFont(f);
    connect(lblClickShowHideDoc, &LinkLabel::clicked, this, [this] { setDocAndScriptVisibility(!docAreaVisible); });
    header->addWidget(lblClickShowHideDoc);
    v->addLayout(header);

    rtfDoc = docPane->rtfDoc;
    m_docStack->addWidget(rtfDoc);
    rtfScript = new QPlainTextEdit(m_docStack);
    rtfScript->setReadOnly(true);
    rtfScript->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    rtfScript->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_docStack->addWidget(rtfScript);
    v->addWidget(m_docStack, 1);
    connect(tsTabDocAndScript, &QTabBar::currentChanged, this, [this](int index) {
        m_docStack->setCurrentIndex(std::clamp(index, 0, 1));
        m_docTitle->setText(index == 1 ? QStringLiteral("Script") : docTitleText());
        if (!docAreaVisible && index >= 0 && mainLoopRunning)
            setDocAndScriptVisibility(true);
        setDocumentationLock(true);
    });
    connect(docPane, &DocumentationPane::titleChanged, this, [this] {
        if (tsTabDocAndScript->currentIndex() != 1)
            m_docTitle->setText(docTitleText());
    });
    return area;
}

void frmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    auto add = [this](QMenu* menu, const QString& caption, const QKeySequence& shortcut, auto handler) {
        QAction* a = menu->addAction(caption);
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
        a->setProperty("itemEnabled", true);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };

    mnuFile = bar->addMenu(QStringLiteral("&File"));
    add(mnuFile, QStringLiteral("&New Project"), QKeySequence(Qt::CTRL | Qt::Key_N), [this] {
        if (!m_dialogs->execProjectNew())
            notAvailable(QStringLiteral("New Project"));
    });
    add(mnuFile, QStringLiteral("&Open Project..."), QKeySequence(Qt::CTRL | Qt::Key_O), [this] {
        if (!m_dialogs->execOpenProjectDialog(QString(), false))
            notAvailable(QStringLiteral("Open Project"));
    });
    add(mnuFile, QStringLiteral("Import Sequence List..."), {}, [this] {
        if (!m_dialogs->execOpenProjectDialog(QString(), true))
            notAvailable(QStringLiteral("Import Sequence List"));
    });
    mnuFile->addSeparator();
    mnuFileSave = add(mnuFile, QStringLiteral("&Save Project"), QKeySequence(Qt::CTRL | Qt::Key_S), [this] {
        if (!m_dialogs->execSaveProject())
            notAvailable(QStringLiteral("Save Project"));
    });
    add(mnuFile, QStringLiteral("Save Project &As..."), {}, [this] {
        if (!m_dialogs->execSaveProjectAs())
            notAvailable(QStringLiteral("Save Project As"));
    });
    mnuFile->addSeparator();
    add(mnuFile, QStringLiteral("Print &Project..."), {}, [this] {
        if (!m_dialogs->printProject())
            notAvailable(QStringLiteral("Printing"));
    });
    add(mnuFile, QStringLiteral("Print Communication..."), QKeySequence(Qt::CTRL | Qt::Key_P), [this] {
        if (!m_dialogs->printCommWindow())
            notAvailable(QStringLiteral("Printing"));
    });
    mnuRecentProjectSeparator = mnuFile->addSeparator();
    mnuRecentProjectSeparator->setVisible(false);
    for (int i = 0; i < 4; ++i) {
        mnuRecentProject[static_cast<size_t>(i)] = add(mnuFile, QString(), {}, [this, i] {
            if (!m_dialogs->openRecentProject(i))
                notAvailable(QStringLiteral("Opening a project"));
        });
        mnuRecentProject[static_cast<size_t>(i)]->setVisible(false);
    }
    mnuFile->addSeparator();
    add(mnuFile, QStringLiteral("E&xit"), {}, [this] {
        m_closingByProgram = true;
        close();
        m_closingByProgram = false;
    });

    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
    add(mnuEdit, QStringLiteral("Edit &Send Sequence List..."), {}, [this] {
        m_lists->currentSendSeqIndex = 0;
        storeCommand(QStringLiteral("EditSendSeq"));
    });
    add(mnuEdit, QStringLiteral("Edit &Receive Sequence List..."), {}, [this] {
        m_lists->currentReceiveSeqIndex = 0;
        storeCommand(QStringLiteral("EditReceiveSeq"));
    });
    add(mnuEdit, QStringLiteral("Swap Send and Receive Sequence List"), {}, [this] {
        if (!m_dialogs->execSwapSequenceList())
            notAvailable(QStringLiteral("Swapping the sequence lists"));
    });
    mnuEdit->addSeparator();
    add(mnuEdit, QStringLiteral("&Find Sequence in Communication Window...      Ctrl+F"), {}, [this] { findCommand(); });
    add(mnuEdit, QStringLiteral("&Clear Communication Window                             Ctrl+W"), {},
        [this] { commPane->ClearCommWindows(); });

    mnuRun = bar->addMenu(QStringLiteral("&Run"));
    mnuRunStartCommunication = add(mnuRun, QStringLiteral("St&art Communication"), QKeySequence(Qt::Key_F5),
                                   [this] { m_comm->startCommunication(true); });
    mnuRunStopCommunication =
        add(mnuRun, QStringLiteral("St&op Communication"), QKeySequence(Qt::Key_F6), [this] { execUserStop(); });

    mnuTools = bar->addMenu(QStringLiteral("&Tools"));
    mnuToolsStartLogging = add(mnuTools, QStringLiteral("Start Communication &Logging..."), QKeySequence(Qt::Key_F2),
                               [this] { startLogging(); });
    mnuToolsStopLogging = add(mnuTools, QStringLiteral("St&op Communication Logging"), QKeySequence(Qt::Key_F3),
                              [this] { stopLogging(false); });
    mnuTools->addSeparator();
    mnuToolsStartSnapshotMode =
        add(mnuTools, QStringLiteral("Start &Snapshot Mode"), {}, [this] { startSnapshotMode(); });
    mnuToolsStopSnapshotMode = add(mnuTools, QStringLiteral("Stop S&napshot Mode"), {}, [this] { stopSnapshotMode(); });
    mnuTools->addSeparator();
    mnuToolsConsoleOn = add(mnuTools, QStringLiteral("&Keyboard Console On"), QKeySequence(Qt::CTRL | Qt::Key_F5),
                            [this] { keyboardConsoleOn(); });
    mnuToolsConsoleOff = add(mnuTools, QStringLiteral("K&eyboard Console Off"), QKeySequence(Qt::CTRL | Qt::Key_F6),
                             [this] { keyboardConsoleOff(); });
    mnuTools->addSeparator();
    mnuShowDocArea = add(mnuTools, QStringLiteral("Minimize/Restore Documentation Area"), QKeySequence(Qt::Key_F12),
                         [this] { setDocAndScriptVisibility(!docAreaVisible); });
    mnuShowSequenceArea = add(mnuTools, QStringLiteral("Minimize/Restore Sequence Lists"),
                              QKeySequence(Qt::SHIFT | Qt::Key_F12), [this] { setSequenceVisibility(!sequenceListsVisible); });
    mnuTools->addSeparator();
    add(mnuTools, QStringLiteral("&Project Settings..."), {}, [this] {
        execUserStop();
        storeCommand(QStringLiteral("ProjectSettings"));
    });
    add(mnuTools, QStringLiteral("&Options..."), {}, [this] { storeCommand(QStringLiteral("Options")); });
    mnuTools->addSeparator();
    add(mnuTools, QStringLiteral("&Expert Options..."), {}, [this] { storeCommand(QStringLiteral("ExpOptions")); });

    mnuScripting = bar->addMenu(QStringLiteral("&Scripting"));
    mnuScripting->menuAction()->setVisible(false);
    add(mnuScripting, QStringLiteral("Run Script"), QKeySequence(Qt::SHIFT | Qt::Key_F5), [this] { scriptRunCommand(); });
    add(mnuScripting, QStringLiteral("Stop Script"), QKeySequence(Qt::SHIFT | Qt::Key_F6), [this] { execUserStop(); });
    QAction* breakItem = add(mnuScripting, QStringLiteral("Break Script"), QKeySequence(Qt::SHIFT | Qt::Key_F7), [] {});
    QAction* continueItem =
        add(mnuScripting, QStringLiteral("Continue Script"), QKeySequence(Qt::SHIFT | Qt::Key_F8), [] {});
    // Never enabled: their keys always reach the key handler.
    setItemEnabled(breakItem, false);
    setItemEnabled(continueItem, false);
    mnuScripting->addSeparator();
    add(mnuScripting, QStringLiteral("&New Script"), {}, [this] {
        if (!m_dialogs->newScript())
            notAvailable(QStringLiteral("New Script"));
    });
    add(mnuScripting, QStringLiteral("&Open Script..."), {}, [this] {
        if (!m_dialogs->openScriptDialog())
            notAvailable(QStringLiteral("Open Script"));
    });
    mnuScripting->addSeparator();
    add(mnuScripting, QStringLiteral("&Save Script"), QKeySequence(Qt::CTRL | Qt::Key_T), [this] {
        if (!m_dialogs->saveScript())
            notAvailable(QStringLiteral("Save Script"));
    });
    add(mnuScripting, QStringLiteral("Save Script &As..."), {}, [this] {
        if (!m_dialogs->saveScriptAs())
            notAvailable(QStringLiteral("Save Script As"));
    });
    mnuScripting->addSeparator();
    add(mnuScripting, QStringLiteral("Customize / External Editor..."), {},
        [this] { storeCommand(QStringLiteral("ScriptEditCfg")); });
    mnuRecentScriptSeparator = mnuScripting->addSeparator();
    mnuRecentScriptSeparator->setVisible(false);
    for (int i = 0; i < 4; ++i) {
        mnuRecentScript[static_cast<size_t>(i)] = add(mnuScripting, QString(), {}, [this, i] {
            if (!m_dialogs->openRecentScript(i))
                notAvailable(QStringLiteral("Opening a script"));
        });
        mnuRecentScript[static_cast<size_t>(i)]->setVisible(false);
    }

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    add(mnuHelp, QStringLiteral("&Travinel Help..."), {}, [this] { helpContents(); });
    add(mnuHelp, QStringLiteral("&Welcome Screen and Examples..."), {}, [this] {
        options().paths.skipWelcomeScreen = false;
        if (!m_dialogs->showWelcome())
            notAvailable(QStringLiteral("The Welcome dialog"));
    });
    add(mnuHelp, QStringLiteral("Web &Support -  FAQ and Troubleshooting"), {},
        [] { shellOpen(QStringLiteral(TRAVINEL_WEB_URL "/support")); });
    add(mnuHelp, QStringLiteral("&Contact E-Mail Support"), {}, [this] { m_product->sendSupportEmail(); });
    mnuHelp->addSeparator();
    add(mnuHelp, QStringLiteral("&News and Updates"), {}, [] { shellOpen(QStringLiteral(TRAVINEL_WEB_URL "/news")); });
    add(mnuHelp, QStringLiteral("&About..."), {}, [this] {
        if (!m_dialogs->showAbout())
            notAvailable(QStringLiteral("The About dialog"));
    });

    mnuTopLevelStopCommunication = bar->addAction(QStringLiteral("Stop Communication  (F6)"));
    connect(mnuTopLevelStopCommunication, &QAction::triggered, this, &frmMain::execUserStop);
    mnuTopLevelStopScript = bar->addAction(QStringLiteral("Stop Script  (Shift+ F6)"));
    connect(mnuTopLevelStopScript, &QAction::triggered, this, &frmMain::execUserStop);
    mnuTopLevelBreakScript = bar->addAction(QStringLiteral("Break Script (Shift + F7) "));
    connect(mnuTopLevelBreakScript, &QAction::triggered, this, [this] { m_dialogs->pauseContinueScript(false); });
    mnuTopLevelContinueScript = bar->addAction(QStringLiteral("Continue Script (Shift + F8)"));
    connect(mnuTopLevelContinueScript, &QAction::triggered, this, [this] { m_dialogs->pauseContinueScript(true); });
    for (QAction* a : {mnuTopLevelStopCommunication, mnuTopLevelStopScript, mnuTopLevelBreakScript,
                       mnuTopLevelContinueScript})
        a->setVisible(false);
}

void frmMain::buildToolbar()
{
    struct Button {
        const char* key;
        const char* tooltip;
        const char* picture;
    };
    static const Button buttons[] = {
        {"New", "New Project (Ctrl+N)", "new"},
        {"Open", "Open Project (Ctrl+O)", "open"},
        {"Save", "Save Project (Ctrl+S)", "save"},
        {"Print", "Print Communication... (Ctrl+P)", "print"},
        {"Start", "Start Communication (F5)", "start"},
        {"Stop", "Stop Communication (F6)", "stop"},
        {"ProjectSettings", "Project / Communication Settings", "properties"},
        {"Options", "Options", "options"},
        {"Find", "Find a Sequence in Comm. Window (Ctrl+F)", "find"},
        {"Clean", "Clear Communication Window (Ctrl+W)", "clean"},
        {"LogStart", "Start Communication Logging (F2)", "startlog"},
        {"LogStop", "Stop Communication Logging (F3)", "stoplog"},
        {"SnapStart", "Snapshot (triggered by a receive sequence)", "snapstart"},
        {"SnapStop", "Abort Snapshot / Enable Communication Display", "snapstop"},
        {"ConsoleOn", "Keyboard Console On (Ctrl+F5)", "consoleon"},
        {"ConsoleOff", "Keyboard Console Off (Ctrl+F6)", "consoleoff"},
        {"SepIndex4", nullptr, nullptr},
        {"ScriptRun", "Run / Continue Script (Shift+F5/F8)", "scriptrun"},
        {"ScriptBreak", "Break Script (Shift+F7)", "scriptpause"},
        {"ScriptStop", "Stop Script (Shift+F6)", "scriptstop"},
    };
    tbToolBar = addToolBar(QStringLiteral("Toolbar"));
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setMovable(false);
    tbToolBar->setFloatable(false);
    tbToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    for (const Button& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        if (!b.tooltip) {
            sepIndex4 = tbToolBar->addSeparator();
            continue;
        }
        QAction* a = tbToolBar->addAction(QString::fromLatin1(b.tooltip));
        a->setToolTip(QString::fromLatin1(b.tooltip));
        a->setObjectName(key);
        a->setProperty("pictureKey", QString::fromLatin1(b.picture));
        a->setIcon(QIcon(toolbarPicture(QString::fromLatin1(b.picture), kToolbarSetNormal)));
        connect(a, &QAction::triggered, this, [this, key] { toolbarClick(key); });
        toolbarButtons.insert(key, a);
        if (key == QLatin1String("Print") || key == QLatin1String("Options") || key == QLatin1String("Clean") ||
            key == QLatin1String("LogStop") || key == QLatin1String("SnapStop"))
            tbToolBar->addSeparator();
    }
    auto* spacer = new QWidget(tbToolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    tbToolBar->addWidget(spacer);
    m_notice = new QLabel(tbToolBar);
    m_notice->setObjectName(QStringLiteral("notice"));
    tbToolBar->addWidget(m_notice)->setVisible(true);
    m_notice->hide();
}

void frmMain::setItemEnabled(QAction* item, bool enabled)
{
    item->setProperty("itemEnabled", enabled);
    bool menuEnabled = true;
    for (QObject* o : item->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(o))
            menuEnabled = menuEnabled && menu->isEnabled();
    item->setEnabled(enabled && menuEnabled);
}

void frmMain::setMenuEnabled(QMenu* menu, bool enabled)
{
    menu->setEnabled(enabled);
    // A disabled menu's items take no shortcut either.
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            a->setEnabled(enabled && a->property("itemEnabled").toBool());
}

// ---- loading --------------------------------------------------------------------------------------

void frmMain::loadMainWindow()
{
    const double twipsPerPixel = kTwipsPerInch / std::max(1, logicalDpiX());
    if (twipsPerPixel < 13) {
        int set = kToolbarSetLarge;
        setToolbarIconSet(set);
    }
    mainLoopRunning = false;
    nonmodalFindFormVisible = false;

    {
        const QSignalBlocker block(commPane->tsTabCommunication);
        while (commPane->tsTabCommunication->count() > 0)
            commPane->tsTabCommunication->removeTab(0);
        for (const char* caption : {" ASCII", "  HEX", "Decimal", "Binary"})
            commPane->tsTabCommunication->addTab(QString::fromLatin1(caption));
        commPane->tsTabCommunication->setCurrentIndex(0);
    }
    {
        const QSignalBlocker block(tsTabDocAndScript);
        while (tsTabDocAndScript->count() > 0)
            tsTabDocAndScript->removeTab(0);
        tsTabDocAndScript->addTab(QStringLiteral("Documentation"));
    }
    commPane->applyOptions();
    commPane->InitCommWindows();

    setSequenceVisibility(true);
    ResetSequenceDoc();
    setDocAndScriptVisibility(true);
    setProperty("helpContext", kHelpContextMainWindow);
    if (tsTabDocAndScript->count() < 2)
        tsTabDocAndScript->addTab(QStringLiteral("Script"));
    commPane->tsTabCommunication->updateGeometry();
    tsTabDocAndScript->updateGeometry();
    mnuShowDocArea->setText(QStringLiteral("Show/Hide Doc+Script Area"));
    mnuScripting->menuAction()->setVisible(true);

    m_options->refreshRecentMenu(RecentProjects);
    m_options->refreshRecentMenu(RecentScripts);
    m_options->loadAllSettings(false);
    m_comm->applyChannelSettings(options().comm);
    sbStatusBar->panel(2)->setToolTip(QStringLiteral("Communication Window Display Mode"));
    updateAfterOptionsChanged();
}

void frmMain::showMainWindow()
{
    show();
    // Tabs added while the bars were hidden leave the layout with their empty size.
    commPane->tsTabCommunication->updateGeometry();
    tsTabDocAndScript->updateGeometry();
    raise();
    activateWindow();
    placeStatusLinesPanel();
    setMainScreenDisplayStatus();
}

void frmMain::setWindowState(int state)
{
    switch (state) {
    case 1:
        QWidget::setWindowState(QWidget::windowState() | Qt::WindowMinimized);
        break;
    case 2:
        QWidget::setWindowState((QWidget::windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        break;
    default:
        QWidget::setWindowState(Qt::WindowNoState);
        break;
    }
}

void frmMain::showWelcomeDialog() { m_dialogs->showWelcome(); }

bool frmMain::OpenExistingScript(const QString& scriptPathAndName, bool autoLoadProject)
{
    return openScriptAndAutoProject(*m_lifecycle, *m_options, *this, scriptPathAndName, autoLoadProject,
                                    [this] { return m_dialogs->VerifyIfSaveActualProject(true); });
}

// ---- main loop ---------------------------------------------------------------------------------------

void frmMain::pollSystemCloseRequest()
{
    if (m_comm && !m_run->quitRequested() && systemCloseRequest && systemCloseRequest())
        QueryUnload(UnloadReason::System);
}

void frmMain::MainLoop()
{
    if (!m_comm || m_run->quitRequested())
        return;
    setMainScreenDisplayStatus();
    mainLoopRunning = true;
    while (!m_run->quitRequested()) {
        pollSystemCloseRequest();
        if (m_run->quitRequested())
            break;
        // A run starts here, between two steps, never inside an event.
        if (m_comm->takeScriptRunRequest())
            m_scripting->runScript();
        if (m_run->quitRequested())
            break;
        m_comm->processIdleCycle(false, true);
    }
}

void frmMain::execUserStop()
{
    if (!m_comm)
        return;
    m_comm->stopCommunication();
    m_scripting->stopScriptOnUserStop();
}

// ---- closing -------------------------------------------------------------------------------------------

bool frmMain::QueryUnload(UnloadReason reason)
{
    if (!m_comm)
        return false;
    if (m_queryUnloadDone)
        return false;
    if (reason == UnloadReason::System || m_run->quitRequested()) {
        // Nothing is asked and nothing is saved.
        if (reason == UnloadReason::System)
            endedFromOutside = true;
        m_comm->requestQuit();
    } else {
        bool cancel = !m_dialogs->VerifyIfSaveActualProject(false);
        if (!cancel)
            cancel = !VerifyIfSaveActualScript(false);
        if (!cancel && options().scripting.externalEditorInUse)
            m_scripting->closeExternalEditor();
        if (cancel)
            return true;
        m_comm->requestQuit();
        saveWindowLayout();
        m_options->savePaths();
        m_options->saveTextSetup();
    }
    m_queryUnloadDone = true;
    // Stops only: whatever still runs (a script, a waiting command) finishes with its
    // objects intact; they are released once the main loop has returned.
    execUserStop();
    stopLogging(true);
    return false;
}

void frmMain::closeEvent(QCloseEvent* event)
{
    if (!m_comm || m_unloaded || m_queryUnloadDone) {
        event->accept();
        return;
    }
    if (QueryUnload(m_closingByProgram ? UnloadReason::Program : UnloadReason::User))
        event->ignore();
    else
        event->accept();
}

void frmMain::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        placeStatusLinesPanel();
    QMainWindow::changeEvent(event);
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The relayout of a resize is no slow display.
    if (m_comm)
        m_comm->forgiveSlowPasses(4);
}

void frmMain::unloadMainWindow()
{
    if (!m_comm || m_unloaded)
        return;
    m_comm->requestQuit();
    QueryUnload(UnloadReason::Program);
    // Every step goes on whatever the one before did.
    closeAllHelpWindows();
    try {
        m_comm->releaseExternalChannelHost();
    } catch (const std::exception&) {
    }
    try {
        m_comm->releaseCommChannelObjects();
    } catch (const std::exception&) {
    }
    try {
        m_dialogs->stopLogging(true);
    } catch (const std::exception&) {
    }
    m_dialogs->closeFindDialog();
    m_unloaded = true;
    hide();
}

// ---- options --------------------------------------------------------------------------------------------

void frmMain::applyUserShortcuts() { userShortcutsFromString(options().edit.userShortcuts, userShortcutTable()); }

void frmMain::updateAfterOptionsChanged()
{
    if (!m_comm)
        return;
    applyUserShortcuts();
    commPane->applyOptions();
    m_comm->views().initCommWindowBuffers();
    const int index = currentCommWindow();
    if (commPane->tsTabCommunication->currentIndex() != index)
        commPane->tsTabCommunication->setCurrentIndex(index);
    setMainScreenDisplayStatus();
    setScriptEditorLock();
}

void frmMain::setToolbarIconSet(int& set)
{
    set = std::clamp(set, 0, 1);
    toolbarIconSet = set;
    for (QAction* a : std::as_const(toolbarButtons))
        a->setIcon(QIcon(toolbarPicture(a->property("pictureKey").toString(), set)));
    scaleToolbarImageLists();
}

void frmMain::scaleToolbarImageLists()
{
    const double twipsPerPixel = kTwipsPerInch / std::max(1, logicalDpiX());
    const int size =
        static_cast<int>(std::lround(toolbarPictureSize(toolbarIconSet) * kDesignTwipsPerPixel / twipsPerPixel));
    tbToolBar->setIconSize(QSize(size, size));
}

void frmMain::loadWindowLayout(const SettingsStore& store)
{
    MonitorPlatform& platform = monitorPlatform ? *monitorPlatform : qtMonitorPlatform();
    const MainWindowLayout layout = computeMainWindowLayout(store, platform, kDesignTwipsPerPixel,
                                                            kDesignTwipsPerPixel, toTwips(width()), toTwips(height()));
    if (layout.selectTab) {
        const QSignalBlocker block(tsTabDocAndScript);
        tsTabDocAndScript->setCurrentIndex(layout.tab == 2 && tsTabDocAndScript->count() > 1 ? 1 : 0);
        m_docStack->setCurrentIndex(tsTabDocAndScript->currentIndex());
    }
    const QRect geometry(toPixels(layout.left), toPixels(layout.top), toPixels(layout.width), toPixels(layout.height));
    int vSplit = toPixels(layout.vSplitt);
    int hSplit = toPixels(layout.hSplitt);
    int dSplit = toPixels(layout.dSplitt);
    setGeometry(geometry);
    const int width = geometry.width();
    const int height = geometry.height();
    vSplit = std::clamp(vSplit, 100, std::max(100, width - 100));
    m_columns->setSizes({0, vSplit, std::max(100, width - vSplit)});
    const int content = std::max(200, height - 90);
    hSplit = std::clamp(hSplit - 90, 80, std::max(80, content - 80));
    m_listSplitter->setSizes({hSplit, std::max(80, content - hSplit)});
    dSplit = std::clamp(dSplit - 90, 80, std::max(80, content - 80));
    m_rightColumn->setSizes({dSplit, std::max(80, content - dSplit)});
    setDocAndScriptVisibility(layout.docAreaVisible);
    setSequenceVisibility(true);
    if (layout.maximized)
        setWindowState(2);
}

void frmMain::saveWindowLayout()
{
    if (!m_options || isMinimized())
        return;
    WindowPlacementValues v;
    v.MainMaximized = isMaximized();
    const QRect g = v.MainMaximized ? normalGeometry() : geometry();
    v.MainLeft = toTwips(g.left());
    v.MainTop = toTwips(g.top());
    v.MainWidth = toTwips(g.width());
    v.MainHeight = toTwips(g.height());
    const QList<int> columns = m_columns->sizes();
    v.vSplitt = toTwips(sequenceListsVisible && columns.size() > 1 ? columns[1] : m_sequenceColumn->width());
    v.hSplitt = toTwips(m_listSplitter->mapTo(this, QPoint(0, 0)).y() + m_listSplitter->sizes().value(0));
    v.dSplitt = toTwips(m_docArea->mapTo(this, QPoint(0, 0)).y());
    v.dSplittVisible = docAreaVisible;
    v.ShowScript = tsTabDocAndScript->currentIndex() > 0;
    saveWindowPlacement(m_options->store(), v);
}

void frmMain::clearDisplayOverload()
{
    if (m_comm)
        m_comm->clearDisplayOverload();
}

void frmMain::showHelpTopic(int contextId)
{
    if (m_comm)
        m_product->showHelp(HH_HELP_CONTEXT, contextId);
}

void frmMain::applyChannelSettings(const CommSettings& settings)
{
    if (m_comm)
        m_comm->applyChannelSettings(settings);
}

bool frmMain::isNetworkSocket(int channelIndex) const
{
    return m_run && m_run->localChannelView(channelIndex).networkSocket;
}

QString frmMain::channelSettings(int channelIndex) const
{
    return m_run ? m_run->localChannelView(channelIndex).settings : QString();
}

void frmMain::showRecentSeparator(RecentListKind kind)
{
    if (kind == RecentProjects)
        mnuRecentProjectSeparator->setVisible(true);
    else if (kind == RecentScripts)
        mnuRecentScriptSeparator->setVisible(true);
}

void frmMain::showRecentItem(RecentListKind kind, int index, const QString& caption)
{
    if (index < 0 || index > 3)
        return;
    QAction* item = kind == RecentProjects  ? mnuRecentProject[static_cast<size_t>(index)]
                    : kind == RecentScripts ? mnuRecentScript[static_cast<size_t>(index)]
                                            : nullptr;
    if (!item)
        return;
    item->setText(caption);
    item->setVisible(true);
}

// ---- services of the engine and the project files ----------------------------------------------------------

void frmMain::setBusyPointer(bool busy)
{
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_busyDepth;
    } else if (m_busyDepth > 0) {
        QApplication::restoreOverrideCursor();
        --m_busyDepth;
    }
}

QString frmMain::windowCaption() const { return windowTitle(); }

MessageAnswer frmMain::showMessageBox(const MessageBoxRequest& request)
{
    if (messageBoxAnswer)
        return messageBoxAnswer(request);
    QMessageBox box(isVisible() ? this : nullptr);
    box.setWindowTitle(request.title.isEmpty() ? getApplicationTitle() : request.title);
    box.setText(request.text);
    box.setIcon(request.icon == MessageIcon::Critical  ? QMessageBox::Critical
                : request.icon == MessageIcon::Warning ? QMessageBox::Warning
                                                       : QMessageBox::Information);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    QPushButton* cancel = request.buttons == MessageButtons::OkCancel ? box.addButton(QMessageBox::Cancel) : nullptr;
    QPushButton* help = request.helpContext > 0 ? box.addButton(QMessageBox::Help) : nullptr;
    box.setDefaultButton(cancel && request.cancelIsDefault ? cancel : ok);
    box.setEscapeButton(cancel ? static_cast<QAbstractButton*>(cancel) : ok);
    for (;;) {
        box.exec();
        if (help && box.clickedButton() == help) {
            if (m_comm)
                m_product->showHelp(HH_HELP_CONTEXT, request.helpContext);
            continue;
        }
        return cancel && box.clickedButton() == cancel ? MessageAnswer::Cancel : MessageAnswer::Ok;
    }
}

void frmMain::showCriticalMessage(const QString& text)
{
    if (m_comm)
        m_comm->showMessage(text, MessageIcon::Critical);
    else
        showMessageBox({text, QString(), MessageIcon::Critical, MessageButtons::Ok, false, 0});
}

void frmMain::showWarningMessage(const QString& text)
{
    if (m_comm)
        m_comm->showMessage(text, MessageIcon::Warning);
    else
        showMessageBox({text, QString(), MessageIcon::Warning, MessageButtons::Ok, false, 0});
}

void frmMain::showMessage(const QString& text, ListMessageIcon icon, const QString& title)
{
    const MessageIcon boxIcon = icon == ListMessageIcon::Critical  ? MessageIcon::Critical
                                : icon == ListMessageIcon::Warning ? MessageIcon::Warning
                                                                   : MessageIcon::Information;
    showMessageBox({text, title, boxIcon, MessageButtons::Ok, false, 0});
}

void frmMain::closeFindDialog() { m_dialogs->closeFindDialog(); }

void frmMain::resetFindDialogState() { m_dialogs->resetFindDialogState(); }

void frmMain::ModifyAction(int index, const QString& name, const QString& sequenceText, const QString& attribute)
{
    SendSeqList1->modifyRow(index, name, sequenceText, attribute);
}

void frmMain::RefreshSendSeqList1()
{
    if (m_lists)
        SendSeqList1->refill(*m_lists, options().textSetup.sequenceDisplayMode);
}

void frmMain::RefreshReceiveSeqList1()
{
    if (m_lists)
        ReceiveSeqList1->refill(*m_lists, options().textSetup.sequenceDisplayMode);
}

void frmMain::ResetSequenceDoc() { docPane->ResetSequenceDoc(); }

bool frmMain::VerifyIfSaveActualScript(bool forAutoProject)
{
    return m_dialogs->VerifyIfSaveActualScript(forAutoProject);
}

void frmMain::showScript()
{
    if (tsTabDocAndScript->count() > 1)
        tsTabDocAndScript->setCurrentIndex(1);
    if (!docAreaVisible)
        setDocAndScriptVisibility(true);
}

void frmMain::setScriptEditorLock()
{
    // The editor itself belongs to the script pane; here it only shows the script, grey
    // while a script runs.
    const bool idle = scriptState() == SCRIPT_IDLE;
    QPalette p = rtfScript->palette();
    p.setColor(QPalette::Base, idle ? QApplication::palette().color(QPalette::Base)
                                    : QApplication::palette().color(QPalette::Window));
    rtfScript->setPalette(p);
}

void frmMain::closeExternalEditor()
{
    if (m_scripting)
        m_scripting->closeExternalEditor();
}

QString frmMain::scriptEditorText() const { return m_scriptText; }

void frmMain::setScriptEditorText(const QString& text)
{
    m_scriptText = text;
    rtfScript->setPlainText(text);
}

void frmMain::EnableSave()
{
    projectModified = true;
    if (attached())
        updateCommandStates();
}

void frmMain::DisableSave()
{
    projectModified = false;
    if (attached())
        updateCommandStates();
}

void frmMain::copyCommWindowBuffers()
{
    if (m_comm)
        commPane->copyCommWindowBuffers();
}

void frmMain::clearCommWindowTexts()
{
    for (CommTextBox* box : commPane->rtfWin)
        box->clear();
    findStartPosition = 0;
}
