// TN's communication and channel commands.
#include "scripting/scriptapp.h"

#include "scripting/scripthost.h"

#include "comm/commchannel.h"
#include "comm/engineinterfaces.h"
#include "core/representation.h"
#include "core/sequence.h"
#include "core/travinelerror.h"
#include "model/channelsettings.h"
#include "model/serialvocabulary.h"
#include "settings/programoptions.h"

#include <QDate>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// These numbers go to commandError as the helpId of the command that failed. OpenSideChannel and
// CloseSideChannel share one number.
constexpr int kHelpStart = 58;
constexpr int kHelpStop = 59;
constexpr int kHelpPause = 55;
constexpr int kHelpSetChannel = 72;
constexpr int kHelpGetChannel = 73;
constexpr int kHelpChannelStatus = 75;
constexpr int kHelpHandshake = 86;
constexpr int kHelpSideChannel = 94;
constexpr int kHelpDirectSend = 95;
// Longest pause accepted, itself included; it is a little under 24 hours. The error text in
// pause() spells the number out, so both change together.
constexpr std::int32_t kMaxPauseMs = 86000000;

// Expects text already in capitals and tests the prefix only: "COM3" and "COM3:9600" both pass,
// "com3" does not. The caller looks for the colon itself.
bool isDevicePortText(const QString& upper)
{
    return upper.startsWith(QStringLiteral("COM")) || upper.startsWith(QStringLiteral("TAP")) ||
           upper.startsWith(QStringLiteral("QRL"));
}

} // namespace

