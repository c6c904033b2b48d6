// The send path of the engine: preparation at each start, the send queue and its pump,
// function characters, periodic and direct sends.
#include "comm/commengine.h"

#include "core/sequencelists.h"
#include "core/timing.h"
#include "core/travinelerror.h"
#include "model/mainwindowservices.h"
#include "model/scriptingservices.h"
#include "model/wildcarddialog.h"
#include "platform/system/idlewait.h"

#include <algorithm>
#include <chrono>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// Pauses up to this long are waited inside the step; longer ones across steps.
constexpr int kLongPauseMs = 20;
// The last part of a long pause is waited precisely inside one step.
constexpr int kPauseFinishMs = 15;
// Bounds of the wait for an empty transmit buffer before a function character.
constexpr double kMinDrainPollMs = 20.0;
constexpr double kMaxDrainPollMs = 1000.0;

// Catches TravinelError so that one bad checksum spec does not end the preparation of the other
// sequences. A false result also stands for that failure.
bool writeChecksum(const ClChecksumCalc& calc, ClSequence& sequence)
{
    // A checksum that cannot be computed counts as none.
    try {
        return calc.calcFromSpec(sequence, true);
    } catch (const TravinelError&) {
        return false;
    }
}
} // namespace

// ---- Preparation ------------------------------------------------------------------------

void CommEngine::prepareSendSequences()
{
    // Fills preparedSequence, the form that queueSendSequence copies into the queue, and leaves
    // record.sequence as the user defined it.
    for (SendSequenceRecord& record : m_lists.sendSequences()) {
        record.checksumCalc.setChecksumSpec(record.checksumSpec);
        // No final data exist before the user has given the wildcard values; sendSequenceFromList
        // then sets preparedSequence, the function character flag and the checksum.
        if (record.sequence.containsWildcards()) {
            record.hasWildcards = true;
            continue;
        }
        record.preparedSequence = record.sequence;
        if (record.checksumCalc.valid())
            writeChecksum(record.checksumCalc, record.preparedSequence);
        record.hasFunctionCharacters = record.preparedSequence.containsFunctionCharacters();
        record.hasWildcards = false;
    }
}

void CommEngine::prepareReceiveSequences()
{
    // The matchers are replaced below, so an index built over the old ones must not stay in use.
    invalidateMatchIndex();
    // The flags start at false and one sequence that needs the feature turns its flag on for all.
    // processRecord puts break and modem pseudo characters in front of the data only while their
    // flag is set.
    m_match.modemDetectionUsed = false;
    m_match.breakDetectionUsed = false;
    m_match.timeGapMatchingUsed = false;
    for (ReceiveSequenceRecord& record : m_lists.receiveSequences()) {
        record.checksumCalc.setChecksumSpec(record.checksumSpec);
        record.matcher = record.sequence;
        if (record.checksumCalc.valid()) {
            // Matching must not depend on the checksum's value: the matcher checks it
            // after a match.
            const int size = record.matcher.size();
            const int start = record.checksumCalc.resultStart();
            // A negative start counts from the end: with size 10, start -2 and a 2-code result, s
            // is 8 and e is 9, so the last two codes become wildcards. The limits 0 and size - 1
            // keep a range that reaches outside the sequence from touching foreign positions.
            const int s = start >= 0 ? start : size + start;
            const int e = std::min(s + record.checksumCalc.resultSize() - 1, size - 1);
            for (int k = std::max(s, 0); k <= e; ++k)
                record.matcher.setCharacter(k, SEQ_WILDCARD);
        }
        // Two cursors and two last-character times, because data arrive on two sides, 0 and 1, and
        // a sequence may be half matched on both at once.
        record.matcher.setNumOfCursors(2);
        record.lastCharTime = {kNoLastCharTime, kNoLastCharTime};
        record.hasFunctionCharacters = record.matcher.containsFunctionCharacters();
        record.commentHasPlaceholders = record.comment.contains(QLatin1String("%_"));
        if (!m_match.modemDetectionUsed)
            m_match.modemDetectionUsed = record.matcher.containsThisCharacter(SEQ_MODEMLINE);
        if (!m_match.breakDetectionUsed)
            m_match.breakDetectionUsed = record.matcher.containsThisCharacter(SEQ_BREAK);
        // Gaps complete at the end of a burst, which comes with the steps.
        if (!m_match.timeGapMatchingUsed)
            m_match.timeGapMatchingUsed = record.matcher.containsThisCharacter(SEQ_PAUSE);
    }
    // Must follow the loop, since the reset works on matchers that already have their final codes
    // and cursors.
    resetReceiveSequences(-1, true, true);
    m_comments.clear();
}

