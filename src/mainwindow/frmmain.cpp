// The main window: its controls, loading, the main loop, closing and unloading, the
// re-application of options, and the services it gives the project files and options.
#include "mainwindow/frmmain.h"

#include "comm/engineinterfaces.h"
#include "model/loggingservices.h"
#include "model/productinfo.h"
#include "model/scriptingservices.h"
#include "buildconfig.h"
#include "core/process.h"
#include "core/sequencelists.h"
#include "core/shortcuts.h"
#include "mainwindow/commwindowpane.h"
#include "mainwindow/documentationpane.h"
#include "mainwindow/frmmain_files.h"
#include "mainwindow/frmmain_hosts.h"
#include "mainwindow/frmmain_sequencedialogs.h"
#include "mainwindow/scripteditorpane.h"
#include "mainwindow/scriptrunwindow.h"
#include "controls/receivelist/receiveseqlist.h"
#include "controls/sendlist/sendseqlist.h"
#include "mainwindow/sequencelistpanes.h"
#include "mainwindow/scriptfilecommands.h"
#include "mainwindow/scriptoutputpane.h"
#include "scripting/externalscripteditor.h"
#include "mainwindow/statusdisplay.h"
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
#include <QLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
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

// Positions are stored in twips at a fixed 15 per pixel, whatever the screen's resolution. A width
// of 1100 pixels is stored as 16500 and read back as 1100; rounding absorbs small errors of the
// float values.
int toPixels(double twips) { return static_cast<int>(std::lround(twips / kDesignTwipsPerPixel)); }
float toTwips(int pixels) { return static_cast<float>(pixels * kDesignTwipsPerPixel); }

// The label class is a parameter so that the documentation title can be an ElidedLabel and still
// come back as its own type.
template <typename Label = QLabel>
Label* titleLabel(const QString& text, QWidget* parent)
{
    auto* label = new Label(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}
} // namespace

// The order matters: buildWindow creates the panes, ScriptRunWindow is handed the script pane, and
// setUpDrops and setAreas follow once the controls exist. The key filter goes onto the application
// last, so no key reaches a half-built window.
frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent), m_projectFiles(std::make_unique<ProjectFiles>(*this)),
      m_optionsPart(std::make_unique<OptionsPart>(*this)), m_fileCommands(std::make_unique<FileCommandsPart>(*this))
{
    setObjectName(QStringLiteral("frmMain"));
    buildWindow();
    m_scriptRun = std::make_unique<ScriptRunWindow>(*this, *m_scriptPane, [this](bool forAutoScript) {
        return VerifyIfSaveActualProject(forAutoScript);
    });
    m_fileCommands->setUpDrops();
    m_scriptRun->setAreas(*this);
    // Key preview: every key of the window reaches the window's key handler first.
    qApp->installEventFilter(this);
#if QT_CONFIG(sessionmanager)
    // The session manager asks here when the user logs off. Whether the program may show questions
    // is passed on to endOfSession; a granted interaction has to be released again before the
    // session can go on, and cancel asks the system to stop the log-off.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        const bool interaction = manager.allowsInteraction();
        const bool cancelled = endOfSession(interaction);
        if (interaction)
            manager.release();
        if (cancelled)
            manager.cancel();
    });
#endif
}

frmMain::~frmMain()
{
    // The filter and the wait cursors belong to the application and would outlive the window.
    // m_busyDepth tells how many cursors this window has pushed and still has to take back.
    qApp->removeEventFilter(this);
    while (m_busyDepth > 0) {
        QApplication::restoreOverrideCursor();
        --m_busyDepth;
    }
}

ProjectHost& frmMain::projectHost() { return *m_projectFiles; }

OptionsHost& frmMain::optionsHost() { return *m_optionsPart; }

// From here until detach the window serves a run, and m_run is set exactly that long. Methods that
// may be called outside this span test m_run first.
void frmMain::attach(const ProgramParts& parts)
{
    m_run.emplace(parts);
    m_fileCommands->attach(parts);
    m_listPanes->attach(parts.options.store());
}

void frmMain::detach()
{
    // The parts let go of the run's objects first and m_run is reset last, so a question they put
    // to the window meanwhile, such as scriptState, is still answered from the run.
    m_fileCommands->detach();
    m_docPane->detach();
    m_listPanes->detach();
    m_scriptPane->detach();
    m_run.reset();
}

// A null argument selects m_noDialogs, which lets the rest of the window call m_dialogs without a
// test.
void frmMain::setDialogs(MainWindowDialogs* dialogs) { m_dialogs = dialogs ? dialogs : &m_noDialogs; }

ScriptWindow* frmMain::scriptWindow() { return m_scriptRun.get(); }

void frmMain::setScriptDialogs(vbs::DialogHost* dialogs) { m_scriptRun->setScriptDialogs(dialogs); }

PrintHost& frmMain::printHost() { return *m_docPane; }

// Reads through m_run without a test, so callers must make sure that a run is attached.
UserOptions& frmMain::options() const { return m_run->options.values; }

// Without a run the state queries answer with the idle values, so controls can ask at any time.
int frmMain::scriptState() const { return m_run ? m_run->scripting.scriptState() : SCRIPT_IDLE; }

int frmMain::loggingState() const { return m_run ? m_run->logging.loggingState() : LOGGING_OFF; }

bool frmMain::commRunning() const { return m_run && m_run->commView.commRunning(); }

int frmMain::currentCommWindow() const
{
    // The stored index is clamped where it is read: a stored 7 gives window 3, a negative value
    // window 0. setCurrentCommWindow stores what it gets.
    return m_run ? std::clamp(m_run->options.values.textSetup.currentCommWindow, 0, 3) : 0;
}

void frmMain::setCurrentCommWindow(int index)
{
    if (m_run)
        options().textSetup.currentCommWindow = index;
}

// The label keeps its last text after the timer has hidden it, so visibility decides whether there
// is a notice.
QString frmMain::noticeText() const { return m_noticeAction->isVisible() ? m_notice->text() : QString(); }

void frmMain::notAvailable(const QString& what)
{
    m_notice->setText(what + QStringLiteral(" is not available in this version."));
    m_noticeAction->setVisible(true);
    // Starting a running timer restarts it, so a second notice gets its full four seconds.
    m_noticeTimer->start();
}

// ---- controls ------------------------------------------------------------------------------------

