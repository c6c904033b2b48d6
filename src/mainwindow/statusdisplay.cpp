/*
 * Turns the state of the current run into the texts, pictures and indicator colours of the status
 * bar and the modem-line panel. A full refresh writes panels 2 to 5, decides whether the modem
 * lines are shown, and then calls the narrower refreshes for the lines and panel 1. Those can also
 * run alone, with a rate limit for frequent callers, while a timer drives the activity and
 * overload pictures. Double clicks go the other way, as commands to the host or directly to the
 * communication. The run is fetched anew from the host in each method that needs it, and without a
 * run those methods do nothing.
 */
#include "mainwindow/statusdisplay.h"

#include "comm/engineinterfaces.h"
#include "mainwindow/panehost.h"
#include "mainwindow/statuswidgets.h"
#include "mainwindow/windowpictures.h"
#include "model/scriptingservices.h"
#include "model/serialvocabulary.h"
#include "settings/programoptions.h"

#include <QHBoxLayout>
#include <QTime>
#include <QTimer>

#include <cmath>

namespace {
// Same text as the panel's first tooltip in statuswidgets.cpp; the two must match, or taking back
// a hint would leave a different tooltip.
const QString kDisplayModeTip = QStringLiteral("Communication Window Display Mode");

// The option holds red in its lowest byte, then green, then blue: 0x0000FF gives pure red and
// 0xFF0000 pure blue. QRgb has the opposite order, so the value can't be passed to QColor
// directly.
QColor colorFromOption(int value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }
} // namespace

// The bar and the row become children of parent, while the timer belongs to this object. Only the
// reference to host is kept, so host must outlive this object and its running timer.
StatusDisplay::StatusDisplay(PaneHost& host, QWidget* parent) : QObject(parent), m_host(host)
{
    sbStatusBar = new StatusPanelBar(parent);
    sbStatusBar->setObjectName(QStringLiteral("sbStatusBar"));
    connect(sbStatusBar, &StatusPanelBar::panelDoubleClicked, this, &StatusDisplay::statusPanelDoubleClick);

    m_flowRow = new QWidget(parent);
    auto* flowLayout = new QHBoxLayout(m_flowRow);
    flowLayout->setContentsMargins(0, 0, 0, 0);
    // The stretch in front pushes the panel to the right edge of the row.
    flowLayout->addStretch(1);
    picFlowControl = new ModemLinePanel(m_flowRow);
    picFlowControl->setObjectName(QStringLiteral("picFlowControl"));
    flowLayout->addWidget(picFlowControl);
    picFlowControl->hide();
    // Both the panel and its row start hidden; the first setStatusBar() with a run decides whether
    // they appear.
    m_flowRow->hide();
    connect(picFlowControl, &ModemLinePanel::lineDoubleClicked, this, &StatusDisplay::toggleStatusLine);

    TimerAnimation = new QTimer(this);
    TimerAnimation->setObjectName(QStringLiteral("TimerAnimation"));
    TimerAnimation->setInterval(kActivityTimerMs);
    connect(TimerAnimation, &QTimer::timeout, this, &StatusDisplay::TimerAnimation_Timer);
    TimerAnimation->start();
}

QWidget* StatusDisplay::statusBar() const { return sbStatusBar; }

void StatusDisplay::showDisplayModeHint(const QString& hint)
{
    // A hint replaces only the tooltip and leaves any overload picture in place. The empty hint
    // restores the tooltip and also removes the picture, which the timer does not do when an
    // overload ends.
    StatusPanel* panel2 = sbStatusBar->panel(2);
    if (!hint.isEmpty()) {
        panel2->setToolTip(hint);
        return;
    }
    panel2->setToolTip(kDisplayModeTip);
    panel2->clearPicture();
}

