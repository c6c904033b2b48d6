// TN.UploadFile and TN.PlaybackLogFile: a file's contents, or the traffic a log
// recorded, go out through the send queue in pieces, each queued when the one before
// has left; the main loop goes on meanwhile, and a stop ends them at once.
#include "scripting/scriptapp.h"

#include "scripting/commands/commandtext.h"
#include "scripting/commands/logplayback.h"
#include "scripting/commands/uploadchunker.h"
#include "scripting/scripthost.h"

#include "comm/commchannel.h"
#include "comm/engineinterfaces.h"
#include "comm/sequencequeue.h"
#include "core/fileerror.h"
#include "core/representation.h"
#include "model/optionvalues.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

constexpr int kHelpUpload = 65;
constexpr int kHelpPlayback = 78;
constexpr int kMaxIntervalMs = 86000000;
// Bytes asked of the file in one read; a block is then fed to the chunker in slices of kStepEvery
// bytes, and the clock is looked at after each slice.
constexpr qint64 kReadBlock = 64 * 1024;
constexpr int kStepEvery = 1024;
// Main-loop steps while a file goes out as fast as the transmitter takes it.
constexpr double kStepIntervalMs = 5;

const QString kQuote = QStringLiteral("\"");
const QString kMonitoringMode =
    QStringLiteral("Not allowed in Monitoring Mode. Change the Travinel project settings (Communication Mode)");

using P = vbs::HostParam;
using T = vbs::ParamType;
using V = vbs::Variant;

// The pump sends the queue itself while a transfer runs, whatever TN_OnSend does.
class TransferScope {
public:
    // The flag is cleared by the destructor, so each early return and an exception end the
    // transfer state too. It is set to false and not to its former value, so two scopes must not
    // be nested.
    explicit TransferScope(ScriptRunState& state) : m_state(state) { m_state.dataTransferActive = true; }
    ~TransferScope() { m_state.dataTransferActive = false; }
    TransferScope(const TransferScope&) = delete;
    TransferScope& operator=(const TransferScope&) = delete;

private:
    ScriptRunState& m_state;
};

// An upload's pieces gather into full packets on a stream channel instead of one
// packet each; before every main-loop step and at the end what waits goes out, so
// what is sent in between (answers) is not held up.
class PushHold {
public:
    // The hold begins with the object and ends with it, so a return in the middle of an upload
    // does not leave the channel holding data back.
    explicit PushHold(ScriptCommAccess& access) : m_access(access) { hold(true); }
    ~PushHold() { hold(false); }
    PushHold(const PushHold&) = delete;
    PushHold& operator=(const PushHold&) = delete;
    void sendWaiting()
    {
        // Switching the hold off releases what has gathered; switching it on again lets the next
        // pieces gather anew.
        hold(false);
        hold(true);
    }

private:
    // The channel is looked up at each call and not kept, because main-loop steps run between the
    // calls. Without a channel nothing is done.
    void hold(bool on)
    {
        if (ClCommChannel* channel = m_access.getCommChannel(1))
            channel->holdTransmitPush(on);
    }
    ScriptCommAccess& m_access;
};

QString readError(const QString& path)
{
    return QStringLiteral(" Error while reading file ") + kQuote + path + kQuote;
}

} // namespace

void ScriptApp::addTransferMembers()
{
    addMethod(QStringLiteral("UploadFile"),
              {P::required(QStringLiteral("filePathName"), T::String),
               P::optionalParam(QStringLiteral("representation"), T::String, V(QStringLiteral("A")))},
              [this](vbs::HostCall& c) {
                  uploadFile(c.string(0), c.string(1));
                  return V();
              });
    addMethod(QStringLiteral("PlaybackLogFile"),
              {P::required(QStringLiteral("filePathName"), T::String),
               P::optionalParam(QStringLiteral("dataDirection"), T::String, V(QString())),
               P::optionalParam(QStringLiteral("timeInterval"), T::Long, V::longValue(0))},
              [this](vbs::HostCall& c) {
                  playbackLogFile(c.string(0), c.string(1), c.longValue(2));
                  return V();
              });
}