void frmMain::buildWindow()
{
    setWindowIcon(applicationIcon());
    setWindowTitle(getApplicationTitle());
    // The toolbar has to exist before the notice timer at the end, whose handler hides the
    // toolbar's notice action.
    buildMenus();
    buildToolbar();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(3);

    m_status = new StatusDisplay(*this, central);
    layout->addWidget(m_status->statusBar());
    layout->addWidget(m_status->linesRow());

    m_columns = new QSplitter(Qt::Horizontal, central);
    m_columns->setChildrenCollapsible(false);
    // A narrow strip that can take the place of the sequence lists. It starts hidden, and its link
    // and its two pictures all toggle the lists.
    m_collapsedColumn = new QWidget(m_columns);
    {
        auto* v = new QVBoxLayout(m_collapsedColumn);
        v->setContentsMargins(0, 0, 0, 0);
        auto* restore = new LinkLabel(QStringLiteral(">|"), m_collapsedColumn);
        restore->setToolTip(QStringLiteral("Hide/Show Sequence Lists"));
        connect(restore, &LinkLabel::clicked, this, [this] { setSequenceVisibility(!m_sequenceListsVisible); });
        v->addWidget(restore);
        for (int i = 0; i < 2; ++i) {
            auto* picture = new LinkLabel(QString(), m_collapsedColumn);
            picture->setPixmap(toolbarPicture(QStringLiteral("collapsed"), kToolbarSetLarge).scaled(16, 80));
            picture->setFrameStyle(QFrame::Box);
            connect(picture, &LinkLabel::clicked, this, [this] { setSequenceVisibility(!m_sequenceListsVisible); });
            v->addWidget(picture, 0, Qt::AlignHCenter);
            v->addStretch(1);
        }
    }
    m_collapsedColumn->hide();
    // Order of creation: buildDocArea uses m_rightColumn as the parent of its area, so that
    // splitter has to exist by then. The communication pane goes into it first and so lies above
    // the documentation.
    m_sequenceColumn = buildSequenceColumn();
    m_rightColumn = new QSplitter(Qt::Vertical, m_columns);
    m_rightColumn->setChildrenCollapsible(false);
    m_commPane = new CommWindowPane(*this, m_rightColumn);
    m_commPane->setObjectName(QStringLiteral("commPane"));
    m_docArea = buildDocArea();
    m_rightColumn->addWidget(m_docArea);
    // The order fixes the splitter indexes: 0 the collapsed strip, 1 the sequence lists, 2 the
    // right column. The stretch factors, placeSplitters and saveWindowLayout rely on these
    // numbers.
    m_columns->addWidget(m_collapsedColumn);
    m_columns->addWidget(m_sequenceColumn);
    m_columns->addWidget(m_rightColumn);
    // Extra width is shared 3 to 7 between the lists and the right column, extra height 7 to 3
    // between the communication pane and the documentation area.
    m_columns->setStretchFactor(1, 3);
    m_columns->setStretchFactor(2, 7);
    m_rightColumn->setStretchFactor(0, 7);
    m_rightColumn->setStretchFactor(1, 3);
    layout->addWidget(m_columns, 1);
    setCentralWidget(central);

    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setObjectName(QStringLiteral("noticeTimer"));
    m_noticeTimer->setSingleShot(true);
    m_noticeTimer->setInterval(kNoticeMs);
    connect(m_noticeTimer, &QTimer::timeout, this, [this] { m_noticeAction->setVisible(false); });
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
    hide->setObjectName(QStringLiteral("lblClickShowHideSequence"));
    connect(hide, &LinkLabel::clicked, this, [this] { setSequenceVisibility(!m_sequenceListsVisible); });
    m_showHideSequence = hide;
    titleRow->addWidget(hide);
    v->addLayout(titleRow);

    m_listSplitter = new QSplitter(Qt::Vertical, column);
    m_listSplitter->setChildrenCollapsible(false);
    m_sendStack = new QStackedWidget(m_listSplitter);
    auto* receiveBlock = new QWidget(m_listSplitter);
    // The panes object supplies both lists, so it is made before either list is laid out. The send
    // list becomes page 0 of the stack and the notice for the Receive Only mode page 1.
    m_listPanes = new SequenceListPanes(*this, m_sendStack, receiveBlock);
    m_sendStack->addWidget(m_listPanes->sendList());
    m_sendDeactivated = new QWidget(m_sendStack);
    m_sendDeactivated->setObjectName(QStringLiteral("picSendSequenceDeactivated"));
    {
        auto* pv = new QVBoxLayout(m_sendDeactivated);
        auto* text = new QLabel(QStringLiteral("Sending sequences is not possible with the currently selected "
                                               "communication mode (Receive Only). Click here to "),
                                m_sendDeactivated);
        text->setWordWrap(true);
        pv->addWidget(text);
        auto* link = new PictureLink(toolbarPicture(QStringLiteral("link"), kToolbarSetNormal),
                                     QStringLiteral("Change Communication Mode"), m_sendDeactivated);
        // Communication is stopped before the settings command is stored, the same order as in the
        // Tools menu item.
        connect(link, &PictureLink::clicked, this, [this] {
            execUserStop();
            storeCommand(QStringLiteral("ProjectSettings"));
        });
        pv->addWidget(link);
        pv->addStretch(1);
    }
    m_sendStack->addWidget(m_sendDeactivated);
    m_listSplitter->addWidget(m_sendStack);

    auto* rv = new QVBoxLayout(receiveBlock);
    rv->setContentsMargins(0, 4, 0, 0);
    rv->setSpacing(2);
    rv->addWidget(titleLabel(QStringLiteral(" Receive Sequences"), receiveBlock));
    rv->addWidget(m_listPanes->receiveList(), 1);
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
    m_docAndScriptTabs = new QTabBar(area);
    m_docAndScriptTabs->setObjectName(QStringLiteral("tsTabDocAndScript"));
    m_docAndScriptTabs->setDrawBase(false);
    m_docAndScriptTabs->setExpanding(false);
    // The tabs stay whole and within reach; a long title gives way instead.
    m_docAndScriptTabs->setUsesScrollButtons(false);
    m_docAndScriptTabs->setElideMode(Qt::ElideNone);
    m_docAndScriptTabs->setSizePolicy(QSizePolicy::Fixed, m_docAndScriptTabs->sizePolicy().verticalPolicy());
    header->addWidget(m_docAndScriptTabs);
    // The header fills from left to right in the order of the calls: tabs, a stretch, the lock
    // icons that DocumentationPane adds itself, the title and the show/hide link. Moving the
    // pane's construction would move its icons.
    header->addStretch(1);
    m_docTitle = titleLabel<ElidedLabel>(QStringLiteral("Documentation"), area);
    m_docTitle->setObjectName(QStringLiteral("lblTitleDocAndScript"));
    m_docStack = new QStackedWidget(area);
    // Has to be made before the script pane: its box takes page 0 of the stack, and the tab
    // handler below uses the tab index as the page index.
    m_docPane = new DocumentationPane(*this, m_docStack, area, header);
    m_docPane->setObjectName(QStringLiteral("docPane"));
    header->addWidget(m_docTitle);
    m_showHideDoc = new LinkLabel(QStringLiteral("v"), area);
    QFont f = m_showHideDoc->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    m_showHideDoc->setFont(f);
    connect(m_showHideDoc, &LinkLabel::clicked, this, [this] { setDocAndScriptVisibility(!m_docAreaVisible); });
    header->addWidget(m_showHideDoc);
    v->addLayout(header);

    m_scriptPane = new ScriptEditorPane(*this, m_docStack, m_docAndScriptTabs);
    v->addWidget(m_docStack, 1);
    // The pane's title is shown while its tab is in front; for a later switch the tab handler
    // fetches the title itself.
    connect(m_scriptPane, &ScriptEditorPane::titleChanged, this, [this](const QString& title) {
        if (m_docAndScriptTabs->currentIndex() == 1)
            m_docTitle->setText(title);
    });
    connect(m_scriptPane, &ScriptEditorPane::scriptModifiedChanged, this,
            [this](bool modified) { setItemEnabled(mnuScriptingSaveScript, modified); });
    // Runs at each change of tab: it brings the page to the front, takes over the title of that
    // page and locks the documentation again, so an unlocked text does not stay open to changes
    // behind another tab.
    connect(m_docAndScriptTabs, &QTabBar::currentChanged, this, [this](int index) {
        // The index is -1 when the last tab is removed; the clamp makes it page 0 and also holds
        // it within the pages that exist.
        m_docStack->setCurrentIndex(std::clamp(index, 0, m_docStack->count() - 1));
        m_docTitle->setText(index == 1   ? m_scriptPane->title()
                            : index == 2 ? ScriptOutputPane::kTitle
                                         : docTitleText());
        m_docTitle->setToolTip(index == 2 ? ScriptOutputPane::kTooltip : QString());
        // Choosing a tab opens a minimized area, but not before the main loop runs: tab changes
        // during loading must not alter which areas are shown.
        if (!m_docAreaVisible && index >= 0 && m_mainLoopRunning)
            setDocAndScriptVisibility(true);
        setDocumentationLock(true);
    });
    connect(m_docPane, &DocumentationPane::titleChanged, this, [this] {
        if (m_docAndScriptTabs->currentIndex() == 0)
            m_docTitle->setText(docTitleText());
    });
    return area;
}