// ---- Queueing -------------------------------------------------------------------------------

void CommEngine::sendSequenceFromList(int index, int buttonState)
{
    if (index < 0 || index >= m_lists.sendSeqCount())
        return;
    // A send from the list starts communication on demand. The state is tested again below,
    // because the start may not have succeeded.
    if (m_run.commStopped != 0)
        startCommunication(true);
    bool possible = sendReceiveMode() && m_run.commStopped == 0;
    SendSequenceRecord& record = m_lists.sendSequence(index);
    // The dialog is left out while the sequence is already periodic; otherwise the release that
    // should end the repetition would first ask for values. Only preparedSequence receives the
    // answer, so the next fresh press asks again, while periodic repeats reuse the values given.
    if (possible && record.hasWildcards && record.periodicActive == 0) {
        const ClSequence original = record.sequence;
        ClSequence expanded;
        if (m_wildcardDialog.askWildcardValues(original, expanded)) {
            record.preparedSequence = expanded;
            record.hasFunctionCharacters = record.preparedSequence.containsFunctionCharacters();
            if (record.checksumCalc.valid())
                writeChecksum(record.checksumCalc, record.preparedSequence);
        } else {
            possible = false;
        }
    }
    if (possible) {
        // A periodic press starts the interval clock and also queues the sequence at once: with an
        // interval of 500 ms it goes out now and again about 500 ms later. A release queues
        // nothing.
        if (buttonState == SENDBUTTON_PERIODIC_PRESSED) {
            record.periodicActive = 1;
            record.periodicStartTime = m_access.getTimeOfDayMs();
        } else if (buttonState == SENDBUTTON_PERIODIC_RELEASED) {
            record.periodicActive = 0;
        }
        if (buttonState == SENDBUTTON_ONCE || buttonState == SENDBUTTON_PERIODIC_PRESSED)
            queueSendSequence(index);
    } else {
        // Also reached when the wildcard dialog is cancelled: the repetition is ended and the row
        // written anew from the record.
        record.periodicActive = 0;
        rewriteSendRow(index);
    }
}

void CommEngine::rewriteSendRow(int index)
{
    const SendSequenceRecord& record = m_lists.sendSequence(index);
    m_window.ModifyAction(index, record.name,
                          record.sequence.getSeqRepresentation(m_options.textSetup.sequenceDisplayMode, true),
                          record.repeat > 0 ? QStringLiteral("R") : QString());
}

void CommEngine::resetRepeatSend()
{
    for (int i = 0; i < m_lists.sendSeqCount(); ++i) {
        SendSequenceRecord& record = m_lists.sendSequence(i);
        if (record.periodicActive != 0) {
            record.periodicActive = 0;
            rewriteSendRow(i);
        }
    }
}

