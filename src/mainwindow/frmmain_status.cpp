// The state display of the main window: caption, command states, status bar,
// modem-line indicators, activity picture and the labels above the communication
// windows; and the minimizing of the two columns' parts.
#include "mainwindow/frmmain.h"

#include "comm/commchannel.h"
#include "comm/engineinterfaces.h"
#include "comm/loggingservices.h"
#include "comm/productinfo.h"
#include "comm/scriptingservices.h"
#include "comm/serialvocabulary.h"
#include "core/timing.h"
#include "mainwindow/commwindowpane.h"
#include "mainwindow/sequencelistpreview.h"
#include "mainwindow/statuswidgets.h"
#include "mainwindow/windowpictures.h"
#include "settings/programoptions.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTime>
#include <QToolBar>

#include <cmath>

namespace {

// The firmware version that the tap firmware loader installs.
constexpr int kCurrentKavrinFirmware = 26;

QColor colorFromOption(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// The number at the start of a text ("25.1 beta" gives 25); 0 when there is none.
double leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    while (end < t.size() && (t[end].isDigit() || t[end] == u'.'))
        ++end;
    return t.left(end).toDouble();
}

} // namespace

// ---- the global refresh ---------------------------------------------------------------------------

void frmMain::setMainScreenDisplayStatus()
{
    if (!m_comm)
        return;
    const bool monitoring = options().comm.CommType == 1;
    // 1, 2: the lists or their minimized pictures; the Receive Only panel.
    m_sequenceColumn->setVisible(sequenceListsVisible);
    m_collapsedColumn->setVisible(!sequenceListsVisible);
    m_sendStack->setCurrentWidget(sequenceListsVisible && monitoring ? picSendSequenceDeactivated
                                                                     : static_cast<QWidget*>(SendSeqList1));
    setWindowCaption();
    updateCommandStates();
    setStatusBar();
    placeStatusLinesPanel();
    commPane->setCommTabs();
    m_comm->updateViewFlags();
    setAdditionalClickLabels();
    const bool console = m_run->runFlags().keyboardConsoleOn;
    SendSeqList1->setAllowKeyboardControl(!console);
    ReceiveSeqList1->setAllowKeyboardControl(!console);
    rtfScript->setFocusPolicy(console ? Qt::NoFocus : Qt::StrongFocus);
    rtfScript->setEnabled(!console);
}

void frmMain::setWindowCaption()
{
    QString caption = m_comm && !m_product->appTitle().isEmpty() ? m_product->appTitle() : getApplicationTitle();
    if (m_options) {
        const PathOptions& paths = options().paths;
        if (!paths.projectName.isEmpty())
            caption += QStringLiteral(" - Project: ") + paths.projectName;
        if (!paths.scriptName.isEmpty())
            caption += QStringLiteral(" - Script: ") + paths.scriptName;
    }
    if (windowTitle() != caption)
        setWindowTitle(caption);
}