void frmMain::buildMenus()
{
    QMenuBar* bar = menuBar();
    // Creates an item together with its itemEnabled property, which holds the item's own state
    // apart from that of its menu. setItemEnabled and setMenuEnabled combine the two, so an item
    // made without this helper would stay disabled once its menu has been switched.
    auto add = [this](QMenu* menu, const QString& caption, const QKeySequence& shortcut, auto handler) {
        QAction* a = menu->addAction(caption);
        if (!shortcut.isEmpty())
            a->setShortcut(shortcut);
        a->setProperty("itemEnabled", true);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };

    mnuFile = bar->addMenu(QStringLiteral("&File"));
    // The file commands act only while the window serves a run.
    auto files = [this](auto command) {
        return [this, command] {
            if (ProjectCommands* commands = projectCommands())
                command(*commands);
        };
    };
    QAction* mnuFileNew = add(mnuFile, QStringLiteral("&New Project"), QKeySequence(Qt::CTRL | Qt::Key_N),
                              files([](ProjectCommands& c) { c.execProjectNew(); }));
    QAction* mnuFileOpen = add(mnuFile, QStringLiteral("&Open Project..."), QKeySequence(Qt::CTRL | Qt::Key_O),
                               files([](ProjectCommands& c) { c.execOpenProjectDialog(QString(), false); }));
    QAction* mnuFileImport = add(mnuFile, QStringLiteral("Import Sequence List..."), {},
                                 files([](ProjectCommands& c) { c.execOpenProjectDialog(QString(), true); }));
    mnuFile->addSeparator();
    mnuFileSave = add(mnuFile, QStringLiteral("&Save Project"), QKeySequence(Qt::CTRL | Qt::Key_S),
                      files([](ProjectCommands& c) { c.execSaveProject(); }));
    QAction* mnuFileSaveAs = add(mnuFile, QStringLiteral("Save Project &As..."), {},
                                 files([](ProjectCommands& c) { c.execSaveProjectAs(); }));
    mnuFile->addSeparator();
    // The dialogs object answers false when it cannot print, and the user then gets a notice in
    // the toolbar instead of silence.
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
    // The four places for recent projects exist from the start, empty and hidden. The handler
    // takes the place number and not a path, so the entries can change without new connections.
    for (int i = 0; i < 4; ++i) {
        mnuRecentProject[static_cast<size_t>(i)] = add(mnuFile, QString(), {}, [this, i] { openRecentProject(i); });
        mnuRecentProject[static_cast<size_t>(i)]->setVisible(false);
        mnuRecentProject[static_cast<size_t>(i)]->setObjectName(QStringLiteral("mnuRecentProject%1").arg(i));
    }
    mnuFile->addSeparator();
    add(mnuFile, QStringLiteral("E&xit"), {}, [this] {
        // close runs closeEvent before it returns, so the flag is set for this one call and tells
        // closeEvent to report the program as the reason. It is cleared at once because the close
        // may be refused.
        m_closingByProgram = true;
        close();
        m_closingByProgram = false;
    });

    mnuEdit = bar->addMenu(QStringLiteral("&Edit"));
    // Starts the edit at the first sequence: the index is set before the command that opens the
    // editor is stored.
    add(mnuEdit, QStringLiteral("Edit &Send Sequence List..."), {}, [this] {
        m_run->lists.currentSendSeqIndex = 0;
        storeCommand(QStringLiteral("EditSendSeq"));
    });
    add(mnuEdit, QStringLiteral("Edit &Receive Sequence List..."), {}, [this] {
        m_run->lists.currentReceiveSeqIndex = 0;
        storeCommand(QStringLiteral("EditReceiveSeq"));
    });
    QAction* mnuEditSwap = add(mnuEdit, QStringLiteral("Swap Send and Receive Sequence List"), {},
                               files([](ProjectCommands& c) { c.execSwapSequenceList(); }));
    mnuEdit->addSeparator();
    // The keys in this caption and the next are plain text. No shortcut is set here, so Qt does
    // not trigger these items by key.
    add(mnuEdit, QStringLiteral("&Find Sequence in Communication Window...      Ctrl+F"), {}, [this] { findCommand(); });
    add(mnuEdit, QStringLiteral("&Clear Communication Window                             Ctrl+W"), {},
        [this] { m_commPane->ClearCommWindows(); });

    mnuRun = bar->addMenu(QStringLiteral("&Run"));
    QAction* mnuRunStartCommunication = add(mnuRun, QStringLiteral("St&art Communication"),
                                            QKeySequence(Qt::Key_F5), [this] { m_run->comm.startCommunication(true); });
    QAction* mnuRunStopCommunication =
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
                         [this] { setDocAndScriptVisibility(!m_docAreaVisible); });
    mnuShowSequenceArea = add(mnuTools, QStringLiteral("Minimize/Restore Sequence Lists"),
                              QKeySequence(Qt::SHIFT | Qt::Key_F12), [this] { setSequenceVisibility(!m_sequenceListsVisible); });
    mnuTools->addSeparator();
    add(mnuTools, QStringLiteral("&Project Settings..."), {}, [this] {
        // Running communication or a running script is stopped before the project settings are
        // requested; the two options commands below leave them running.
        execUserStop();
        storeCommand(QStringLiteral("ProjectSettings"));
    });
    add(mnuTools, QStringLiteral("&Options..."), {}, [this] { storeCommand(QStringLiteral("Options")); });
    mnuTools->addSeparator();
    add(mnuTools, QStringLiteral("&Expert Options..."), {}, [this] { storeCommand(QStringLiteral("ExpOptions")); });

    mnuScripting = bar->addMenu(QStringLiteral("&Scripting"));
    // The menu stays hidden until loadMainWindow has set up the Script tab.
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
    add(mnuScripting, QStringLiteral("&New Script"), {}, [this] { m_scriptPane->files().execNewScript(); });
    add(mnuScripting, QStringLiteral("&Open Script..."), {},
        [this] { m_scriptPane->files().execOpenScriptDialog(QString()); });
    mnuScripting->addSeparator();
    mnuScriptingSaveScript = add(mnuScripting, QStringLiteral("&Save Script"), QKeySequence(Qt::CTRL | Qt::Key_T),
                                 [this] { m_scriptPane->files().execSaveScript(); });
    // Enabled exactly while the script has unsaved changes.
    setItemEnabled(mnuScriptingSaveScript, false);
    add(mnuScripting, QStringLiteral("Save Script &As..."), {}, [this] { m_scriptPane->files().execSaveScriptAs(); });
    mnuScripting->addSeparator();
    add(mnuScripting, QStringLiteral("Customize / External Editor..."), {},
        [this] { storeCommand(QStringLiteral("ScriptEditCfg")); });
    mnuRecentScriptSeparator = mnuScripting->addSeparator();
    mnuRecentScriptSeparator->setVisible(false);
    for (int i = 0; i < 4; ++i) {
        // The item keeps its path as data: its text doubles every "&".
        mnuRecentScript[static_cast<size_t>(i)] = add(mnuScripting, QString(), {}, [this, i] {
            m_scriptPane->files().openRecentScript(mnuRecentScript[static_cast<size_t>(i)]->data().toString());
        });
        mnuRecentScript[static_cast<size_t>(i)]->setVisible(false);
        mnuRecentScript[static_cast<size_t>(i)]->setObjectName(QStringLiteral("mnuRecentScript%1").arg(i));
    }

    mnuHelp = bar->addMenu(QStringLiteral("&Help"));
    add(mnuHelp, QStringLiteral("&Travinel Help..."), {}, [this] { helpContents(); });
    QAction* mnuHelpWelcome = add(mnuHelp, QStringLiteral("&Welcome Screen and Examples..."), {}, [this] {
        if (!m_run)
            return;
        // The user asks for the welcome screen here, so an earlier choice to skip it is taken back
        // before it is shown.
        options().paths.skipWelcomeScreen = false;
        showWelcomeDialog();
    });
    add(mnuHelp, QStringLiteral("Web &Support -  FAQ and Troubleshooting"), {},
        [] { shellOpen(QStringLiteral(TRAVINEL_WEB_URL "/support")); });
    add(mnuHelp, QStringLiteral("&Contact E-Mail Support"), {}, [this] { m_run->product.sendSupportEmail(); });
    mnuHelp->addSeparator();
    add(mnuHelp, QStringLiteral("&News and Updates"), {}, [] { shellOpen(QStringLiteral(TRAVINEL_WEB_URL "/news")); });
    QAction* mnuHelpAbout = add(mnuHelp, QStringLiteral("&About..."), {}, [this] { showAboutDialog(); });

    // These four items sit on the menu bar itself and act without opening a menu. They start
    // hidden, and both stop items lead to execUserStop, which ends communication and script alike.
    mnuTopLevelStopCommunication = bar->addAction(QStringLiteral("Stop Communication  (F6)"));
    connect(mnuTopLevelStopCommunication, &QAction::triggered, this, &frmMain::execUserStop);
    mnuTopLevelStopScript = bar->addAction(QStringLiteral("Stop Script  (Shift+ F6)"));
    connect(mnuTopLevelStopScript, &QAction::triggered, this, &frmMain::execUserStop);
    mnuTopLevelBreakScript = bar->addAction(QStringLiteral("Break Script (Shift + F7) "));
    connect(mnuTopLevelBreakScript, &QAction::triggered, this, &frmMain::scriptBreakCommand);
    mnuTopLevelContinueScript = bar->addAction(QStringLiteral("Continue Script (Shift + F8)"));
    connect(mnuTopLevelContinueScript, &QAction::triggered, this, &frmMain::scriptRunCommand);
    for (QAction* a : {mnuTopLevelStopCommunication, mnuTopLevelStopScript, mnuTopLevelBreakScript,
                       mnuTopLevelContinueScript})
        a->setVisible(false);

    // The menus and items others look for (tests, the help of a focused item) by name.
    const std::pair<QObject*, const char*> named[] = {
        {mnuFile, "mnuFile"},
        {mnuEdit, "mnuEdit"},
        {mnuRun, "mnuRun"},
        {mnuTools, "mnuTools"},
        {mnuScripting, "mnuScripting"},
        {mnuHelp, "mnuHelp"},
        {mnuFileNew, "mnuFileNew"},
        {mnuFileOpen, "mnuFileOpen"},
        {mnuFileImport, "mnuFileImport"},
        {mnuFileSave, "mnuFileSave"},
        {mnuScriptingSaveScript, "mnuScriptingSaveScript"},
        {mnuFileSaveAs, "mnuFileSaveAs"},
        {mnuEditSwap, "mnuEditSwap"},
        {mnuHelpWelcome, "mnuHelpWelcome"},
        {mnuHelpAbout, "mnuHelpAbout"},
        {mnuRunStartCommunication, "mnuRunStartCommunication"},
        {mnuRunStopCommunication, "mnuRunStopCommunication"},
        {mnuToolsStartLogging, "mnuToolsStartLogging"},
        {mnuToolsStopLogging, "mnuToolsStopLogging"},
        {mnuToolsStartSnapshotMode, "mnuToolsStartSnapshotMode"},
        {mnuToolsStopSnapshotMode, "mnuToolsStopSnapshotMode"},
        {mnuToolsConsoleOn, "mnuToolsConsoleOn"},
        {mnuToolsConsoleOff, "mnuToolsConsoleOff"},
        {mnuShowDocArea, "mnuShowDocArea"},
        {mnuShowSequenceArea, "mnuShowSequenceArea"},
        {mnuTopLevelStopCommunication, "mnuTopLevelStopCommunication"},
        {mnuTopLevelStopScript, "mnuTopLevelStopScript"},
        {mnuTopLevelBreakScript, "mnuTopLevelBreakScript"},
        {mnuTopLevelContinueScript, "mnuTopLevelContinueScript"},
    };
    // The names are set in one pass at the end, when all the menus and items in the table exist.
    for (const auto& [object, name] : named)
        object->setObjectName(QLatin1String(name));
}