// Queues a copy of the sequence at index, or of the one passed in when index is negative. With an
// index of 0 or more the sequence argument is ignored.
void CommEngine::queueSendSequence(int index, const ClSequence* sequence)
{
    // A full queue is emptied as a whole, and the new sequence is dropped too. Answers that
    // trigger further answers can fill it faster than the line sends, and keeping the backlog
    // would only bring the overflow back.
    if (m_sendQueue.queueFull()) {
        m_sendQueue.reset();
        reportFailure(QStringLiteral("Send sequence queue overflow. Check communication settings and your "
                                     "receive sequence 'answer' definitions.") +
                      kCrLf);
        return;
    }
    // The argument true addresses the slot being filled, false the head being sent. The slot joins
    // the queue only with addToQueue at the end, so everything about it must be set before that.
    ClSequence& slot = m_sendQueue.seqData(true);
    bool functionCharacters = false;
    if (index < 0) {
        if (sequence) {
            slot.copyFrom(*sequence);
            functionCharacters = sequence->containsFunctionCharacters();
        } else {
            slot.clear();
        }
        m_sendQueue.setSeqIndex(true, -1);
    } else {
        // An index that names no Send Sequence queues nothing to send.
        if (index < m_lists.sendSeqCount()) {
            const SendSequenceRecord& record = m_lists.sendSequence(index);
            slot.copyFrom(record.preparedSequence);
            functionCharacters = record.hasFunctionCharacters;
        } else {
            // An empty entry is still queued; sendNextQueuedSequence removes it without sending.
            slot.clear();
        }
        m_sendQueue.setSeqIndex(true, static_cast<qint16>(index));
    }
    // The tag is assigned whole, so no mark of an earlier entry survives in the slot.
    m_sendQueue.setSeqTag(true, functionCharacters ? SENDTAG_FUNCTION_CHARACTERS : 0);
    if (functionCharacters) {
        // Cursor 0 keeps the position reached by transmitSequenceWithFunctionChars between steps,
        // so it has to begin at the first code.
        slot.setNumOfCursors(1);
        slot.setCursors(0, 0);
    }
    m_sendQueue.addToQueue();
}

// ---- The pump ---------------------------------------------------------------------------------

void CommEngine::processSendQueue()
{
    if (!sendReceiveMode() || m_run.commStopped != 0)
        return;
    // A parity switched by a sequence holds until its last character has left. An empty transmit
    // buffer is not enough for that, as the hardware may still be shifting out characters, hence
    // the extra drain wait.
    if (m_send.parityRestorePending) {
        if (!m_access.channelTransmitBufferEmpty())
            return;
        waitForTransmitterDrain();
        m_access.channelSwitchParity(-1);
        m_send.parityRestorePending = false;
    }
    if (m_run.runScriptRequest)
        return;
    if (scriptHoldsSendQueue()) {
        // The queue belongs to the script's send poll, but what its TN_OnSend has
        // finished with goes out now rather than after the script's next statement.
        while (!m_sendQueue.queueEmpty() && (m_sendQueue.seqTag(false) & SENDTAG_ONSEND_DONE) &&
               sendNextQueuedSequence()) {
        }
        return;
    }
    while (sendNextQueuedSequence()) {
    }
}

// The script holds the queue only while it runs and defines its own send handler; an active data
// transfer lifts the hold, so that its data go out through the pump.
bool CommEngine::scriptHoldsSendQueue() const
{
    return m_scripting.scriptState() == SCRIPT_RUNNING && m_scripting.scriptDefinesOnSend() &&
           !m_scripting.dataTransferActive();
}

// Tells from the head alone whether the pump may take it. The state of the transmit buffer and of
// communication is not considered.
bool CommEngine::sendQueueWaitsForThePump() const
{
    if (m_sendQueue.queueEmpty())
        return false;
    return !scriptHoldsSendQueue() || (m_sendQueue.seqTag(false) & SENDTAG_ONSEND_DONE);
}

// Returns true when the head was dealt with, which makes the callers' loops try the next one.
// False means that nothing can go now and the queue is unchanged, though the head's cursor may
// have moved on.
bool CommEngine::sendNextQueuedSequence()
{
    if (m_sendQueue.queueEmpty() || !m_access.channelTransmitBufferEmpty())
        return false;
    ClSequence& head = m_sendQueue.seqData(false);
    if (head.size() == 0) {
        m_sendQueue.removeFromQueue();
        return true;
    }
    // Needed here as well as in processSendQueue: an entry finished earlier in the same loop may
    // have switched the parity, and the next one must not go out with it.
    if (m_send.parityRestorePending) {
        waitForTransmitterDrain();
        m_access.channelSwitchParity(-1);
        m_send.parityRestorePending = false;
    }
    const bool sent = (m_sendQueue.seqTag(false) & SENDTAG_FUNCTION_CHARACTERS) ? transmitSequenceWithFunctionChars(head)
                                                                               : transmitPlainSequence(head);
    // An entry that is not finished stays at the head and is taken up again in a later step.
    if (sent) {
        m_sendQueue.removeFromQueue();
        ClLineBreakDetector& lineBreak = m_renderer.lineBreakDetector();
        if (lineBreak.lineBreakPending() && contentFilterShowsTx()) {
            lineBreak.reset();
            m_renderer.appendRenderLineBreak();
        }
        m_run.commActivity[0] = true;
    }
    return sent;
}