// Each handler reads its arguments by position, so the order of a parameter list and the indexes
// in its lambda belong together. Optional parameters get their default here, which lets the
// handlers read every index without asking whether the script passed it.
void ScriptApp::addCommunicationMembers()
{
    using P = vbs::HostParam;
    using T = vbs::ParamType;
    using V = vbs::Variant;
    // The channel number parameter shared by several commands: the settings and status commands
    // default to channel 1, the side channel commands to 3.
    const auto channel = [](int defaultNo) {
        return P::optionalParam(QStringLiteral("channelNo"), T::Integer, V::integer(static_cast<std::int16_t>(defaultNo)));
    };

    addMethod(QStringLiteral("StartCommunication"), {}, [this](vbs::HostCall&) {
        const QString method = QStringLiteral("StartCommunication");
        // The check's false result needs no further handling here: like a failed start, it leaves
        // the command without effect and the script gets an empty value.
        if (checkNotInsideOnSend(method, kHelpStart))
            ensureCommunicationStarted(method, kHelpStart);
        return V();
    });
    addMethod(QStringLiteral("StopCommunication"), {}, [this](vbs::HostCall&) {
        const QString method = QStringLiteral("StopCommunication");
        // Stopping communication that is already stopped does nothing and is no error. With
        // several stops in one run the first unsent text is kept, since a later one is stored only
        // while m_unsentAtStop is empty.
        if (checkNotInsideOnSend(method, kHelpStop) && m_host.parts().view.commRunning()) {
            // What the script queued goes out first; the stop comes all the same, and
            // what could not go fails the run at its end.
            if (!queuedSendsHandedOver() && !m_cannotSend.isEmpty() && m_unsentAtStop.isEmpty())
                m_unsentAtStop = unsentQueueText();
            // The script no longer owns a running communication, so the end of the run has none of
            // its own to stop. If the script starts it again, ensureCommunicationStarted sets the
            // flag anew.
            commStartedByScript = false;
            m_host.parts().comm.stopCommunication();
        }
        return V();
    });
    addMethod(QStringLiteral("Pause"), {P::optionalParam(QStringLiteral("milliSeconds"), T::Long, V::longValue(1))},
              [this](vbs::HostCall& c) {
                  pause(c.longValue(0));
                  return V();
              });
    // A single main-loop step that does not sleep, the same as Pause with 0. A script loop that
    // calls it keeps communication going without giving up time.
    addMethod(QStringLiteral("PumpCommData"), {}, [this](vbs::HostCall&) {
        step(false);
        return V();
    });
    addMethod(QStringLiteral("SetChannelSettings"),
              {P::required(QStringLiteral("newSettings"), T::String), channel(1),
               P::optionalParam(QStringLiteral("dontTest"), T::Boolean, V(false))},
              [this](vbs::HostCall& c) { return V(setChannelSettings(c.string(0), c.integer(1), c.boolean(2))); });
    addMethod(QStringLiteral("GetChannelSettings"), {channel(1)},
              [this](vbs::HostCall& c) { return V(getChannelSettings(c.integer(0))); });
    addMethod(QStringLiteral("GetChannelStatus"), {channel(1)}, [this](vbs::HostCall& c) {
        return V::integer(static_cast<std::int16_t>(getChannelStatus(c.integer(0))));
    });
    addMethod(QStringLiteral("GetHandshakeSignals"), {}, [this](vbs::HostCall&) {
        // Keeps bits 9 to 14 of the line flags and moves them down to bits 0 to 5, so the script
        // sees a value from 0 to 63. Flags of 0x0600 give 3; bits outside the mask do not show, so
        // 0x01FF gives 0.
        return V::integer(static_cast<std::int16_t>((m_host.parts().view.getLineStatusFlags() & 0x7E00) / 512));
    });
    addMethod(QStringLiteral("SetHandshakeSignals"),
              {P::required(QStringLiteral("rts"), T::Boolean), P::required(QStringLiteral("dtr"), T::Boolean)},
              [this](vbs::HostCall& c) {
                  // The options are read at each call, so a project opened or changed during the
                  // run counts at once. Both conditions must hold; otherwise the lines are left as
                  // they are and the command fails.
                  const CommSettings& comm = m_host.parts().options.values.comm;
                  if (comm.CommType == 0 && comm.CommFlowControl == 1)
                      m_host.parts().comm.setRtsDtrManual(c.boolean(0), c.boolean(1));
                  else
                      commandError(QStringLiteral("SetHandshakeSignals"), kHelpHandshake,
                                   QStringLiteral("Only allowed in Send/Receive and Flow Control = Manual mode."));
                  return V();
              });
    // The handler passes on the Variant of directSend unchanged, because the script can get an
    // empty value as well as True or False.
    addMethod(QStringLiteral("DirectSend"),
              {P::required(QStringLiteral("channelNo"), T::Integer), P::required(QStringLiteral("data"), T::String),
               P::optionalParam(QStringLiteral("representation"), T::String, V("A"))},
              [this](vbs::HostCall& c) { return directSend(c.integer(0), c.string(1), c.string(2)); });
    addMethod(QStringLiteral("OpenSideChannel"),
              {P::required(QStringLiteral("newSettings"), T::String), channel(3),
               P::optionalParam(QStringLiteral("rxChannelTag"), T::String, V("Channel3"))},
              [this](vbs::HostCall& c) { return openSideChannel(c.string(0), c.integer(1), c.string(2)); });
    // Closing does not start communication and needs no open channel. A number in range for which
    // there is no channel object is passed over without an error.
    addMethod(QStringLiteral("CloseSideChannel"), {channel(3)}, [this](vbs::HostCall& c) {
        const int channelNo = c.integer(0);
        if (channelNo < 3 || channelNo > 10)
            commandError(QStringLiteral("CloseSideChannel"), kHelpSideChannel,
                         QStringLiteral("<channelNo> must be 3-10, default is 3"));
        else if (ClCommChannel* ch = m_host.parts().access.getCommChannel(channelNo))
            ch->closeChannel();
        return V();
    });
    // simulateReceiveData reads these by index: 0 is the channel, 1 to 7 are the date and time
    // from year to milliseconds, 8 is the data and 9 the representation. A parameter inserted in
    // between shifts all later indexes there.
    std::vector<P> simulateParams;
    for (const char* name : {"channelNo", "dYear", "dMonth", "dDay", "dHour", "dMinute", "dSeconds", "dMilliSec"})
        simulateParams.push_back(P::required(QString::fromLatin1(name), T::Integer));
    simulateParams.push_back(P::required(QStringLiteral("dataStr"), T::String));
    simulateParams.push_back(P::optionalParam(QStringLiteral("representation"), T::String, V("A")));
    addMethod(QStringLiteral("SimulateReceiveData"), simulateParams, [this](vbs::HostCall& c) {
        simulateReceiveData(c);
        return V();
    });
}