void frmMain::buildToolbar()
{
    struct Button {
        const char* key;
        const char* tooltip;
        const char* picture;
    };
    // The order of the rows is the order of the buttons. The key is the object name and also what
    // toolbarClick receives, so it has to be unique. A row without a tooltip stands for a
    // separator and creates no button.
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
    m_toolBar = addToolBar(QStringLiteral("Toolbar"));
    m_toolBar->setObjectName(QStringLiteral("tbToolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    for (const Button& b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        if (!b.tooltip) {
            // This separator is kept in a member, unlike the ones added below, so that it can be
            // addressed later.
            m_sepIndex4 = m_toolBar->addSeparator();
            continue;
        }
        QAction* a = m_toolBar->addAction(QString::fromLatin1(b.tooltip));
        a->setToolTip(QString::fromLatin1(b.tooltip));
        a->setObjectName(key);
        // The picture's name stays with the button, so setToolbarIconSet can load the same picture
        // from another set.
        a->setProperty("pictureKey", QString::fromLatin1(b.picture));
        a->setIcon(QIcon(toolbarPicture(QString::fromLatin1(b.picture), kToolbarSetNormal)));
        connect(a, &QAction::triggered, this, [this, key] { toolbarClick(key); });
        m_toolbarButtons.insert(key, a);
        // A separator follows the last button of each group; a new button placed behind one of
        // these keys starts the next group.
        if (key == QLatin1String("Print") || key == QLatin1String("Options") || key == QLatin1String("Clean") ||
            key == QLatin1String("LogStop") || key == QLatin1String("SnapStop"))
            m_toolBar->addSeparator();
    }
    // The empty widget takes all spare width and pushes the notice to the right end of the
    // toolbar.
    auto* spacer = new QWidget(m_toolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_toolBar->addWidget(spacer);
    m_notice = new QLabel(m_toolBar);
    m_notice->setObjectName(QStringLiteral("notice"));
    // A widget in a toolbar is shown and hidden through its action.
    m_noticeAction = m_toolBar->addWidget(m_notice);
    m_noticeAction->setVisible(false);
}

// An item is usable if its own state and that of every menu holding it allow it. Enabling an item
// in a disabled menu just records the wish in the property; setMenuEnabled applies it when the
// menu is enabled again.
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
    // At 96 dpi a pixel is 15 twips, at 120 dpi 12. Below 13, which means above about 110 dpi, the
    // large pictures are chosen. The lower bound of 1 prevents a division by zero.
    const double twipsPerPixel = kTwipsPerInch / std::max(1, logicalDpiX());
    if (twipsPerPixel < 13) {
        int set = kToolbarSetLarge;
        setToolbarIconSet(set);
    }
    // Has to be false during loading, since the tab handler opens a minimized area as soon as it
    // is true.
    m_mainLoopRunning = false;

    m_commPane->loadTabs();
    {
        // Taking the tabs out one by one would run the tab handler for each new current tab;
        // loading sets the title and the lock itself afterwards.
        const QSignalBlocker block(m_docAndScriptTabs);
        while (m_docAndScriptTabs->count() > 0)
            m_docAndScriptTabs->removeTab(0);
        m_docAndScriptTabs->addTab(QStringLiteral("Documentation"));
    }
    m_commPane->applyOptions();
    m_commPane->InitCommWindows();

    setSequenceVisibility(true);
    m_docPane->ResetSequenceDoc();
    setDocAndScriptVisibility(true);
    setProperty("helpContext", kHelpContextMainWindow);
    // The Script tab is added behind Documentation and so gets index 1, the script page of the
    // stack. The count is tested so that it is not added twice.
    if (m_docAndScriptTabs->count() < 2)
        m_docAndScriptTabs->addTab(QStringLiteral("Script"));
    m_commPane->refreshTabGeometry();
    m_docAndScriptTabs->updateGeometry();
    mnuShowDocArea->setText(QStringLiteral("Show/Hide Doc+Script Area"));
    mnuScripting->menuAction()->setVisible(true);

    // The stored settings are loaded before anything uses them: the channel settings are then
    // passed to the communication part, and updateAfterOptionsChanged brings shortcuts, windows
    // and display in line with the loaded values.
    m_run->options.refreshRecentMenu(RecentProjects);
    m_run->options.refreshRecentMenu(RecentScripts);
    m_run->options.loadAllSettings(false);
    m_run->comm.applyChannelSettings(options().comm);
    m_status->showDisplayModeHint(QString());
    updateAfterOptionsChanged();
}