// Rewrites panels 2 to 5 from the options and channel views. The order matters towards the end:
// the line settings decide scriptControlled, which decides the visibility of the flow control
// panel, which in turn decides whether the modem lines are refreshed.
void StatusDisplay::setStatusBar()
{
    const ProgramParts* run = m_host.run();
    if (!run)
        return;
    const CommSettings& comm = run->options.values.comm;
    // CommType 1 is the mode that shows two channels; in any other mode channel 2 is left out of
    // the names and of the serial checks.
    const bool monitoring = comm.CommType == 1;
    const ChannelView channel1 = run->commView.channelView(1);
    const ChannelView channel2 = run->commView.channelView(2);

    sbStatusBar->panel(2)->setText(run->options.values.textSetup.plainTextDisplay == 0 ? QStringLiteral("Colors&Fonts Mode")
                                                                            : QStringLiteral("Plain Text Mode"));

    // One alias is enough for the bracketed form. Without monitoring both brackets belong to
    // channel 1, and a missing alias falls back to TX or RX: name "COM1" with only alias A "PLC"
    // gives "COM1 [PLC]/[RX]". With monitoring each channel gets its own bracket, and one without
    // an alias gets none: "COM1 [PLC] / COM2".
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

    // One serial port is enough to show line settings; "Network comm." appears only if no channel
    // in use is a device port.
    const bool serial = channel1.devicePort || (monitoring && channel2.devicePort);
    const bool kavrin = run->commView.isKavrinMode();
    bool scriptControlled = false;
    QString lineText;
    if (!serial) {
        lineText = QStringLiteral("Network comm.");
    } else {
        const QString parameters = getSerialParameterString(comm);
        // Only the first four characters are compared, ignoring case, so a longer string that
        // begins with "none" also counts as no settings.
        if (parameters.left(4).compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
            lineText = kavrin ? QStringLiteral("Scan Mode") : QStringLiteral("No Serial Settings");
        else
            lineText = longToText(comm.CommSpeed) + QStringLiteral(", ") + getParityName(comm.CommParity) +
                       QStringLiteral(", ") + getDataBitsName(comm.CommDataBits) + QStringLiteral(", ") +
                       getStopBitsName(comm.CommStopBits);
        // The project's settings string is compared with the one each port reports. The comparison
        // is made only while a script is not idle and only for channels that are device ports, so
        // a difference at other times leaves the configured values on show.
        if (run->scripting.scriptState() != SCRIPT_IDLE) {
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
    // This mode is tested first because it shows the modem lines even while monitoring, which the
    // next branch would hide.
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
        // The name of the flow control is shown for each nonzero setting, but the modem lines only
        // for setting 1.
        picFlowControl->setVisible(comm.CommFlowControl == 1);
        // The tooltips are written again because the other mode may have replaced them on the same
        // labels.
        picFlowControl->label(0)->setToolTip(QStringLiteral("Request To Send - Double click to change"));
        picFlowControl->label(1)->setToolTip(QStringLiteral("Data Terminal Ready - Double click to change"));
    }
    // Must follow the setVisible() calls above, since the row copies the panel's hidden state. The
    // forced refresh then repaints each indicator even if its line has not changed, so that new
    // colour options take effect.
    placeStatusLinesPanel();
    updateStatusLinesIndicators(true);
    updateCommStatusPanel();
}

// Builds the text of panel 1 by priority: a triggered snapshot, then scan results, then the state
// of the channels. The channel part collects a main text and an optional detail, which is added in
// brackets at the end.
void StatusDisplay::updateCommStatusPanel()
{
    const ProgramParts* run = m_host.run();
    if (!run)
        return;
    const RunFlags& flags = run->commView.runFlags();
    const TapReports& tap = run->commView.tapReports();
    QString text;
    QString detail;
    auto tcp = [](const ChannelView& c) { return c.type == CHNTP_TCPCLIENT || c.type == CHNTP_TCPSERVER; };
    auto connection = [](const ChannelView& c) {
        return c.readyForTransmission ? QStringLiteral("connected") : QStringLiteral("no connection");
    };
    if (flags.snapshotTriggered)
        text = flags.snapshotArmed ? QStringLiteral("Taking snapshot ...") : QStringLiteral("Snapshot complete");
    else if (!tap.scanResults[0].isEmpty() || !tap.scanResults[1].isEmpty())
        text = QStringLiteral("Kavrin scan results: ") + tap.scanResults[0] + QStringLiteral(" / ") +
               tap.scanResults[1];
    if (text.isEmpty()) {
        const bool monitoring = run->options.values.comm.CommType == 1;
        const ProxyState& proxy = run->commView.proxyState();
        bool error = false;
        const ChannelView channel1 = run->commView.channelView(1);
        const ChannelView channel2 = run->commView.channelView(2);
        // A status that is neither closed nor open is treated as an error.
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
        // While a proxy runs, its server connection replaces whatever channel 1 gave above, the
        // error text included. One ready channel that the proxy uses is enough for "Server
        // connected".
        if (monitoring && run->commView.commRunning() && (proxy.channel1 || proxy.channel2)) {
            text = QStringLiteral("Commmunication ports open");
            const bool connected = (channel2.readyForTransmission && proxy.channel2) ||
                                   (channel1.readyForTransmission && proxy.channel1);
            detail = connected ? QStringLiteral("Server connected") : QStringLiteral("Server waiting for connect");
        } else if (monitoring && !error) {
            if (channel2.status == COMSTAT_CLOSED) {
                text = QStringLiteral("Commmunication ports closed");
            } else if (channel2.status == COMSTAT_OPEN) {
                text = QStringLiteral("Commmunication ports open");
                // With two channels each detail needs its channel's name in front. If both wait,
                // the result reads "COM1: waiting for handshake / COM2: waiting for handshake"; if
                // only channel 2 has a detail, the separator is left out.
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

void StatusDisplay::updateAdditionalIndicators()
{
    const double now = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    // The clock restarts at 0 at midnight, so the difference can be strongly negative. With
    // 86399.95 stored and 0.2 now, the absolute value is about 86399.75 and the refresh goes on;
    // without std::abs it would stop for almost a whole day.
    if (std::abs(now - m_lastIndicatorUpdate) <= 0.1)
        return;
    updateStatusLinesIndicators(false);
    m_lastIndicatorUpdate = now;
    const ProgramParts* run = m_host.run();
    if (run && run->commView.commRunning())
        updateCommStatusPanel();
}

void StatusDisplay::placeStatusLinesPanel()
{
    // The panel sits at the right edge in its own row below the status bar.
    m_flowRow->setVisible(!picFlowControl->isHidden());
    // isHidden() asks for the panel's own flag. isVisible() would also be false while a parent is
    // hidden, and the row could then never be shown again.
    if (!picFlowControl->isHidden())
        updateStatusLinesIndicators(false);
}

void StatusDisplay::updateStatusLinesIndicators(bool force)
{
    const ProgramParts* run = m_host.run();
    if (!run || picFlowControl->isHidden())
        return;
    // Keeps bits 9 to 14, among them 0x2000 and 0x4000, which are read below for RTS and DTR.
    const int status = run->commView.getLineStatusFlags() & 0x7E00;
    bool rts = false;
    bool dtr = false;
    if (run->commView.isKavrinMode()) {
        rts = (status & 0x2000) != 0;
        dtr = (status & 0x4000) != 0;
    } else {
        const ChannelView channel1 = run->commView.channelView(1);
        // Outside that mode RTS and DTR come from the state of channel 1, while the other four
        // lines still come from the status flags.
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

// The tag remembers what the indicator shows, so an unforced call paints only when the line
// changes. Tag and colour must be changed together, because toggleStatusLine() reads the tag as
// the present state of the line.
void StatusDisplay::setStatusLineIndicator(int index, bool lineOn, bool force)
{
    const ProgramParts* run = m_host.run();
    if (!run)
        return;
    LineIndicator* indicator = picFlowControl->indicator(index);
    if (lineOn && (force || indicator->tag != QLatin1String("ON"))) {
        // RTS and DTR (index 0 and 1) take the text colour 1, the four other lines colour 2.
        indicator->setFillColor(colorFromOption(run->options.values.colors.CommTextColor[index < 2 ? 1 : 2]));
        indicator->tag = QStringLiteral("ON");
    } else if (!lineOn && (force || !indicator->tag.isEmpty())) {
        indicator->setFillColor(picFlowControl->palette().color(QPalette::Window));
        indicator->tag.clear();
    }
}

void StatusDisplay::toggleStatusLine(int index)
{
    const ProgramParts* run = m_host.run();
    // Double clicks arrive for all six labels, but only RTS and DTR can be set from here.
    if (!run || (index != 0 && index != 1))
        return;
    LineIndicator* indicator = picFlowControl->indicator(index);
    // Flips the tag of the clicked line first, then sends both tags, so the other line keeps its
    // shown state. With RTS off and DTR on, a double click on RTS sends (true, true).
    indicator->tag = indicator->tag.isEmpty() ? QStringLiteral("ON") : QString();
    run->comm.setRtsDtrManual(!picFlowControl->indicator(0)->tag.isEmpty(),
                              !picFlowControl->indicator(1)->tag.isEmpty());
    // Shows the lines as they really are now.
    updateStatusLinesIndicators(true);
}

void StatusDisplay::statusPanelDoubleClick(int panel)
{
    const ProgramParts* run = m_host.run();
    if (!run)
        return;
    // Panel 1 starts or stops the communication; the others store a command with the host that
    // belongs to what they show.
    switch (panel) {
    case 1:
        if (!run->commView.commRunning())
            run->comm.startCommunication(true);
        else
            m_host.execUserStop();
        break;
    case 2:
        m_host.storeCommand(QStringLiteral("Options"));
        break;
    case 3:
    case 4:
        m_host.storeCommand(QStringLiteral("ProjectSettings"));
        break;
    case 5:
        m_host.storeCommand(run->commView.isKavrinMode() ? QStringLiteral("ProjectSettings")
                                                         : QStringLiteral("ProjectSettings2"));
        break;
    default:
        break;
    }
}

// Picks the activity picture: 1 for traffic on both channels, 2 for the first, 3 for the second, 4
// for running without traffic shown, 5 for not running. Monitoring uses the same five shifted by
// 5, so 7 is traffic on the first channel.
void StatusDisplay::TimerAnimation_Timer()
{
    const ProgramParts* run = m_host.run();
    if (!run)
        return;
    const bool monitoring = run->options.values.comm.CommType == 1;
    int picture = 5;
    if (run->commView.commRunning()) {
        const int shown = m_animationPicture - (monitoring ? 5 : 0);
        const std::array<bool, 2> activity = run->commView.runFlags().commActivity;
        // After a traffic picture the idle one always follows for one tick, so steady traffic
        // blinks. The activity flags are not cleared in that tick and show at the next one: with
        // constant traffic on the first channel the pictures run 2, 4, 2, 4.
        if ((!activity[0] && !activity[1]) || shown <= 3) {
            picture = 4;
        } else if (activity[0] && activity[1]) {
            picture = 1;
            run->comm.clearCommActivity(0);
            run->comm.clearCommActivity(1);
        } else if (activity[0]) {
            picture = 2;
            run->comm.clearCommActivity(0);
        } else {
            picture = 3;
            run->comm.clearCommActivity(1);
        }
    }
    if (monitoring)
        picture += 5;
    // The number starts at 0, which no state yields, so the first tick with a run sets a picture.
    if (picture != m_animationPicture) {
        m_animationPicture = picture;
        sbStatusBar->panel(1)->setPicture(activityPicture(m_animationPicture));
    }
    if (run->commView.displayOverload()) {
        // Each tick swaps the picture, so one phase lasts kActivityTimerMs. Resetting the flag
        // below makes the next overload start with the same phase.
        m_overloadBlinkOn = !m_overloadBlinkOn;
        sbStatusBar->panel(2)->setPicture(overloadPicture(m_overloadBlinkOn, m_iconSet));
    } else {
        m_overloadBlinkOn = false;
    }
}