// ---- Transmission -------------------------------------------------------------------------------

bool CommEngine::transmitCodes(int channelIndex, const ClSequence& sequence, int first, int last)
{
    // An empty sequence gives last = -1 and is refused here, so callers may pass size() - 1
    // unchecked.
    if (first < 0 || last < first || last >= sequence.size())
        return false;
    return m_access.transmitOnChannel(
        channelIndex, std::span<const qint16>(sequence.constData() + first, static_cast<size_t>(last - first + 1)));
}

void CommEngine::renderSentCodes(const ClSequence& sequence, int first, int last, bool forceHeader)
{
    // The time of the hand-over, read by the hand-over itself.
    m_access.updateHiresTime(true);
    // The span below is one element longer than size(), so the storage must hold an element behind
    // the last code.
    m_renderer.printDataHeader(0, forceHeader, m_access.currentDateTime(), m_access.currentMilliseconds());
    m_renderer.printAndLogIntCommData(
        0, false, std::span<const qint16>(sequence.constData(), static_cast<size_t>(sequence.size()) + 1), first, last);
}

// Hands the sequence over in one piece. When the channel refuses, nothing is shown and matching is
// left alone, so a later try starts from the same state.
bool CommEngine::transmitPlainSequence(ClSequence& sequence)
{
    const int last = sequence.size() - 1;
    const bool handed = transmitCodes(0, sequence, 0, last);
    if (handed) {
        if (contentFilterShowsTx())
            renderSentCodes(sequence, 0, last, true);
        // Sent data restart the matching whatever the display shows.
        if (m_tweaks.FrameBasedMatching)
            resetReceiveMatching();
    }
    return handed;
}

void CommEngine::preciseWaitMs(double milliseconds)
{
    // A remaining time that already ran out waits nothing.
    if (milliseconds > 0)
        m_preciseWait(milliseconds);
}

// Waits for the characters that the buffer no longer counts: a full FIFO plus the one being
// shifted out, at 11 bit times each. With 0.1 ms per bit and a FIFO of 16 that is 11 * 0.1 * 17 =
// 18.7 ms. Without a known bit time nothing is waited.
void CommEngine::waitForTransmitterDrain()
{
    if (m_send.bitTimeMs > 0)
        preciseWaitMs(11.0 * m_send.bitTimeMs * (m_tweaks.TimingTxFifoSize + 1));
}

bool CommEngine::waitForEmptyTransmitBuffer()
{
    // Normally the data just handed over drain at the line's speed and the function
    // character follows at once; a buffer held back (flow control) gives the step back.
    const double expected = m_send.bitTimeMs > 0 ? 11.0 * m_send.bitTimeMs * m_send.lastPieceCodes : 0.0;
    // With 0.1 ms per bit, a last piece of 50 codes is expected to take 55 ms and may take 75;
    // 2000 codes would need 2200 ms and are cut to 1000.
    const double limit = std::clamp(expected + kMinDrainPollMs, kMinDrainPollMs, kMaxDrainPollMs);
    const double start = steadyMilliseconds();
    while (!m_access.channelTransmitBufferEmpty()) {
        if (steadyMilliseconds() - start >= limit)
            return false;
        sleepFor(std::chrono::microseconds(200));
    }
    return true;
}