void frmMain::showMainWindow()
{
    // The window is shown first because the steps after it measure real sizes: the tab bars, the
    // status lines panel and the splitters get their final geometry just when the window has been
    // laid out.
    show();
    // Tabs added while the bars were hidden leave the layout with their empty size.
    m_commPane->refreshTabGeometry();
    m_docAndScriptTabs->updateGeometry();
    raise();
    activateWindow();
    m_status->placeStatusLinesPanel();
    setMainScreenDisplayStatus();
    // The stored layout's splitters, now that the window has its parts in place.
    placeSplitters();
}

void frmMain::setWindowState(int state)
{
    // 1 minimizes, 2 maximizes, any other value gives the normal window. Minimizing keeps the
    // maximized bit, so a maximized window comes back maximized; maximizing has to clear the
    // minimized bit, or the window would stay minimized.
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

bool frmMain::OpenExistingScript(const QString& scriptPathAndName, bool autoLoadProject)
{
    // The callback runs the question about unsaved project changes in its automatic form (true),
    // for the case that the script brings its own project with it.
    return openScriptAndAutoProject(m_run->lifecycle, m_run->options, *m_projectFiles, scriptPathAndName,
                                    autoLoadProject,
                                    [this] { return VerifyIfSaveActualProject(true); });
}

// ---- main loop ---------------------------------------------------------------------------------------

void frmMain::pollSystemCloseRequest()
{
    // The conditions are tested from left to right, so the outside source is not asked once the
    // program is ending or when no source is set. A request from there ends the program without
    // questions.
    if (m_run && !m_run->commView.quitRequested() && m_systemCloseRequest && m_systemCloseRequest())
        QueryUnload(UnloadReason::System);
}

// The program's working loop: it returns when a quit has been requested. It needs an attached run
// for its whole duration, since each pass reads m_run again without a null test.
void frmMain::MainLoop()
{
    if (!m_run || m_run->commView.quitRequested())
        return;
    setMainScreenDisplayStatus();
    m_mainLoopRunning = true;
    while (!m_run->commView.quitRequested()) {
        pollSystemCloseRequest();
        // The quit state is tested again after each step that may change it: the poll can request
        // a quit, and so can a script during its run. No further step is begun after that.
        if (m_run->commView.quitRequested())
            break;
        // A run starts here, between two steps, never inside an event.
        if (m_run->comm.takeScriptRunRequest())
            m_run->scripting.runScript();
        if (m_run->commView.quitRequested())
            break;
        m_run->comm.mainLoopStep();
    }
}

void frmMain::execUserStop()
{
    // Stops communication and script together, whichever of the menu items was chosen. It is
    // harmless without a run, so the menu bar can be connected to it directly.
    if (!m_run)
        return;
    m_run->comm.stopCommunication();
    m_run->scripting.stopScriptOnUserStop();
}

// ---- closing -------------------------------------------------------------------------------------------

bool frmMain::QueryUnload(UnloadReason reason)
{
    // Returns true when the closing is to be cancelled, false when it may go on. Without a run
    // there is nothing to ask or save, and after a completed pass a second call does nothing, so
    // the different ways of closing can all call it.
    if (!m_run)
        return false;
    if (m_queryUnloadDone)
        return false;
    // A quit that is already requested takes the silent way as well. unloadMainWindow uses this:
    // it requests the quit first and then calls this method without the user being asked.
    if (reason == UnloadReason::System || m_run->commView.quitRequested()) {
        // Nothing is asked and nothing is saved.
        if (reason == UnloadReason::System)
            m_endedFromOutside = true;
        m_run->comm.requestQuit();
    } else {
        // The project is asked about first and the script just if the project did not cancel. The
        // external editor is closed after both have agreed, so a cancelled closing leaves it open.
        bool cancel = !VerifyIfSaveActualProject(false);
        if (!cancel)
            cancel = !m_scriptPane->files().VerifyIfSaveActualScript(false);
        if (!cancel && options().scripting.externalEditorInUse)
            m_scriptPane->externalEditor().closeExternalEditor();
        if (cancel)
            return true;
        // The order holds the saving to the confirmed case: a cancel has returned above, so the
        // layout, the paths and the text setup are written just when the program really ends.
        m_run->comm.requestQuit();
        saveWindowLayout();
        m_run->options.savePaths();
        m_run->options.saveTextSetup();
    }
    // Set before the stops below, so that a close event arriving while they work does not start a
    // second pass.
    m_queryUnloadDone = true;
    // Stops only: whatever still runs (a script, a waiting command) finishes with its
    // objects intact; they are released once the main loop has returned.
    execUserStop();
    stopLogging(true);
    return false;
}

void frmMain::closeEvent(QCloseEvent* event)
{
    // A window without a run, or one that has already been through QueryUnload, closes without
    // further questions. This also lets the close go through that follows a finished unload.
    if (!m_run || m_unloaded || m_queryUnloadDone) {
        event->accept();
        return;
    }
    // The answer is reversed: true from QueryUnload means cancel, so the event is ignored and the
    // window stays open.
    if (QueryUnload(m_closingByProgram ? UnloadReason::Program : UnloadReason::User))
        event->ignore();
    else
        event->accept();
}

void frmMain::changeEvent(QEvent* event)
{
    // The status lines panel is placed again when the window becomes active; losing the activation
    // changes nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        m_status->placeStatusLinesPanel();
    QMainWindow::changeEvent(event);
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // The relayout of a resize is no slow display.
    if (m_run)
        m_run->comm.forgiveSlowPasses(4);
}

void frmMain::unloadMainWindow()
{
    if (!m_run || m_unloaded)
        return;
    // The quit is requested before QueryUnload, so that it takes the branch that neither asks nor
    // saves. After a normal close QueryUnload has already done its work and returns at once.
    m_run->comm.requestQuit();
    QueryUnload(UnloadReason::Program);
    // None of these fails: a lost channel host is simply let go, the channels close
    // quietly, and the log files are closed ignoring their errors.
    closeAllHelpWindows();
    // The external host is released before the channel objects, and the log is closed after the
    // channels are gone.
    m_run->comm.releaseExternalChannelHost();
    m_run->comm.releaseCommChannelObjects();
    m_dialogs->stopLogging(true);
    m_dialogs->closeFindDialog();
    // From here on closeEvent accepts at once and a second unload returns at the top.
    m_unloaded = true;
    hide();
}

// ---- options --------------------------------------------------------------------------------------------

void frmMain::applyUserShortcuts() { userShortcutsFromString(options().edit.userShortcuts, userShortcutTable()); }

// Brings the window in line with the options after loading or editing them. The panes take the
// options first, then the buffers are set up and the current window is selected; the script
// editor's lock comes last.
void frmMain::updateAfterOptionsChanged()
{
    if (!m_run)
        return;
    applyUserShortcuts();
    m_commPane->applyOptions();
    m_run->comm.views().initCommWindowBuffers();
    m_commPane->selectWindow(currentCommWindow());
    setMainScreenDisplayStatus();
    m_projectFiles->setScriptEditorLock();
}

// The value is corrected in the caller's variable: a 5 comes back as 1, a negative number as 0.
// The buttons reload their pictures from the new set, and the scaling has to follow because it
// depends on the set's picture size.
void frmMain::setToolbarIconSet(int& set)
{
    set = std::clamp(set, 0, 1);
    m_toolbarIconSet = set;
    m_status->setIconSet(set);
    for (QAction* a : std::as_const(m_toolbarButtons))
        a->setIcon(QIcon(toolbarPicture(a->property("pictureKey").toString(), set)));
    scaleToolbarImageLists();
}

void frmMain::scaleToolbarImageLists()
{
    // Enlarges the icons with the resolution: at 144 dpi a pixel is 10 twips, so a picture of 24
    // pixels is shown at 24 * 15 / 10 = 36. At 96 dpi the size stays as it is.
    const double twipsPerPixel = kTwipsPerInch / std::max(1, logicalDpiX());
    const int size =
        static_cast<int>(std::lround(toolbarPictureSize(m_toolbarIconSet) * kDesignTwipsPerPixel / twipsPerPixel));
    m_toolBar->setIconSize(QSize(size, size));
}

void frmMain::loadWindowLayout(const SettingsStore& store)
{
    MonitorPlatform& platform = m_monitorPlatform ? *m_monitorPlatform : qtMonitorPlatform();
    const MainWindowLayout layout = computeMainWindowLayout(store, platform, kDesignTwipsPerPixel,
                                                            kDesignTwipsPerPixel, toTwips(width()), toTwips(height()));
    if (layout.selectTab) {
        // With the signals blocked the tab handler does not run, so the page of the stack has to
        // be set by hand two lines below.
        const QSignalBlocker block(m_docAndScriptTabs);
        // The stored tab counts from 1: 2 means the script, index 1 here. Any other value, or a
        // missing Script tab, gives the documentation.
        m_docAndScriptTabs->setCurrentIndex(layout.tab == 2 && m_docAndScriptTabs->count() > 1 ? 1 : 0);
        m_docStack->setCurrentIndex(m_docAndScriptTabs->currentIndex());
    }
    const QRect geometry(toPixels(layout.left), toPixels(layout.top), toPixels(layout.width), toPixels(layout.height));
    setGeometry(geometry);
    // The splitter positions wait together with the window size they were meant for.
    // placeSplitters needs that size to scale them if the window finally appears larger or
    // smaller.
    m_pendingSplitters = SplitterPositions{toPixels(layout.vSplitt), toPixels(layout.hSplitt),
                                           toPixels(layout.dSplitt), geometry.size()};
    // A window not shown yet has no layout of its parts: they are placed when it is.
    if (isVisible())
        placeSplitters();
    setDocAndScriptVisibility(layout.docAreaVisible);
    setSequenceVisibility(true);
    // Maximizing comes after setGeometry, so the window has a normal size to return to.
    if (layout.maximized)
        setWindowState(2);
}

// The window is laid out first, so that the splitters are put where saveWindowLayout
// measured them: the frame around them (margins, bars, handles) is measured, not
// guessed, and a run that changes nothing stores what it was given.
void frmMain::placeSplitters()
{
    if (!m_pendingSplitters)
        return;
    // The waiting positions are taken out before the layout work starts. A call that comes in
    // while the events below are delivered then finds nothing to do, and later calls leave the
    // user's own changes alone.
    SplitterPositions p = *m_pendingSplitters;
    m_pendingSplitters.reset();
    // Layout requests still in the queue are delivered at once, and both layouts are forced to
    // compute; otherwise the mapTo calls below would measure old positions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout* outer = QMainWindow::layout()) {
        outer->invalidate();
        outer->activate();
    }
    if (QLayout* inner = centralWidget()->layout()) {
        inner->invalidate();
        inner->activate();
    }
    // Shown at another size (maximized): the splitters keep their share of the window.
    if (p.window.width() > 0 && p.window.height() > 0 && p.window != size()) {
        // A position of 300 in a window 1000 wide becomes 450 when the window is 1500 wide. The
        // division is in whole pixels, after the multiplication, so nothing but the fraction is
        // lost.
        p.v = p.v * width() / p.window.width();
        p.h = p.h * height() / p.window.height();
        p.d = p.d * height() / p.window.height();
    }
    // Adds up the parts of a splitter; the handles between them are not in the sum. The sizes set
    // below therefore have to add up to it.
    auto total = [](const QSplitter* splitter) {
        int sum = 0;
        for (int size : splitter->sizes())
            sum += size;
        return sum;
    };
    // The lower bounds here and below keep the sizes sensible even for a splitter that has no size
    // yet.
    const int columns = std::max(200, total(m_columns));
    // At least 100 pixels stay for either column: with 1000 pixels in all, 300 is kept and 950
    // becomes 900. The first of the three sizes belongs to the collapsed strip, which gets no
    // room.
    const int vSplit = std::clamp(p.v, 100, std::max(100, columns - 100));
    m_columns->setSizes({0, vSplit, columns - vSplit});
    const int lists = std::max(160, total(m_listSplitter));
    // The stored position counts from the top of the window, the splitter's sizes from its own
    // top. With the splitter at 120, a stored 500 gives the send list 380 pixels.
    const int hSplit = std::clamp(p.h - m_listSplitter->mapTo(this, QPoint(0, 0)).y(), 80, std::max(80, lists - 80));
    m_listSplitter->setSizes({hSplit, lists - hSplit});
    // The stored value is the top of the documentation area, which lies below the splitter's
    // handle; so the handle's width is taken off besides the splitter's own offset. Either part
    // keeps at least 80 pixels.
    const int right = std::max(160, total(m_rightColumn));
    const int dSplit =
        std::clamp(p.d - m_rightColumn->mapTo(this, QPoint(0, 0)).y() - m_rightColumn->handleWidth(), 80,
                   std::max(80, right - 80));
    m_rightColumn->setSizes({dSplit, right - dSplit});
    // A minimized area goes back to the stored position when it is restored.
    m_docSizesBeforeMinimize = {dSplit, right - dSplit};
}