// path goes in as the script gave it and comes back as the file to open. An empty one asks the
// user, and a choice that fails returns false without a further error here. A directory or a
// missing file is refused by the isFile test.
bool ScriptApp::resolveInputFile(QString& path, const QString& method, int helpId, const QString& fileFilter)
{
    if (path.isEmpty()) {
        if (!chooseFile(method, helpId, false, QStringLiteral(" - Choose input file"), fileFilter, QString(),
                        QString(), path))
            return false;
    } else {
        path = resolvePath(path);
    }
    if (!QFileInfo(path).isFile()) {
        commandError(method, helpId, QStringLiteral("Could not open file ") + kQuote + path + kQuote);
        return false;
    }
    return true;
}

// Decides whether another piece may be queued. The order matters: a stop of the script is tested
// first and ends the transfer without an error, while data that cannot be sent and ended
// communication are each reported.
bool ScriptApp::transferGoesOn(const QString& method, int helpId, const QString& path)
{
    if (!mayWait())
        return false;
    if (!m_cannotSend.isEmpty()) {
        commandError(method, helpId,
                     QStringLiteral("Data of ") + kQuote + path + kQuote + QStringLiteral(" could not be sent: ") +
                         m_cannotSend);
        return false;
    }
    if (m_host.parts().view.commRunning())
        return true;
    // A channel error or a stop action ended communication: the rest cannot go out.
    commandError(method, helpId,
                 QStringLiteral("Communication stopped before all data of ") + kQuote + path + kQuote +
                     QStringLiteral(" were sent"));
    return false;
}

void ScriptApp::uploadFile(const QString& filePathName, const QString& representation)
{
    const QString method = QStringLiteral("UploadFile");
    if (!checkNotInsideEvent(method, kHelpUpload))
        return;
    QString path = filePathName;
    if (!resolveInputFile(path, method, kHelpUpload, QStringLiteral("All Files (*.*)|*.*")))
        return;
    if (monitoring()) {
        commandError(method, kHelpUpload, kMonitoringMode);
        return;
    }
    if (!ensureCommunicationStarted(method, kHelpUpload))
        return;
    int mode = UploadChunker::kRaw;
    // "R" in either case, with or without blanks around it, skips the letter parser and leaves
    // mode at kRaw. Other values must be letters that the parser accepts, which then sets mode.
    if (representation.trimmed().toUpper() != QLatin1String("R") && !parseRepresentationLetter(mode, representation)) {
        commandError(method, kHelpUpload, illegalRepresentationText(representation));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        commandError(method, kHelpUpload, readError(path));
        return;
    }

    const ScriptHost::Parts& p = m_host.parts();
    ClSequenceQueue& queue = p.access.sendQueue();
    TransferScope transfer(state());
    UploadChunker chunker(mode);
    // Held in an optional so that the hold can be ended before the final wait for the queue. It is
    // declared after the transfer scope, so on an early return it is released first.
    std::optional<PushHold> push(std::in_place, p.access);
    double lastStep = nowMs();
    bool goOn = true;
    // The chunker calls this for each finished piece. One feed can produce several pieces, so
    // after a failure goOn makes the remaining ones drop out here.
    const UploadChunker::Emit queueChunk = [&](const ClSequence& chunk) {
        if (!goOn)
            return;
        // Each piece goes into an empty queue. The transmitter takes what waits as fast
        // as it can; main-loop steps run while it is busy.
        while (!queue.queueEmpty() && p.access.sendNextQueuedSequence()) {
        }
        // The transmitter took no more while data still wait. Held packets are pushed out first,
        // then the main loop runs until the queue is empty. lastStep is renewed because that wait
        // has already served the main loop.
        if (!queue.queueEmpty()) {
            push->sendWaiting();
            sendQueueGoesOut(QueueGoal::Empty, true);
            lastStep = nowMs();
        }
        // The wait may have ended through a stop, a send failure or the end of communication, so
        // this is asked again before the piece is queued.
        goOn = transferGoesOn(method, kHelpUpload, path);
        if (goOn)
            p.comm.queueSendSequence(-1, &chunk);
    };
    QByteArray block;
    while (goOn) {
        block.resize(kReadBlock);
        const qint64 n = file.read(block.data(), kReadBlock);
        if (n < 0) {
            commandError(method, kHelpUpload, readError(path));
            return;
        }
        if (n == 0)
            break;
        // A read of 2500 bytes is fed as 1024, 1024 and 452. goOn is part of the condition, so a
        // failed piece ends the block early.
        for (qint64 at = 0; at < n && goOn; at += kStepEvery) {
            chunker.feed(block.constData() + at, std::min<qint64>(kStepEvery, n - at), queueChunk);
            // The window, the receive loop and a stop are served between pieces.
            if (nowMs() - lastStep >= kStepIntervalMs && mayWait()) {
                push->sendWaiting();
                step(false);
                lastStep = nowMs();
            }
            // Takes in a stop that came during the step above, and keeps an earlier failure from
            // being overwritten.
            goOn = goOn && mayWait();
        }
    }
    // Hands over what the chunker still keeps from the last slice. After a failure or a stop this
    // rest is dropped.
    if (goOn)
        chunker.finish(queueChunk);
    // The hold ends before the last wait, so that a partly filled packet can leave while the queue
    // empties.
    push.reset();
    file.close();
    // mayWait is asked once more after a failed wait: a stop is no transfer error. Otherwise
    // transferGoesOn is called for its error message, and its result is not needed.
    if (goOn && mayWait() && !sendQueueGoesOut(QueueGoal::Empty, true) && mayWait())
        transferGoesOn(method, kHelpUpload, path);
}

