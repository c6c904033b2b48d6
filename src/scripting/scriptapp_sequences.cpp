// TN's commands on the Send and Receive Sequence lists.
#include "scripting/scriptapp.h"

#include "scripting/scripteventdata.h"
#include "scripting/scripthost.h"

#include "comm/engineinterfaces.h"
#include "core/representation.h"
#include "core/sequencelists.h"
#include "core/textutil.h"
#include "settings/programoptions.h"

namespace {

constexpr int kHelpSendSequence = 57;
constexpr int kHelpWaitForSequence = 53;
constexpr int kHelpResetCounter = 56;
constexpr int kHelpGetCounter = 64;
constexpr std::int32_t kMaxTimeoutMs = 86000000;

// A name wins over an index: a sequence named "2" is found by "2".
template <typename Records>
int findSequence(const Records& records, const QString& nameOrIndex)
{
    // Case and surrounding blanks are ignored on both sides, and of two records with the same name
    // the first one is found. With the names "2", "x", "y", the text "2" returns 0, the record of
    // that name, and not index 2.
    const QString wanted = nameOrIndex.trimmed().toLower();
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].name.trimmed().toLower() == wanted)
            return static_cast<int>(i);
    // No name matched, so the text is read as a zero-based index. With three records "0" to "2"
    // are accepted and "3" gives -1, which the callers report as an undefined sequence.
    const int index = parseIntegerStrict(nameOrIndex);
    return index >= 0 && index < static_cast<int>(records.size()) ? index : -1;
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

void ScriptApp::addSequenceMembers()
{
    using P = vbs::HostParam;
    using T = vbs::ParamType;
    using V = vbs::Variant;
    // The two commands that need a name and GetReceiveCounter share this parameter.
    // ResetReceiveCounter declares its own, since there it may be left out.
    const auto nameOrIndex = [] { return P::required(QStringLiteral("nameOrIndex"), T::String); };

    addProperty(QStringLiteral("NoOfSendSequences"), {}, [this](vbs::HostCall&) {
        return V::integer(static_cast<std::int16_t>(m_host.parts().lists.sendSeqCount()));
    });
    addProperty(QStringLiteral("NoOfReceiveSequences"), {}, [this](vbs::HostCall&) {
        return V::integer(static_cast<std::int16_t>(m_host.parts().lists.receiveSeqCount()));
    });
    addMethod(QStringLiteral("SendSequence"),
              {nameOrIndex(), P::optionalParam(QStringLiteral("parameters"), T::String, V("")),
               P::optionalParam(QStringLiteral("representation"), T::String, V("A"))},
              [this](vbs::HostCall& c) {
                  sendSequence(c.string(0), c.string(1), c.string(2));
                  return V();
              });
    // Left-out arguments mean: wait for one match, with no time limit (-1).
    addMethod(QStringLiteral("WaitForSequence"),
              {nameOrIndex(), P::optionalParam(QStringLiteral("maxCounter"), T::Long, V::longValue(1)),
               P::optionalParam(QStringLiteral("timeout"), T::Long, V::longValue(-1))},
              [this](vbs::HostCall& c) {
                  return V::longValue(waitForSequence(c.string(0), c.longValue(1), c.longValue(2)));
              });
    addMethod(QStringLiteral("ResetReceiveCounter"),
              {P::optionalParam(QStringLiteral("nameOrIndex"), T::String, V(""))}, [this](vbs::HostCall& c) {
                  resetReceiveCounter(c.string(0));
                  return V();
              });
    addMethod(QStringLiteral("GetReceiveCounter"), {nameOrIndex()},
              [this](vbs::HostCall& c) { return V::longValue(getReceiveCounter(c.string(0))); });
}

int ScriptApp::findSendSequence(const QString& nameOrIndex) const
{
    return findSequence(m_host.parts().lists.sendSequences(), nameOrIndex);
}

int ScriptApp::findReceiveSequence(const QString& nameOrIndex) const
{
    return findSequence(m_host.parts().lists.receiveSequences(), nameOrIndex);
}

// Sends a listed sequence, or with an empty nameOrIndex the parameters text itself as a one-off
// sequence. The branches that succeed return on their own, so the error at the end is reached only
// when the representation letter could not be parsed.
void ScriptApp::sendSequence(const QString& nameOrIndex, const QString& parameters, const QString& representation)
{
    const QString method = QStringLiteral("SendSequence");
    const ScriptHost::Parts& p = m_host.parts();
    if (monitoring()) {
        commandError(method, kHelpSendSequence,
                     QStringLiteral("SendSequence is not allowed in Monitoring Mode - change the Travinel Project "
                                    "Settings (Communication Mode)"));
        return;
    }
    if (!ensureCommunicationStarted(method, kHelpSendSequence))
        return;
    int rep = 0;
    if (!nameOrIndex.isEmpty()) {
        const int index = findSendSequence(nameOrIndex);
        if (index < 0) {
            commandError(method, kHelpSendSequence, QStringLiteral("Undefined Send Sequence ") + quoted(nameOrIndex));
            return;
        }
        // Without parameters the representation is not looked at, so an illegal letter raises no
        // error here. Wildcards still get filled: ASCII with empty text pads each one with spaces
        // up to its minimum length.
        if (parameters.isEmpty()) {
            sendSequenceWithParameters(index, QString(), REPR_ASCII);
            return;
        }
        if (parseRepresentationLetter(rep, representation)) {
            sendSequenceWithParameters(index, parameters, rep);
            return;
        }
    } else {
        // Neither a name nor data: nothing is sent and no error is raised.
        if (parameters.isEmpty())
            return;
        if (parseRepresentationLetter(rep, representation)) {
            ClSequence data;
            // The text is parsed before the queue is checked for room. Index -1 tells the queue
            // call that the data come from the pointer and not from a list entry.
            data.parseText(rep, parameters, p.tweaks.MaximumSequenceLen);
            if (roomInSendQueue(method, kHelpSendSequence))
                p.comm.queueSendSequence(-1, &data);
            return;
        }
    }
    commandError(method, kHelpSendSequence,
                 QStringLiteral("Illegal value for <representation>: ") + quoted(representation) +
                     QStringLiteral(" is not a valid parameter format"));
}