void frmMain::saveWindowLayout()
{
    // A minimized window is left out, so the layout stored before stays in force.
    if (!m_run || isMinimized())
        return;
    WindowPlacementValues v;
    v.MainMaximized = isMaximized();
    // While maximized, the size to return to is stored; the maximized state has its own value.
    const QRect g = v.MainMaximized ? normalGeometry() : geometry();
    v.MainLeft = toTwips(g.left());
    v.MainTop = toTwips(g.top());
    v.MainWidth = toTwips(g.width());
    v.MainHeight = toTwips(g.height());
    const QList<int> columns = m_columns->sizes();
    // With the lists visible, the size of column 1 is the position. While they are hidden the
    // splitter has no useful size for them, so the width the column last had is stored.
    v.vSplitt = toTwips(m_sequenceListsVisible && columns.size() > 1 ? columns[1] : m_sequenceColumn->width());
    // The reverse of the calculation in placeSplitters: the splitter's top in the window plus the
    // height of the send list, so 120 and 380 give 500. The two methods have to be changed
    // together.
    v.hSplitt = toTwips(m_listSplitter->mapTo(this, QPoint(0, 0)).y() + m_listSplitter->sizes().value(0));
    // While the area is minimized its splitter keeps the place it goes back to.
    const int docTop = m_docAreaVisible || m_docSizesBeforeMinimize.size() != 2
                           ? m_docArea->mapTo(this, QPoint(0, 0)).y()
                           : m_rightColumn->mapTo(this, QPoint(0, 0)).y() + m_docSizesBeforeMinimize.value(0) +
                                 m_rightColumn->handleWidth();
    v.dSplitt = toTwips(docTop);
    if (m_pendingSplitters) {
        // Never shown: the positions it was given are still the ones to keep.
        v.vSplitt = toTwips(m_pendingSplitters->v);
        v.hSplitt = toTwips(m_pendingSplitters->h);
        v.dSplitt = toTwips(m_pendingSplitters->d);
    }
    v.dSplittVisible = m_docAreaVisible;
    // An index above 0 counts as the script side, so the output page is stored as the script too.
    v.ShowScript = m_docAndScriptTabs->currentIndex() > 0;
    saveWindowPlacement(m_run->options.store(), v);
}