// Works through the sequence over as many calls as it takes; true comes only when cursor 0 has
// passed the end. For A B PAUSE 5 C, the first call sends A B, notes the pause and moves the
// cursor to 4. Later calls return false until the pause is nearly over; one then waits the rest,
// sends C and returns true.
bool CommEngine::transmitSequenceWithFunctionChars(ClSequence& sequence)
{
    const int size = sequence.size();
    if (sequence.numOfCursors() < 1)
        sequence.setNumOfCursors(1);
    do {
        if (m_send.pendingPauseStart < SendPathState::kNoPendingPause) {
            // A pause of 50 ms gives the step back until 35 ms have passed, and the last 15 ms at
            // most are waited here, so the end does not depend on when the steps come.
            if (m_access.getElapsedMs(m_send.pendingPauseStart) < m_send.pendingPauseLength - kPauseFinishMs)
                return false;
            preciseWaitMs(m_send.pendingPauseLength - m_access.getElapsedMs(m_send.pendingPauseStart));
            waitForTransmitterDrain();
            m_send.pendingPauseStart = SendPathState::kNoPendingPause;
        }
        const int p = sequence.Cursors(0);
        if (p >= size)
            break;
        const int c = sequence.getCharacter(p);
        // Function characters are the negative codes; data codes are 0 and above.
        if (c < 0) {
            // Data handed over earlier must be out before a break, line change or pause takes
            // effect. On false the cursor has not moved, so the same function character is tried
            // again.
            if (!waitForEmptyTransmitBuffer())
                return false;
            // The data are out, so a function character that follows directly must not allow line
            // time for them again.
            m_send.lastPieceCodes = 0;
            // A sequence that starts with a function character gets its header here, since
            // renderSentCodes is told to force one only for a piece at position 0.
            if (p == 0) {
                if (contentFilterShowsTx()) {
                    m_access.updateHiresTime(false);
                    m_renderer.printDataHeader(0, true, m_access.currentDateTime(), m_access.currentMilliseconds());
                }
                if (m_tweaks.FrameBasedMatching)
                    resetReceiveMatching();
            }
            const bool hasParameter = p + 1 < size;
            int next = p + 1;
            switch (c) {
            case SEQ_PAUSE:
                if (hasParameter) {
                    // The parameter counts units of 10 ms: 2 gives 20 ms, waited inside this step,
                    // while 3 gives 30 ms and becomes a pending pause that ends the loop.
                    const int n = std::max<int>(sequence.getCharacter(p + 1), 0);
                    m_send.pendingPauseLength = n * 10;
                    if (m_send.pendingPauseLength > kLongPauseMs) {
                        m_send.pendingPauseStart = m_access.getTimeOfDayMs();
                    } else {
                        preciseWaitMs(m_send.pendingPauseLength);
                        waitForTransmitterDrain();
                    }
                    next = p + 2;
                }
                break;
            case SEQ_BREAK:
                // Without a known bit time the break has no length; it is skipped and the cursor
                // still moves on.
                if (m_send.bitTimeMs > 0) {
                    waitForTransmitterDrain();
                    m_access.channelSetBreak(true);
                    preciseWaitMs(m_tweaks.TimingBreakBitLength * m_send.bitTimeMs);
                    m_access.channelSetBreak(false);
                }
                break;
            case SEQ_MODEMLINE:
                if (hasParameter) {
                    // Bit 0 sets RTS, bit 1 DTR, and bits 4 to 6 choose a parity. 35 (0x23) turns
                    // both lines on and gives q = 2, which selects parity index 1; a q of 0 leaves
                    // the parity as it is.
                    const int h = sequence.getCharacter(p + 1);
                    waitForTransmitterDrain();
                    const int flow = m_options.comm.CommFlowControl;
                    if (flow == 0 || flow == 1 || flow == 3)
                        m_access.channelSetRtsDtr((h & 1) != 0, (h & 2) != 0);
                    const int q = (h / 16) & 7;
                    if (q >= 1 && q <= 5) {
                        m_access.channelSwitchParity(q - 1);
                        m_send.parityRestorePending = true;
                    }
                    next = p + 2;
                }
                break;
            default:
                break;
            }
            // Moved only after the function character has acted, past its parameter if it used
            // one. Codes without a case above are stepped over.
            sequence.setCursors(0, next);
        } else {
            // Data go out in pieces that end before the next function character, or at the end of
            // the sequence if none follows.
            int f = sequence.findNextFunctionCharacterPosition(p + 1);
            if (f < 0)
                f = size;
            if (transmitCodes(0, sequence, p, f - 1)) {
                if (contentFilterShowsTx())
                    renderSentCodes(sequence, p, f - 1, p == 0);
                if (m_tweaks.FrameBasedMatching)
                    resetReceiveMatching();
                m_send.lastPieceCodes = f - p;
                sequence.setCursors(0, f);
            } else {
                // Not taken (the transmit queue is full): the same piece again at a
                // later step, after the transmitter drained.
                m_send.pendingPauseStart = m_access.getTimeOfDayMs();
                // With length 0 the next call passes the elapsed test at once and waits only for
                // the transmitter before it tries again.
                m_send.pendingPauseLength = 0;
            }
        }
    } while (sequence.Cursors(0) < size && m_send.pendingPauseStart >= SendPathState::kNoPendingPause);
    return sequence.Cursors(0) >= size;
}