void ScriptApp::playbackLogFile(const QString& filePathName, const QString& dataDirection, std::int32_t timeInterval)
{
    const QString method = QStringLiteral("PlaybackLogFile");
    if (!checkNotInsideEvent(method, kHelpPlayback))
        return;
    QString path = filePathName;
    if (!resolveInputFile(path, method, kHelpPlayback,
                          QStringLiteral("Plain Text Log Files (*.txt)|*.txt|HTML Log Files (*.htm)|*.htm")))
        return;
    QString error;
    // The format follows from the path alone, so an unsuitable file is refused before
    // communication is started.
    const std::optional<PlaybackFormat> format = playbackFormatFromPath(path, error);
    if (!format) {
        commandError(method, kHelpPlayback, error);
        return;
    }
    // Both ends of the range are allowed; 0 is the default.
    if (timeInterval < 0 || timeInterval > kMaxIntervalMs) {
        commandError(method, kHelpPlayback,
                     QStringLiteral("Illegal timeInterval value '") + QString::number(timeInterval) +
                         QStringLiteral("'. Must be between 0 and 86000000 milliseconds."));
        return;
    }
    if (monitoring()) {
        commandError(method, kHelpPlayback, kMonitoringMode);
        return;
    }
    if (!ensureCommunicationStarted(method, kHelpPlayback))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        commandError(method, kHelpPlayback, readError(path));
        return;
    }

    const ScriptHost::Parts& p = m_host.parts();
    TransferScope transfer(state());
    LogPlaybackReader reader(file, {*format, dataDirection, timeInterval, m_host.parts().tweaks.MaximumSequenceLen});
    // Moment from which the offsets of timed records count; it is set when the reader calls
    // onFirstTime.
    double start = 0;
    reader.onFirstTime = [&start] { start = nowMs(); };
    // Lets the reader keep the main loop running during its own work. The result tells it whether
    // to go on, and is asked after the step because a stop can arrive in it.
    reader.onProgress = [this] {
        if (mayWait())
            step(false);
        return mayWait();
    };
    try {
        LogPlaybackReader::Record record;
        while (reader.next(record)) {
            // Never before the data before it have left, and at its time.
            sendQueueGoesOut(QueueGoal::Empty, true);
            if (!transferGoesOn(method, kHelpPlayback, path))
                return;
            if (record.timed) {
                // With start 20000 and an offset of 1500 the record is due at 21500. A record
                // whose time has passed goes out at once, and since offsets count from the start,
                // a delay does not shift the later ones.
                const double due = start + static_cast<double>(record.offsetMs);
                while (nowMs() < due && mayWait() && p.view.commRunning())
                    step(true);
                // The wait also ends on a stop or when communication ends, so the state is checked
                // again before the record is queued.
                if (!transferGoesOn(method, kHelpPlayback, path))
                    return;
            }
            p.comm.queueSendSequence(-1, &record.data);
        }
    } catch (const FileError&) {
        // A read failure thrown by the reader is reported like a failed open. The records queued
        // before it are not taken back.
        commandError(method, kHelpPlayback, readError(path));
        return;
    }
    file.close();
    if (mayWait() && !sendQueueGoesOut(QueueGoal::Empty, true) && mayWait())
        transferGoesOn(method, kHelpPlayback, path);
}