// Expects a valid index, since the list is accessed without a range check here; sendSequence looks
// it up first. Running communication and the mode are tested after the room check, so a change
// during that call still prevents the send.
void ScriptApp::sendSequenceWithParameters(int index, const QString& parameters, int representation)
{
    const ScriptHost::Parts& p = m_host.parts();
    if (!roomInSendQueue(QStringLiteral("SendSequence"), kHelpSendSequence) || !p.view.commRunning() || monitoring())
        return;
    SendSequenceRecord& record = p.lists.sendSequence(index);
    // The parameters matter only for a record with wildcards; for others they are ignored. The
    // filled-in copy is kept in the record itself, so each send overwrites the one before, while
    // the definition with its wildcards stays intact.
    if (record.hasWildcards) {
        record.preparedSequence = applySequenceParameters(record.sequence, parameters, representation);
        // Both steps need the finished sequence: the flag must describe the codes after
        // substitution, and a checksum taken earlier would not cover the parameter values.
        record.hasFunctionCharacters = record.preparedSequence.containsFunctionCharacters();
        if (record.checksumCalc.valid())
            record.checksumCalc.calcFromSpec(record.preparedSequence, true);
    }
    p.comm.queueSendSequence(index);
}

// Returns the match count at the end of the wait, which can be below maxCounter after a timeout, a
// stop or the end of communication. A refused call returns 0. The counter is not reset here, so
// earlier matches count: with matchCount 1 and maxCounter 1 the call returns without waiting. A
// script that wants new matches calls ResetReceiveCounter first.
std::int32_t ScriptApp::waitForSequence(const QString& nameOrIndex, std::int32_t maxCounter, std::int32_t timeout)
{
    const QString method = QStringLiteral("WaitForSequence");
    const ScriptHost::Parts& p = m_host.parts();
    if (!checkNotInsideEvent(method, kHelpWaitForSequence))
        return 0;
    const int index = findReceiveSequence(nameOrIndex);
    if (index < 0) {
        commandError(method, kHelpWaitForSequence, QStringLiteral("Undefined Receive Sequence ") + quoted(nameOrIndex));
        return 0;
    }
    // Tested before communication is started, so a call for an inactive sequence does not start it
    // as a side effect.
    if (p.lists.receiveSequence(index).active == 0) {
        commandError(method, kHelpWaitForSequence,
                     QStringLiteral("Receive Sequence ") + quoted(p.lists.receiveSequence(index).name) +
                         QStringLiteral(" is not active"));
        return 0;
    }
    if (!ensureCommunicationStarted(method, kHelpWaitForSequence))
        return 0;
    // Looks the record up again at each call, because the count changes while waitStep runs the
    // main loop.
    auto count = [&] { return p.lists.receiveSequence(index).matchCount; };
    // Nothing more can be detected once communication has stopped.
    auto waiting = [&] { return mayWait() && p.view.commRunning(); };
    // A negative timeout sets no deadline: the loop ends when the count is reached, or when
    // waiting() turns false.
    if (timeout < 0) {
        while (count() < maxCounter && waiting())
            waitStep(CommControl::kUntilDue);
        return count();
    }
    if (timeout >= kMaxTimeoutMs) {
        commandError(method, kHelpWaitForSequence,
                     QStringLiteral("Parameter 'timeout'=%1 exceeds maximum possible value (86000000 ms)").arg(timeout));
        return 0;
    }
    const double start = nowMs();
    // The remaining time is worked out from the start time after each step, so the length of
    // single steps does not add up to an error. With timeout 500, start 1000 and a clock at 1200,
    // 300 ms are left. Timeout 0 skips the loop and returns the present count. A maxCounter of -1
    // switches the count test off, so the whole time is waited.
    for (double left = timeout; left > 0 && !(maxCounter != -1 && count() >= maxCounter) && waiting();
         left = timeout - (nowMs() - start))
        waitStep(left);
    return count();
}

void ScriptApp::resetReceiveCounter(const QString& nameOrIndex)
{
    ScriptCommAccess& access = m_host.parts().access;
    // An empty name resets the counters of the whole list; index -1 stands for that.
    if (nameOrIndex.isEmpty()) {
        access.resetReceiveSequences(-1, true, true);
        return;
    }
    const int index = findReceiveSequence(nameOrIndex);
    if (index < 0) {
        commandError(QStringLiteral("ResetReceiveCounter"), kHelpResetCounter,
                     QStringLiteral("Undefined Receive Sequence ") + quoted(nameOrIndex));
        return;
    }
    access.resetReceiveSequences(index, true, true);
}

// Reads the present count without waiting or starting communication. An unknown name raises an
// error and yields 0, the same value as a sequence without matches.
std::int32_t ScriptApp::getReceiveCounter(const QString& nameOrIndex)
{
    const int index = findReceiveSequence(nameOrIndex);
    if (index < 0) {
        commandError(QStringLiteral("GetReceiveCounter"), kHelpGetCounter,
                     QStringLiteral("Undefined Receive Sequence ") + quoted(nameOrIndex));
        return 0;
    }
    return m_host.parts().lists.receiveSequence(index).matchCount;
}