// Waits with the main loop running, so data is still sent and received meanwhile. A negative or
// too long time is refused before any step is made.
void ScriptApp::pause(std::int32_t milliSeconds)
{
    const QString method = QStringLiteral("Pause");
    if (milliSeconds < 0) {
        commandError(method, kHelpPause, QStringLiteral("Pause time %1 is negative").arg(milliSeconds));
        return;
    }
    // No time to wait for, but the main loop still gets its turn, so a script loop with Pause 0
    // does not hold up the program.
    if (milliSeconds == 0) {
        step(false);
        return;
    }
    if (milliSeconds > kMaxPauseMs) {
        commandError(method, kHelpPause,
                     QStringLiteral("Pause time %1 exceeds maximum possible value (86000000 milliseconds)")
                         .arg(milliSeconds));
        return;
    }
    // Taken before the first step, so the time that step needs counts as part of the pause.
    const double start = nowMs();
    // Even the shortest pause makes one step and gives up the processor for at least a
    // millisecond, whether or not a stop is requested. Pause 1 normally ends with this, as nothing
    // is left when the loop begins.
    step(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The rest is worked out anew from the start time after each step, because waitStep may return
    // early when data comes, and so small delays do not add up. With Pause 100 and 30 ms used so
    // far, the next step may sleep at most 70 ms. A stop request or the program's end breaks the
    // pause off without an error.
    for (double left = milliSeconds - (nowMs() - start); left > 0 && mayWait();
         left = milliSeconds - (nowMs() - start))
        waitStep(left);
}

// When this returns null the command error is already recorded, so callers only leave with their
// empty result. They call it inside a try block, since a channel host that does not answer shows
// up as a TravinelError.
ClCommChannel* ScriptApp::settingsChannel(const QString& method, int helpId, int channelNo)
{
    // Tested before the general range, so that channel 2 outside monitoring gets the message that
    // names the mode instead of "Must be 1 or 2".
    if (channelNo == 2 && !monitoring()) {
        commandError(method, helpId,
                     QStringLiteral("Communication Channel 2 is only available in Travinel Monitoring Mode. See the "
                                    "Travinel Project Settings"));
        return nullptr;
    }
    if (channelNo != 1 && channelNo != 2) {
        commandError(method, helpId, QStringLiteral("Illegal <channelNo> value \"%1\". Must be 1 or 2.").arg(channelNo));
        return nullptr;
    }
    ClCommChannel* ch = m_host.parts().access.getCommChannel(channelNo);
    if (!ch)
        commandError(method, helpId, QStringLiteral("Error accessing communication channel %1").arg(channelNo));
    return ch;
}

// Works in three stages: the script's text is completed to full settings, then it is decided
// whether they may be applied now, and then they are set and, if wanted, tested by opening the
// channel. True means the settings were accepted and, where the test ran, that the channel opened.
bool ScriptApp::setChannelSettings(const QString& newSettings, int channelNo, bool dontTest)
{
    const QString method = QStringLiteral("SetChannelSettings");
    const ScriptHost::Parts& p = m_host.parts();
    try {
        ClCommChannel* ch = settingsChannel(method, kHelpSetChannel, channelNo);
        if (!ch)
            return false;
        // Read before anything changes: ">" counts on from this port, and the comparison for
        // changes on the fly needs the old settings.
        const QString current = ch->channelSettings();
        const CommSettings& project = p.options.values.comm;
        // Keywords are compared in capitals; the text keeps its case, so that pipe
        // names and device paths stay what they are (the channel capitalises the rest).
        const QString text = newSettings.trimmed();
        const QString upper = text.toUpper();
        QString next;
        // Empty text goes back to the project's settings. The settings functions count channels
        // from 0, hence channelNo - 1.
        if (text.isEmpty()) {
            next = getChannelSettingsString(project, channelNo - 1);
        } else if (isDevicePortText(upper) && !upper.contains(u':')) {
            // A port without parameters takes those of the project: "com3" becomes "COM3:"
            // followed by the project's serial parameters.
            next = upper + QLatin1Char(':') + getSerialParameterString(project, channelNo - 1);
        } else if (isDevicePathSettings(text) && !devicePathHasParameters(text)) {
            // The same for a device path, but built from text instead of upper, because the case
            // of a path matters.
            next = text + QLatin1Char(':') + getSerialParameterString(project, channelNo - 1);
        } else if (upper.contains(u',') && !upper.contains(u'.') && !upper.contains(u':') && ch->isDevicePort()) {
            // Parameters alone keep the present port: on a channel named COM3, "9600,n,8,1"
            // becomes "COM3:9600,N,8,1". This applies only when the channel is a device port;
            // otherwise the text is used as it stands.
            next = ch->channelName() + QLatin1Char(':') + upper;
        } else if (upper == QStringLiteral(">")) {
            // ">" moves to the next port found from the present number plus one and keeps the
            // present parameters. If the present settings name no serial port, or no further port
            // is found, next stays empty.
            ComSettings port;
            if (parseComSettings(current, port)) {
                const QString name = ch->rs232_findNextPort(static_cast<std::int16_t>(port.portNo + 1));
                if (!name.isEmpty())
                    next = name + QLatin1Char(':') + port.parameters;
            }
        } else {
            next = text;
        }

        // Only the line settings of the same port change while communication runs, also
        // when the new text names the port by its device path.
        ComSettings currentPort;
        ComSettings nextPort;
        const DevicePathResolver resolve = [&p](const QString& path) { return p.access.comNumberOfDevicePath(path); };
        // True only when both texts are serial settings with the same port number: from COM3 at
        // 9600 to COM3 at 19200 it is, from COM3 to COM4 it is not. Without the resolver, a device
        // path and the COM name of the same port could not be matched.
        const bool onTheFly = !next.isEmpty() && parseComSettings(current, currentPort, resolve) &&
                              parseComSettings(next, nextPort, resolve) && currentPort.portNo == nextPort.portNo;
        // An empty next is never on the fly, so ">" that finds no port ends here with the error
        // while communication runs.
        if (p.view.commRunning() && !onTheFly) {
            commandError(method, kHelpSetChannel,
                         QStringLiteral("Cannot apply new settings while communication is started, use "
                                        "TN.StopCommunication() first. Only serial settings (baud rate, ..) can be "
                                        "changed on the fly."));
            return false;
        }
        // With communication stopped, ">" that finds no further port gives False without a command
        // error, so a script can go through the ports until it gets False.
        if (next.isEmpty())
            return false;
        // Data queued before leave with the settings they were queued under.
        if (!queuedSendsHandedOver(method, kHelpSetChannel))
            return false;
        ch->setChannelSettings(next);
        bool result = false;
        // Wrong settings are reported through the channel's status, so it is looked at right after
        // setting and before any attempt to open. The message quotes the script's own text, not
        // the completed one.
        if (ch->channelStatus() == COMSTAT_SETTINGSERROR) {
            commandError(method, kHelpSetChannel,
                         QStringLiteral("Illegal <newSettings> value \"") + newSettings + QStringLiteral("\". ") +
                             ch->channelLastError());
        } else if (dontTest || onTheFly) {
            // Settings changed on the fly are not tested, since the test closes the channel at its
            // end and would cut a running connection.
            result = true;
        } else {
            // The test opens the channel and closes it again whatever the result, so a later start
            // finds it closed. A port that does not open gives False but no command error, and the
            // new settings stay set.
            ch->openChannel();
            result = ch->channelStatus() == COMSTAT_OPEN;
            ch->closeChannel();
        }
        // Also done after refused settings or a failed test, as the channel's settings have been
        // touched by then.
        p.comm.refreshMainScreenStatus();
        return result;
    } catch (const TravinelError&) {
        // The channel host did not answer.
        commandError(method, kHelpSetChannel, QStringLiteral("Error accessing communication channel %1").arg(channelNo));
        return false;
    }
}

// An empty result always comes with a recorded error when there is no channel or its host does not
// answer.
QString ScriptApp::getChannelSettings(int channelNo)
{
    const QString method = QStringLiteral("GetChannelSettings");
    try {
        ClCommChannel* ch = settingsChannel(method, kHelpGetChannel, channelNo);
        return ch ? ch->channelSettings() : QString();
    } catch (const TravinelError&) {
        commandError(method, kHelpGetChannel, QStringLiteral("Error accessing communication channel %1").arg(channelNo));
        return {};
    }
}

// Gives 0 for closed or unknown, 1 for open and ready to send, 2 for open but not ready, and 3 for
// any other status, such as a settings error. Only a channel number that is not allowed records an
// error; a missing channel or silent host just gives 0.
int ScriptApp::getChannelStatus(int channelNo)
{
    if (!(channelNo == 1 || (channelNo == 2 && monitoring()) || (channelNo >= 3 && channelNo <= 10))) {
        commandError(QStringLiteral("GetChannelStatus"), kHelpChannelStatus,
                     QStringLiteral("Cannot use <channelNo> = %1").arg(channelNo));
        return 0;
    }
    try {
        ClCommChannel* ch = m_host.parts().access.getCommChannel(channelNo);
        if (!ch)
            return 0;
        switch (ch->channelStatus()) {
        case COMSTAT_CLOSED: return 0;
        case COMSTAT_OPEN: return ch->readyForTransmission() ? 1 : 2;
        default: return 3;
        }
    } catch (const TravinelError&) {
        return 0; // the channel host did not answer: nothing known of the channel
    }
}

// The kind of result tells failures apart: empty when communication is stopped or breaks down,
// False when the channel number, representation or queued data prevents the send. Otherwise it is
// what directSendSequence reports.
vbs::Variant ScriptApp::directSend(int channelNo, const QString& data, const QString& representation)
{
    const QString method = QStringLiteral("DirectSend");
    const ScriptHost::Parts& p = m_host.parts();
    // Asked first, so that DirectSend on stopped communication is an error and does not start it,
    // unlike OpenSideChannel and SimulateReceiveData.
    if (!p.view.commRunning()) {
        commandError(method, kHelpDirectSend, QStringLiteral("Cannot use this when communication is stopped."));
        return {};
    }
    if (!(channelNo == 1 || (channelNo == 2 && monitoring()) || (channelNo >= 3 && channelNo <= 10))) {
        commandError(method, kHelpDirectSend, QStringLiteral("Cannot use <channelNo> = %1").arg(channelNo));
        return vbs::Variant(false);
    }
    try {
        if (!ensureCommunicationStarted(method, kHelpDirectSend))
            return {};
        int rep = 0;
        // An unknown representation gives False without a command error, so the run goes on;
        // SimulateReceiveData records an error in the same case.
        if (!parseRepresentationLetter(rep, representation))
            return vbs::Variant(false);
        ClSequence sequence;
        sequence.parseText(rep, data, p.tweaks.MaximumSequenceLen);
        // Channel 1 takes what the statements before queued first.
        if (channelNo == 1 && !queuedSendsHandedOver(method, kHelpDirectSend))
            return vbs::Variant(false);
        // Sent past the queue; the interface counts channels from 0, so channel 1 goes in as 0.
        return vbs::Variant(p.comm.directSendSequence(channelNo - 1, sequence));
    } catch (const TravinelError&) {
        commandError(method, kHelpDirectSend,
                     QStringLiteral("Unknown error when using this method with <channelNo> = %1").arg(channelNo));
        return {};
    }
}

// Sets up one of the channels 3 to 10 from scratch, whatever it was before. Settings that are
// refused record an error, while a channel that merely does not open returns False and lets the
// script decide.
vbs::Variant ScriptApp::openSideChannel(const QString& newSettings, int channelNo, QString tag)
{
    const QString method = QStringLiteral("OpenSideChannel");
    if (channelNo < 3 || channelNo > 10) {
        commandError(method, kHelpSideChannel, QStringLiteral("<channelNo> must be 3-10, default is 3"));
        return vbs::Variant(false);
    }
    // The default tag stands for "named after its number": channel 5 without a tag becomes
    // "Channel5". A script that passes "Channel3" itself for another channel gets the same
    // replacement.
    if (tag == QStringLiteral("Channel3"))
        tag = QStringLiteral("Channel%1").arg(channelNo);
    if (!ensureCommunicationStarted(method, kHelpSideChannel))
        return vbs::Variant(false);
    ScriptCommAccess& access = m_host.parts().access;
    // The name is cut to 40 characters and is set before the channel is opened, so it stays even
    // when opening fails.
    access.setSideChannelName(channelNo, tag.left(40));
    ClCommChannel* ch = access.getCommChannel(channelNo);
    if (!ch)
        return vbs::Variant(false);
    // A channel still open from an earlier call is closed first, so the new settings apply from
    // the next opening. The queue ID is set before opening too, so nothing can arrive under an old
    // one.
    ch->closeChannel();
    ch->setChannelSettings(newSettings);
    ch->setQueueID(static_cast<std::int16_t>(channelNo));
    if (ch->channelStatus() == COMSTAT_SETTINGSERROR) {
        commandError(method, kHelpSideChannel,
                     QStringLiteral("Illegal <newSettings> value \"") + newSettings + QStringLiteral("\". ") +
                         ch->channelLastError());
        return vbs::Variant(false);
    }
    ch->openChannel();
    return vbs::Variant(ch->channelStatus() == COMSTAT_OPEN);
}

// Puts data into the receive queue as if the channel had received it at the given time. The
// arguments are checked before anything is written, so a refused call leaves the queue as it was.
void ScriptApp::simulateReceiveData(const vbs::HostCall& c)
{
    const QString method = QStringLiteral("SimulateReceiveData");
    constexpr int kHelp = 0;
    const ScriptHost::Parts& p = m_host.parts();
    try {
        if (!ensureCommunicationStarted(method, kHelp))
            return;
        ClCommChannel* ch = settingsChannel(method, kHelp, c.integer(0));
        if (!ch)
            return;
        // The record is entered under the channel's own queue ID, not under the channel number the
        // script passed.
        const std::int16_t queueId = ch->queueID();
        const QString representation = c.string(9);
        int rep = 0;
        if (!parseRepresentationLetter(rep, representation)) {
            commandError(method, kHelp,
                         QStringLiteral("Illegal value for <representation>: \"") + representation +
                             QStringLiteral("\" is not a valid parameter format"));
            return;
        }
        ClSequence data;
        data.parseText(rep, c.string(8), p.tweaks.MaximumSequenceLen);
        // Text can parse to nothing, for example when it is empty; a record without data is
        // refused.
        if (data.size() == 0) {
            commandError(method, kHelp, QStringLiteral("<dataStr> does not contain any valid data characters"));
            return;
        }
        LibSystemTime time;
        // Values out of range are moved to the nearest limit without an error: month 13 becomes
        // 12, hour 24 becomes 23. The days are limited to 31 regardless of month, so 32 January
        // becomes the 31st, while 31 April gets through here and is refused by the date check
        // below.
        time.year = static_cast<std::int16_t>(std::clamp<int>(c.integer(1), 1900, 2999));
        time.month = static_cast<std::int16_t>(std::clamp<int>(c.integer(2), 1, 12));
        time.day = static_cast<std::int16_t>(std::clamp<int>(c.integer(3), 1, 31));
        time.hour = static_cast<std::int16_t>(std::clamp<int>(c.integer(4), 0, 23));
        time.minute = static_cast<std::int16_t>(std::clamp<int>(c.integer(5), 0, 59));
        time.second = static_cast<std::int16_t>(std::clamp<int>(c.integer(6), 0, 59));
        time.milliseconds = static_cast<std::int16_t>(std::clamp<int>(c.integer(7), 0, 999));
        // A day the month does not have would give the record a date that is none.
        if (!QDate::isValid(time.year, time.month, time.day)) {
            commandError(method, kHelp,
                         QStringLiteral("Illegal date: day %1 does not exist in month %2 of %3")
                             .arg(time.day)
                             .arg(time.month)
                             .arg(time.year));
            return;
        }
        // A positive result is success and needs no action. Zero and negative values get different
        // messages, because a full queue can empty again while an access error points to the
        // communication objects.
        const std::int32_t written = p.access.simulateReceivedData(queueId, time, data.codes());
        if (written == 0)
            commandError(method, kHelp,
                         QStringLiteral("The receive queue is full: the data could not be put into it"));
        else if (written < 0)
            commandError(method, kHelp, QStringLiteral("Error accessing the communication objects"));
    } catch (const TravinelError&) {
        commandError(method, kHelp, QStringLiteral("Error accessing the communication objects"));
    }
}