void frmMain::clearDisplayOverload()
{
    if (m_run)
        m_run->comm.clearDisplayOverload();
}

void frmMain::showHelpTopic(int contextId)
{
    if (m_run)
        m_run->product.showHelp(HH_HELP_CONTEXT, contextId);
}

// ---- services of the engine and the project files ----------------------------------------------------------

void frmMain::setBusyPointer(bool busy)
{
    // Calls may be nested and each true needs its false, as Qt keeps the cursors on a stack. A
    // false too many is ignored, so it cannot take away a cursor that another part has set.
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
    // A callback, when set, gives the answer and no box appears.
    if (m_messageBoxAnswer)
        return m_messageBoxAnswer(request);
    // A hidden window is not used as the parent, so a message can also appear before the window is
    // shown or after it is hidden.
    QMessageBox box(isVisible() ? this : nullptr);
    box.setWindowTitle(request.title.isEmpty() ? getApplicationTitle() : request.title);
    box.setText(request.text);
    box.setIcon(request.icon == MessageIcon::Critical    ? QMessageBox::Critical
                : request.icon == MessageIcon::Warning   ? QMessageBox::Warning
                : request.icon == MessageIcon::Question  ? QMessageBox::Question
                                                         : QMessageBox::Information);
    // The buttons in the order of the box, with the answer each gives.
    QList<std::pair<QPushButton*, MessageAnswer>> buttons;
    auto add = [&box, &buttons](QMessageBox::StandardButton button, MessageAnswer answer) {
        buttons.append({box.addButton(button), answer});
    };
    switch (request.buttons) {
    case MessageButtons::Ok:
        add(QMessageBox::Ok, MessageAnswer::Ok);
        break;
    case MessageButtons::OkCancel:
        add(QMessageBox::Ok, MessageAnswer::Ok);
        add(QMessageBox::Cancel, MessageAnswer::Cancel);
        break;
    case MessageButtons::YesNo:
        add(QMessageBox::Yes, MessageAnswer::Yes);
        add(QMessageBox::No, MessageAnswer::No);
        break;
    case MessageButtons::YesNoCancel:
        add(QMessageBox::Yes, MessageAnswer::Yes);
        add(QMessageBox::No, MessageAnswer::No);
        add(QMessageBox::Cancel, MessageAnswer::Cancel);
        break;
    }
    // Gives the button for an answer, or null if this box has none; the callers use the null to
    // find out which buttons exist.
    auto buttonOf = [&buttons](MessageAnswer answer) -> QPushButton* {
        for (const auto& [button, a] : buttons)
            if (a == answer)
                return button;
        return nullptr;
    };
    // The help button appears just for requests with a help topic; a topic of 0 means none.
    QPushButton* help = request.helpContext > 0 ? box.addButton(QMessageBox::Help) : nullptr;
    box.setDefaultButton(buttonOf(defaultMessageAnswer(request)));
    // Esc answers Cancel, or OK in a box of one button; in a Yes/No box Qt takes No.
    if (QPushButton* escape = buttonOf(MessageAnswer::Cancel) ? buttonOf(MessageAnswer::Cancel)
                                                              : buttonOf(MessageAnswer::Ok))
        box.setEscapeButton(escape);
    // The box waits for the user: the normal pointer, also while the window is busy.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    // The guard restores the pointer on every way out of the loop below, which returns from
    // several places.
    const auto restorePointer = qScopeGuard([busy] {
        if (busy)
            QApplication::restoreOverrideCursor();
    });
    // The box is shown again after Help, so the user can read the topic and then answer; any other
    // end of the box leaves the loop with an answer.
    for (;;) {
        box.exec();
        if (help && box.clickedButton() == help) {
            if (m_run)
                m_run->product.showHelp(HH_HELP_CONTEXT, request.helpContext);
            continue;
        }
        for (const auto& [button, answer] : buttons)
            if (box.clickedButton() == button)
                return answer;
        // Reached when the box ended without one of the listed buttons: Cancel if the box has it,
        // otherwise the request's default answer.
        return buttonOf(MessageAnswer::Cancel) ? MessageAnswer::Cancel : defaultMessageAnswer(request);
    }
}