void frmMain::updateCommandStates()
{
    if (!m_comm)
        return;
    const int state = scriptState();
    const bool idle = state == SCRIPT_IDLE;
    const bool paused = state == SCRIPT_PAUSED;
    const bool scriptActive = !idle;
    const bool running = commRunning();
    const bool stoppedAndIdle = idle && !running;
    const bool armed = m_run->runFlags().snapshotArmed;
    const bool logging = loggingState() != LOGGING_OFF;
    const bool consoleAllowed = options().comm.CommType == 0 && !armed && idle;
    const bool consoleOn = m_run->runFlags().keyboardConsoleOn;
    auto button = [this](const char* key) { return toolbarButtons.value(QString::fromLatin1(key)); };

    for (const char* key : {"New", "Open", "Print", "Start", "Find"})
        button(key)->setEnabled(stoppedAndIdle);
    button("Save")->setEnabled(stoppedAndIdle && projectModified);
    button("Stop")->setEnabled(idle && running);
    button("ProjectSettings")->setEnabled(idle);
    button("Options")->setEnabled(idle);
    if (!logging)
        button("LogStart")->setEnabled(idle && !armed);
    button("LogStart")->setVisible(!logging);
    button("LogStop")->setVisible(logging);
    setItemEnabled(mnuToolsStartLogging, !logging && !armed);
    setItemEnabled(mnuToolsStopLogging, logging);
    button("SnapStart")->setEnabled(idle && !armed && loggingState() != LOGGING_ON);
    button("SnapStart")->setVisible(!armed);
    button("SnapStop")->setVisible(armed);
    setItemEnabled(mnuToolsStartSnapshotMode, !armed && loggingState() != LOGGING_ON);
    setItemEnabled(mnuToolsStopSnapshotMode, armed);
    button("ConsoleOn")->setEnabled(consoleAllowed);
    button("ConsoleOff")->setEnabled(consoleAllowed);
    button("ConsoleOn")->setVisible(!consoleOn);
    button("ConsoleOff")->setVisible(consoleOn);
    setItemEnabled(mnuToolsConsoleOn, consoleAllowed && !consoleOn);
    setItemEnabled(mnuToolsConsoleOff, consoleOn);
    sepIndex4->setVisible(true);
    button("ScriptRun")->setEnabled(idle || paused);
    button("ScriptStop")->setEnabled(scriptActive);
    button("ScriptBreak")->setEnabled(scriptActive && !paused);
    for (QAction* a : {button("ScriptRun"), button("ScriptStop"), button("ScriptBreak")})
        a->setVisible(true);
    for (QMenu* menu : {mnuFile, mnuEdit, mnuRun, mnuTools, mnuScripting, mnuHelp})
        setMenuEnabled(menu, stoppedAndIdle);
    setItemEnabled(mnuFileSave, projectModified);
    mnuTopLevelStopCommunication->setVisible(idle && running);
    mnuTopLevelStopScript->setVisible(scriptActive);
    mnuTopLevelBreakScript->setVisible(scriptActive && !paused);
    mnuTopLevelContinueScript->setVisible(paused);
}

// ---- status bar ---------------------------------------------------------------------------------------