// ---- Periodic and direct sends -------------------------------------------------------------------

void CommEngine::processPeriodicSends()
{
    // Both results are reset before the early return, so that a stopped engine reports no send as
    // due; -1 means no periodic sequence is active.
    m_send.periodicSendDueSoon = false;
    m_send.nextPeriodicMs = -1;
    if (m_run.commStopped != 0 || !sendReceiveMode() || !m_access.channelReadyForTransmission())
        return;
    bool clockRead = false;
    for (int i = 0; i < m_lists.sendSeqCount(); ++i) {
        SendSequenceRecord& record = m_lists.sendSequence(i);
        if (record.periodicActive == 0)
            continue;
        // Only the first active sequence reads the clock; the others are measured against that
        // same time.
        std::int32_t elapsed = m_access.getElapsedMs(record.periodicStartTime, clockRead);
        if (elapsed >= record.repeatIntervalMs) {
            // The interval restarts from now. With 100 ms and a step that comes after 130 ms, one
            // sequence is queued and the next is due 100 ms later; missed sends are not made up in
            // a burst.
            record.periodicStartTime = m_access.currentMsOfDay();
            queueSendSequence(i);
            elapsed = 0;
        }
        // Due within the next millisecond: the idle wait of the step is shortened, so
        // that the send leaves close to its time.
        if (elapsed >= record.repeatIntervalMs - 1)
            m_send.periodicSendDueSoon = true;
        const std::int32_t left = std::max(record.repeatIntervalMs - elapsed, 0);
        if (m_send.nextPeriodicMs < 0 || left < m_send.nextPeriodicMs)
            m_send.nextPeriodicMs = left;
        clockRead = true;
    }
}

// Bypasses the queue: function characters are not carried out, and a sequence the channel refuses
// is neither kept nor tried again.
void CommEngine::transmitSequenceDirect(const ClSequence& sequence)
{
    if (m_run.commStopped != 0 || !sendReceiveMode())
        return;
    const int last = sequence.size() - 1;
    if (!transmitCodes(0, sequence, 0, last))
        return;
    if (contentFilterShowsTx())
        renderSentCodes(sequence, 0, last, false);
    if (m_tweaks.FrameBasedMatching)
        resetReceiveMatching();
    m_run.commActivity[0] = true;
}

bool CommEngine::directSendSequence(int channelIndex, const ClSequence& sequence)
{
    const bool handed = transmitCodes(channelIndex, sequence, 0, sequence.size() - 1);
    // The activity belongs to the side the data come from, as in forwardRecord: sending on index 0
    // marks side 1.
    if (handed && (channelIndex == 0 || channelIndex == 1))
        m_run.commActivity[static_cast<size_t>(1 - channelIndex)] = true;
    return handed;
}

void CommEngine::setRtsDtrManual(bool rts, bool dtr)
{
    // A manual change takes effect only under flow control setting 1 in send/receive mode;
    // otherwise the call does nothing.
    if (m_options.comm.CommFlowControl == 1 && sendReceiveMode())
        m_access.channelSetRtsDtr(rts, dtr);
}