void frmMain::showCriticalMessage(const QString& text)
{
    // With a run the message goes through the communication part; without one, during start or
    // after detach, the window shows the box itself.
    if (m_run)
        m_run->comm.showMessage(text, MessageIcon::Critical);
    else
        showMessageBox({text, QString(), MessageIcon::Critical, MessageButtons::Ok, false, 0});
}

void frmMain::closeFindDialog() { m_dialogs->closeFindDialog(); }

void frmMain::ModifyAction(int index, const QString& name, const QString& sequenceText, const QString& attribute)
{
    m_listPanes->ModifyAction(index, name, sequenceText, attribute);
}

void frmMain::EnableSave()
{
    // The change is recorded even without a run; the command states depend on the run and are
    // brought up to date just with one.
    m_projectModified = true;
    if (m_run)
        updateCommandStates();
}

void frmMain::copyCommWindowBuffers()
{
    if (m_run)
        m_commPane->copyCommWindowBuffers();
}

void frmMain::clearCommWindowTexts()
{
    m_commPane->clearWindowTexts();
    // The texts are gone, so the next find has to begin at the start; an old position could lie
    // beyond the new text.
    m_findStartPosition = 0;
}

// ---- panes and dialogs -----------------------------------------------------------------------------------

bool frmMain::documentationTabSelected() const { return m_docAndScriptTabs->currentIndex() == 0; }

// Goes through the tab bar, so a real change of tab also runs the tab handler, which shows the
// page, sets the title and locks the documentation. If the tab is already in front, none of this
// happens.
void frmMain::selectDocumentationTab() { m_docAndScriptTabs->setCurrentIndex(0); }

QTextCursor frmMain::commWindowSelection() const
{
    return m_commPane->currentSelection();
}

void frmMain::selectDocumentationSubject(int sendIndex, int receiveIndex)
{
    m_docPane->selectDocumentationSubject(sendIndex, receiveIndex);
}

void frmMain::setDocumentationLock(bool isLocked) { m_docPane->setDocumentationLock(isLocked); }

QString frmMain::docTitleText() const
{
    // Falls back to the plain word as long as the pane has no title, so the header is not left
    // empty.
    return m_docPane->title().isEmpty() ? QStringLiteral("Documentation") : m_docPane->title();
}