void frmMain::setStatusBar()
{
    if (!m_comm)
        return;
    const CommSettings& comm = options().comm;
    const bool monitoring = comm.CommType == 1;
    const ChannelView channel1 = m_run->channelView(1);
    const ChannelView channel2 = m_run->channelView(2);

    sbStatusBar->panel(2)->setText(options().textSetup.plainTextDisplay == 0 ? QStringLiteral("Colors&Fonts Mode")
                                                                            : QStringLiteral("Plain Text Mode"));

    const bool aliases = !comm.ChannelAliasA.isEmpty() || !comm.ChannelAliasB.isEmpty();
    QString names;
    if (!monitoring) {
        names = channel1.name;
        if (aliases)
            names += QStringLiteral(" [") + (comm.ChannelAliasA.isEmpty() ? QStringLiteral("TX") : comm.ChannelAliasA) +
                     QStringLiteral("]/[") + (comm.ChannelAliasB.isEmpty() ? QStringLiteral("RX") : comm.ChannelAliasB) +
                     QStringLiteral("]");
    } else if (!aliases) {
        names = channel1.name + QStringLiteral(" / ") + channel2.name;
    } else {
        names = channel1.name;
        if (!comm.ChannelAliasA.isEmpty())
            names += QStringLiteral(" [") + comm.ChannelAliasA + QStringLiteral("]");
        names += QStringLiteral(" / ") + channel2.name;
        if (!comm.ChannelAliasB.isEmpty())
            names += QStringLiteral(" [") + comm.ChannelAliasB + QStringLiteral("]");
    }
    sbStatusBar->panel(3)->setText(QStringLiteral("  ") + names + QStringLiteral("  "));

    const bool serial = channel1.devicePort || (monitoring && channel2.devicePort);
    const bool kavrin = m_run->isKavrinMode();
    bool scriptControlled = false;
    QString lineText;
    if (!serial) {
        lineText = QStringLiteral("Network comm.");
    } else {
        const QString parameters = getSerialParameterString(comm);
        if (parameters.left(4).compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
            lineText = kavrin ? QStringLiteral("Scan Mode") : QStringLiteral("No Serial Settings");
        else
            lineText = longToText(comm.CommSpeed) + QStringLiteral(", ") + getParityName(comm.CommParity) +
                       QStringLiteral(", ") + getDataBitsName(comm.CommDataBits) + QStringLiteral(", ") +
                       getStopBitsName(comm.CommStopBits);
        if (scriptState() != SCRIPT_IDLE) {
            // A script that changed a port's line settings shows so.
            if ((monitoring && channel2.devicePort && parameters != channel2.rs232Settings) ||
                (channel1.devicePort && parameters != channel1.rs232Settings)) {
                lineText = QStringLiteral("Script Controlled");
                scriptControlled = true;
            }
        }
    }
    sbStatusBar->panel(4)->setText(lineText);

    StatusPanel* panel5 = sbStatusBar->panel(5);
    if (kavrin) {
        panel5->setVisible(true);
        panel5->setText(QStringLiteral("Kavrin mode"));
        picFlowControl->setVisible(true);
        picFlowControl->label(0)->setToolTip(QStringLiteral("Request To Send (DTE side / Channel 2)"));
        picFlowControl->label(1)->setToolTip(QStringLiteral("Data Terminal Ready (DTE side / Channel 2)"));
    } else if (monitoring || comm.CommFlowControl == 0 || scriptControlled) {
        panel5->setVisible(false);
        picFlowControl->setVisible(false);
    } else {
        panel5->setVisible(true);
        panel5->setText(getFlowControlName(comm.CommFlowControl));
        picFlowControl->setVisible(comm.CommFlowControl == 1);
        picFlowControl->label(0)->setToolTip(QStringLiteral("Request To Send - Double click to change"));
        picFlowControl->label(1)->setToolTip(QStringLiteral("Data Terminal Ready - Double click to change"));
    }
    placeStatusLinesPanel();
    updateStatusLinesIndicators(true);
    updateCommStatusPanel();
}

void frmMain::updateCommStatusPanel()
{
    if (!m_comm)
        return;
    const RunFlags& run = m_run->runFlags();
    const TapReports& tap = m_run->tapReports();
    QString text;
    QString detail;
    auto tcp = [](const ChannelView& c) { return c.type == CHNTP_TCPCLIENT || c.type == CHNTP_TCPSERVER; };
    auto connection = [](const ChannelView& c) {
        return c.readyForTransmission ? QStringLiteral("connected") : QStringLiteral("no connection");
    };
    if (run.snapshotTriggered)
        text = run.snapshotArmed ? QStringLiteral("Taking snapshot ...") : QStringLiteral("Snapshot complete");
    else if (!tap.scanResults[0].isEmpty() || !tap.scanResults[1].isEmpty())
        text = QStringLiteral("Kavrin scan results: ") + tap.scanResults[0] + QStringLiteral(" / ") +
               tap.scanResults[1];
    if (text.isEmpty()) {
        const bool monitoring = options().comm.CommType == 1;
        const ProxyState& proxy = m_run->proxyState();
        bool error = false;
        const ChannelView channel1 = m_run->channelView(1);
        const ChannelView channel2 = m_run->channelView(2);
        if (channel1.status == COMSTAT_CLOSED) {
            text = QStringLiteral("Commmunication port closed");
        } else if (channel1.status == COMSTAT_OPEN) {
            text = QStringLiteral("Commmunication port open");
            if (tcp(channel1))
                detail = connection(channel1);
            else if (channel1.type == CHNTP_COMPORT && !channel1.readyForTransmission)
                detail = QStringLiteral("waiting for handshake");
        } else {
            text = QStringLiteral("Error while accessing the communication port(s)");
            error = true;
        }
        if (monitoring && commRunning() && (proxy.channel1 || proxy.channel2)) {
            text = QStringLiteral("Commmunication ports open");
            const bool connected = (channel2.readyForTransmission && proxy.channel2) ||
                                   (channel1.readyForTransmission && proxy.channel1);
            detail = connected ? QStringLiteral("Server connected") : QStringLiteral("Server waiting for connect");
        } else if (monitoring && !error) {
            if (channel2.status == COMSTAT_CLOSED) {
                text = QStringLiteral("Commmunication ports closed");
            } else if (channel2.status == COMSTAT_OPEN) {
                text = QStringLiteral("Commmunication ports open");
                if (!detail.isEmpty())
                    detail = channel1.nameShort + QStringLiteral(": ") + detail;
                QString second;
                if (tcp(channel2))
                    second = connection(channel2);
                else if (channel2.type == CHNTP_COMPORT && !channel2.readyForTransmission)
                    second = QStringLiteral("waiting for handshake");
                if (!second.isEmpty()) {
                    if (!detail.isEmpty())
                        detail += QStringLiteral(" / ");
                    detail += channel2.nameShort + QStringLiteral(": ") + second;
                }
            } else {
                text = QStringLiteral("Error while accessing the communication port(s)");
            }
        }
        if (!detail.isEmpty())
            text += QStringLiteral(" (") + detail + QStringLiteral(") ");
    }
    sbStatusBar->panel(1)->setText(text);
}

void frmMain::updateAdditionalIndicators()
{
    const double now = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    if (std::abs(now - lastIndicatorUpdate) <= 0.1)
        return;
    updateStatusLinesIndicators(false);
    lastIndicatorUpdate = now;
    if (commRunning())
        updateCommStatusPanel();
}

void frmMain::placeStatusLinesPanel()
{
    // The panel sits at the right edge in its own row below the status bar.
    m_flowRow->setVisible(!picFlowControl->isHidden());
    if (!picFlowControl->isHidden())
        updateStatusLinesIndicators(false);
}

void frmMain::updateStatusLinesIndicators(bool force)
{
    if (!m_comm || picFlowControl->isHidden())
        return;
    const int status = m_run->getLineStatusFlags() & 0x7E00;
    bool rts = false;
    bool dtr = false;
    if (m_run->isKavrinMode()) {
        rts = (status & 0x2000) != 0;
        dtr = (status & 0x4000) != 0;
    } else {
        const ChannelView channel1 = m_run->channelView(1);
        rts = channel1.rts;
        dtr = channel1.dtr;
    }
    setStatusLineIndicator(0, rts, force);
    setStatusLineIndicator(1, dtr, force);
    setStatusLineIndicator(2, (status & LINESTATUS_CTS) != 0, force);
    setStatusLineIndicator(3, (status & LINESTATUS_DSR) != 0, force);
    setStatusLineIndicator(4, (status & LINESTATUS_DCD) != 0, force);
    setStatusLineIndicator(5, (status & LINESTATUS_RI) != 0, force);
}

void frmMain::setStatusLineIndicator(int index, bool lineOn, bool force)
{
    LineIndicator* indicator = picFlowControl->indicator(index);
    if (lineOn && (force || indicator->tag != QLatin1String("ON"))) {
        indicator->setFillColor(colorFromOption(options().colors.CommTextColor[index < 2 ? 1 : 2]));
        indicator->tag = QStringLiteral("ON");
    } else if (!lineOn && (force || !indicator->tag.isEmpty())) {
        indicator->setFillColor(picFlowControl->palette().color(QPalette::Window));
        indicator->tag.clear();
    }
}

void frmMain::toggleStatusLine(int index)
{
    if (index != 0 && index != 1)
        return;
    LineIndicator* indicator = picFlowControl->indicator(index);
    indicator->tag = indicator->tag.isEmpty() ? QStringLiteral("ON") : QString();
    m_comm->setRtsDtrManual(!picFlowControl->indicator(0)->tag.isEmpty(), !picFlowControl->indicator(1)->tag.isEmpty());
    // Shows the lines as they really are now.
    updateStatusLinesIndicators(true);
}

void frmMain::statusPanelDoubleClick(int panel)
{
    if (!m_comm)
        return;
    switch (panel) {
    case 1:
        if (!m_run->commRunning())
            m_comm->startCommunication(true);
        else
            execUserStop();
        break;
    case 2:
        storeCommand(QStringLiteral("Options"));
        break;
    case 3:
    case 4:
        storeCommand(QStringLiteral("ProjectSettings"));
        break;
    case 5:
        storeCommand(m_run->isKavrinMode() ? QStringLiteral("ProjectSettings") : QStringLiteral("ProjectSettings2"));
        break;
    default:
        break;
    }
}

void frmMain::TimerAnimation_Timer()
{
    if (!m_comm)
        return;
    const bool monitoring = options().comm.CommType == 1;
    int picture = 5;
    if (m_run->commRunning()) {
        const int shown = animationPicture - (monitoring ? 5 : 0);
        const std::array<bool, 2> activity = m_run->runFlags().commActivity;
        if ((!activity[0] && !activity[1]) || shown <= 3) {
            picture = 4;
        } else if (activity[0] && activity[1]) {
            picture = 1;
            m_comm->clearCommActivity(0);
            m_comm->clearCommActivity(1);
        } else if (activity[0]) {
            picture = 2;
            m_comm->clearCommActivity(0);
        } else {
            picture = 3;
            m_comm->clearCommActivity(1);
        }
    }
    if (monitoring)
        picture += 5;
    if (picture != animationPicture) {
        animationPicture = picture;
        sbStatusBar->panel(1)->setPicture(activityPicture(animationPicture));
    }
    if (m_run->displayOverload()) {
        overloadBlinkOn = !overloadBlinkOn;
        sbStatusBar->panel(2)->setPicture(overloadPicture(overloadBlinkOn, toolbarIconSet));
    } else {
        overloadBlinkOn = false;
    }
}

// ---- labels above the communication windows ----------------------------------------------------------

void frmMain::setAdditionalClickLabels()
{
    if (!m_comm)
        return;
    const UserOptions& o = options();
    const bool monitoring = o.comm.CommType == 1;
    const bool expertShown = (monitoring && o.expert.ExpertNoDataForwarding) || o.expert.ExpertExternalProcessMode;
    const QString& firmware = m_run->tapReports().firmwareVersion;
    const bool updateAvailable =
        m_run->isKavrinMode() && !firmware.isEmpty() && leadingNumber(firmware) < kCurrentKavrinFirmware;
    lblClickExpertSettings->setVisible(expertShown || updateAvailable);
    if (expertShown || updateAvailable) {
        QString caption = QStringLiteral("Expert option: ");
        if (updateAvailable) {
            caption += QStringLiteral("current Kavrin firmware V") + firmware + QStringLiteral(" - update available");
        } else {
            bool any = false;
            if (o.expert.ExpertExternalProcessMode) {
                caption += QStringLiteral("high priority mode");
                any = true;
            }
            if (o.expert.ExpertNoDataForwarding && monitoring)
                caption += (any ? QStringLiteral(" / ") : QString()) + QStringLiteral("no data forwarding");
        }
        if (lblClickExpertSettings->text() != caption)
            lblClickExpertSettings->setText(caption);
    }

    QString filter;
    switch (o.ContentFilter) {
    case 1:
        filter = monitoring ? QStringLiteral("[") + o.comm.CommChannelA + QStringLiteral("] only")
                            : QStringLiteral("[TX] only");
        break;
    case 2:
        filter = monitoring ? QStringLiteral("[") + o.comm.CommChannelB + QStringLiteral("] only")
                            : QStringLiteral("[RX] only");
        break;
    case 3:
        filter = QStringLiteral("comments only");
        break;
    default:
        break;
    }
    if (!o.comm.ChannelAliasA.isEmpty() || !o.comm.ChannelAliasB.isEmpty())
        filter += (filter.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("Channel Alias");
    lblClickContentsFilter->setText(filter);
    lblClickContentsFilter->setVisible(!filter.isEmpty());
    lblClickKeyboardConsole->setVisible(commRunning() && m_run->runFlags().keyboardConsoleOn);
}

// ---- minimizing the lists and the documentation area -------------------------------------------------

void frmMain::setSequenceVisibility(bool visible)
{
    sequenceListsVisible = visible;
    lblClickShowHideSequence->setText(visible ? QStringLiteral("|<") : QStringLiteral(">|"));
    mnuShowSequenceArea->setText((visible ? QStringLiteral("Minimize") : QStringLiteral("Restore")) +
                                 QStringLiteral(" Sequence Lists"));
    setMainScreenDisplayStatus();
}

void frmMain::setDocAndScriptVisibility(bool visible)
{
    QString name = tsTabDocAndScript->tabText(0);
    if (tsTabDocAndScript->count() >= 2)
        name += QLatin1Char('/') + tsTabDocAndScript->tabText(1);
    if (docAreaVisible && !visible)
        m_docSizesBeforeMinimize = m_rightColumn->sizes();
    docAreaVisible = visible;
    m_docStack->setVisible(visible);
    setDocumentationLock(true);
    const QString text = (visible ? QStringLiteral("Minimize") : QStringLiteral("Restore")) + QLatin1Char(' ') + name +
                         QStringLiteral(" Area");
    lblClickShowHideDoc->setText(visible ? QStringLiteral("v") : QStringLiteral("^"));
    lblClickShowHideDoc->setToolTip(text);
    mnuShowDocArea->setText(text);
    if (visible) {
        m_docArea->setMaximumHeight(QWIDGETSIZE_MAX);
        if (m_docSizesBeforeMinimize.size() == 2)
            m_rightColumn->setSizes(m_docSizesBeforeMinimize);
    } else {
        m_docArea->setMaximumHeight(tsTabDocAndScript->sizeHint().height() + 6);
    }
    setMainScreenDisplayStatus();
}
