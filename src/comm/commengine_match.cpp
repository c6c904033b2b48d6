// Receive Sequence matching and the actions of a match: counter, answer, comment,
// line break, time stamp, snapshot trigger, stop, and the script's receive events.
#include "comm/commengine.h"

#include "comm/receivematchindex.h"
#include "core/desktopservices.h"
#include "core/representation.h"
#include "core/sequencelists.h"
#include "core/travinelerror.h"
#include "model/scriptingservices.h"

#include <algorithm>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// 24 * 3600 * 100 hundredths of a second; added when a time gap runs over midnight.
constexpr std::int32_t kDayHundredths = 8640000;
constexpr qint32 kMaxMatchCount = 999999999;
constexpr qint16 kCodeOne = '1';
constexpr qint16 kCodeZero = '0';

// A number at the start of a text (blanks, a sign, digits); 0 when there is none.
int leadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    long long value = 0;
    // Stops taking digits once the value reaches nine significant ones, so the result fits an int
    // even when negated: "12345678901" gives 123456789.
    for (; i < t.size() && t[i].isDigit() && value < 100000000; ++i)
        value = value * 10 + t[i].digitValue();
    return static_cast<int>(negative ? -value : value);
}
} // namespace

// ---- The index of candidates ------------------------------------------------------------

ReceiveMatchIndex& CommEngine::matchIndex()
{
    ReceiveMatchIndex& index = *m_matchIndex;
    // The index is rebuilt lazily from the records, so several invalidations before the next code
    // cost one rebuild.
    if (!index.valid())
        index.rebuild(m_lists.receiveSequences());
    return index;
}

void CommEngine::invalidateMatchIndex()
{
    // The index moves the plain sequences itself and the records can lag behind it during a pass.
    // Their cursors and captures are written back first, because the next rebuild starts from the
    // records and partial matches would otherwise be lost.
    m_matchIndex->syncPlain(m_lists.receiveSequences());
    m_matchIndex->invalidate();
}

void CommEngine::setCandidateFiltering(bool on)
{
    m_matchIndex->syncPlain(m_lists.receiveSequences());
    m_matchIndex->setFiltering(on);
}

void CommEngine::resetSideMatching(int side)
{
    for (ReceiveSequenceRecord& record : m_lists.receiveSequences()) {
        // A matcher gets its second cursor only when matchOneSequence first needs it, so a cursor
        // for this side may not exist yet.
        if (record.matcher.numOfCursors() > side)
            record.matcher.setCursors(side, 0);
        record.receivedData[static_cast<size_t>(side)].clear();
    }
    // The busy marks have to go together with the cursors, or the index would still treat these
    // sequences as partly matched.
    m_matchIndex->clearBusy(side);
}

// ---- Matching ---------------------------------------------------------------------------------

bool CommEngine::matchReceivedCharacter(qint16 code, qint16 previousCode, int side, std::int32_t time)
{
    // The side indexes the two-element captures and times of each record, so anything but 0 and 1
    // is refused here.
    if (side != 0 && side != 1)
        return false;
    // Must come before the index is fed: a change of side can reset all partial matches, and this
    // code then has to count as the first one after the reset.
    beginMatch(side);
    // Pseudo characters and the line states after '!' concern only sequences with
    // function characters; the end of a burst only those with time gaps among them.
    const bool functionOnly = code == SEQ_PAUSE || code == SEQ_BREAK || code == SEQ_MODEMLINE ||
                              previousCode == SEQ_MODEMLINE;
    ReceiveMatchIndex& index = matchIndex();
    // Plain sequences move first (that has no other effect); the matches of all are
    // then handled in list order.
    m_completedPlain.clear();
    if (!functionOnly)
        index.advancePlain(code, side, m_completedPlain);
    return finishMatch(index, code, previousCode, side, time, functionOnly);
}

int CommEngine::matchReceivedRun(std::span<const std::int16_t> codes, int first, int last, qint16 previousCode, int side,
                                 std::int32_t time, bool& matched)
{
    // An empty range (first > last) returns last with matched false.
    matched = false;
    ReceiveMatchIndex& index = matchIndex();
    for (int i = first; i <= last; ++i) {
        const qint16 code = codes[static_cast<size_t>(i)];
        // Data codes while only plain sequences take part: moved here without more.
        if (side == m_match.lastMatchSide && code >= 0 && previousCode != SEQ_MODEMLINE && !index.hasOthers()) {
            // With the side unchanged this is all beginMatch would do, so the call is saved for
            // each data code.
            m_receive.headerAfterComment = false;
            m_completedPlain.clear();
            index.advancePlain(code, side, m_completedPlain);
            // Without a completed plain sequence there is nothing to walk through here, since no
            // other kind of sequence takes part.
            matched = !m_completedPlain.empty() && finishMatch(index, code, previousCode, side, time, false);
        } else {
            matched = matchReceivedCharacter(code, previousCode, side, time);
        }
        // Stopping at the completing code lets the caller place a pending comment or a stop
        // exactly behind it. The remaining codes need another call from i + 1, with this code as
        // previousCode.
        if (matched)
            return i;
        // Carried along so that the code after a SEQ_MODEMLINE is recognised as line states and
        // not as data.
        previousCode = code;
    }
    return last;
}

void CommEngine::beginMatch(int side)
{
    if (side != m_match.lastMatchSide) {
        m_match.lastMatchSide = side;
        // With this tweak a sequence cannot match across traffic of the other side: half of it on
        // side 0, one code on side 1, then the other half on side 0 does not complete it.
        if (m_tweaks.FrameBasedMatching)
            resetReceiveMatching();
    }
    // Cleared for each code, so the flag can only come from a match on the current one.
    m_receive.headerAfterComment = false;
}

bool CommEngine::finishMatch(ReceiveMatchIndex& index, qint16 code, qint16 previousCode, int side, std::int32_t time,
                             bool functionOnly)
{
    const std::span<ReceiveSequenceRecord> records = m_lists.receiveSequences();
    // The walk below merges two lists by index and needs both ascending. With plain matches 2 and
    // 7 and other candidates 3 and 5, the sequences are handled as 2, 3, 5, 7.
    if (m_completedPlain.size() > 1)
        std::sort(m_completedPlain.begin(), m_completedPlain.end());
    const std::span<const int> others = index.genericCandidates(code, side, functionOnly);
    bool matched = false;
    size_t nextPlain = 0;
    size_t nextOther = 0;
    while (nextPlain < m_completedPlain.size() || nextOther < others.size()) {
        bool walkEnds = false;
        if (nextPlain < m_completedPlain.size() &&
            (nextOther >= others.size() || m_completedPlain[nextPlain] < others[nextOther])) {
            const int j = m_completedPlain[nextPlain++];
            // Brings the capture of this one sequence into its record, because the checksum, the
            // script event and the comment read it from there.
            index.syncPlain(records[static_cast<size_t>(j)], j, side);
            if (completeMatch(j, side, walkEnds))
                matched = true;
            // Needed whether the match stood or its checksum rejected it: the record's cursor is
            // back at 0 and the index has to follow.
            index.restartPlain(j, side);
        } else {
            const int j = others[nextOther++];
            if (matchOneSequence(j, code, previousCode, side, time, walkEnds))
                matched = true;
            // After an ended walk the whole side has been reset and its busy marks cleared, so
            // there is no state left to note.
            if (!walkEnds)
                index.noteState(j, side, ReceiveMatchIndex::isBusy(records[static_cast<size_t>(j)], side));
        }
        // Later sequences that completed on the same code are not handled any more: the first in
        // the list wins.
        if (walkEnds)
            break;
    }
    // Outside a receive pass the records are kept up to date at once.
    if (!m_receive.passRunning)
        index.syncPlain(records);
    return matched;
}

bool CommEngine::matchOneSequence(int j, qint16 code, qint16 previousCode, int side, std::int32_t& time,
                                  bool& walkEnds)
{
    ReceiveSequenceRecord& record = m_lists.receiveSequences()[static_cast<size_t>(j)];
    ClSequence& matcher = record.matcher;
    // One cursor for each side, so that both directions are matched independently.
    if (matcher.numOfCursors() < 2)
        matcher.setNumOfCursors(2);
    ClSequence& capture = record.receivedData[static_cast<size_t>(side)];
    qint32& last = record.lastCharTime[static_cast<size_t>(side)];
    const int size = matcher.size();
    const bool endOfBurst = code == SEQ_PAUSE;
    const int cursor = matcher.Cursors(side);
    bool complete = false;

    // A time gap at the cursor; at the end of a burst also behind optional characters.
    int p = cursor;
    if (endOfBurst) {
        while (p < size - 1 && matcher.getCharacter(p) == SEQ_OPTIONAL)
            ++p;
        if (p >= size || matcher.getCharacter(p) != SEQ_PAUSE)
            p = cursor;
    }
    if (p < size && matcher.getCharacter(p) == SEQ_PAUSE) {
        // The clock is read only when a gap is really examined. As time is a reference, the other
        // sequences walked for this code reuse the value. 10:00:01.250 gives 36001 * 100 + 25 =
        // 3600125.
        if (time == -1) {
            m_access.updateHiresTime(false);
            const LibSystemTime& now = m_access.hiresTimeBlock();
            time = (now.hour * 3600 + now.minute * 60 + now.second) * 100 + now.milliseconds / 10;
        }
        // Before the first code of a side there is nothing to measure from, so the elapsed time
        // starts at 0.
        if (last == kNoLastCharTime)
            last = time;
        std::int32_t elapsed = time - last;
        // A large negative difference means midnight has passed: from 8639950 to 20 it is
        // -8639930, corrected to 70 hundredths. Steps back of up to ten seconds are not taken for
        // midnight.
        if (elapsed < -1000)
            elapsed += kDayHundredths;
        // The code behind the SEQ_PAUSE is the shortest gap in hundredths of a second, with
        // negative codes counting as 0. A SEQ_PAUSE at the very end has no length and gives -1.
        const int gap = p + 1 < size ? std::max<int>(matcher.getCharacter(p + 1), 0) : -1;
        if (elapsed >= gap) {
            // The silence is used up, so a second gap directly behind this one has to be waited
            // for anew.
            last = time;
            if (cursor == 0)
                capture.clear();
            // The capture receives the gap as the sequence specifies it, not the time that was
            // measured.
            capture.appendCharacter(SEQ_PAUSE);
            if (gap != -1)
                capture.appendCharacter(gap);
            // Steps over the SEQ_PAUSE and its length, if there is one: a gap at 3 with a length
            // at 4 moves the cursor to 5.
            const int next = gap == -1 ? p + 1 : p + 2;
            if (next >= size) {
                // A gap that ends the sequence completes it only at the end of a burst. When the
                // next code reveals the gap instead, the cursor returns to 0 and that code may
                // begin a new attempt below.
                if (endOfBurst)
                    complete = true;
                matcher.setCursors(side, endOfBurst ? size : 0);
            } else {
                matcher.setCursors(side, next);
            }
        }
    }
    // The end of a burst is no received code, so it must not restart the measured silence.
    if (!endOfBurst)
        last = time;

    // The code itself; sequences without function characters ignore the pseudo
    // characters and the line states.
    const bool pseudo = code == SEQ_MODEMLINE || code == SEQ_BREAK || previousCode == SEQ_MODEMLINE;
    if (!endOfBurst && !complete && (record.hasFunctionCharacters || !pseudo)) {
        if (matcher.characterMatching(side, code))
            complete = true;
        int now = matcher.Cursors(side);
        if (now == 0 && capture.size() > 0) {
            // The partial match broke off: what it had captured may start another one.
            m_refeed.clear();
            // At most as many captured codes as the sequence is long are fed again, the latest
            // ones.
            const int from = std::max(0, capture.size() - size);
            for (int k = from; k < capture.size(); ++k)
                m_refeed.appendCharacter(capture.getCharacter(k));
            // The code that broke the match goes last, since it may belong to the new attempt.
            m_refeed.appendCharacter(code);
            capture.clear();
            for (int i = 0; i < m_refeed.size();) {
                const qint16 fed = m_refeed.getCharacter(i);
                if (matcher.characterMatching(side, fed))
                    complete = true;
                now = matcher.Cursors(side);
                // An empty capture means that this code failed as the first of an attempt, so the
                // loop moves on. This also guarantees that it ends.
                if (capture.size() == 0 || now != 0) {
                    ++i;
                } else {
                    // Broke off again: on with the code after the start of that attempt.
                    i = i + 1 - capture.size();
                    capture.clear();
                }
                // Cursor 1 means this code opened a new attempt, so whatever an earlier one
                // captured is dropped.
                if (now == 1)
                    capture.clear();
                if (now >= 1)
                    capture.appendCharacter(fed);
                if (complete)
                    break;
            }
        } else if (now >= 1) {
            // As in the refeed, the first code of an attempt replaces any older capture.
            if (now == 1)
                capture.clear();
            capture.appendCharacter(code);
        }
    }
    // A complete sequence can still be turned down by its checksum, and then does not count as
    // matched.
    return complete && completeMatch(j, side, walkEnds);
}

bool CommEngine::completeMatch(int j, int side, bool& walkEnds)
{
    ReceiveSequenceRecord& record = m_lists.receiveSequences()[static_cast<size_t>(j)];
    ClSequence& capture = record.receivedData[static_cast<size_t>(side)];
    // The checksum decides whether the match stands.
    if (record.checksumCalc.valid()) {
        bool correct = false;
        try {
            correct = record.checksumCalc.calcFromSpec(capture, false);
        } catch (const TravinelError&) {
            correct = false; // a checksum that cannot be computed counts as missing
        }
        bool stands = correct;
        // 1 inverts the check: only a wrong or missing checksum lets the match stand. 2 accepts
        // both and records the outcome in the capture instead.
        if (record.checksumValidation == 1) {
            stands = !correct;
        } else if (record.checksumValidation == 2) {
            stands = true;
            int k = record.checksumCalc.resultStart();
            // A negative start counts from the end: with 10 captured codes, start -2 and size 2,
            // positions 8 and 9 are overwritten with '1' or '0'. The limits keep k inside a
            // capture that is too short.
            if (k < 0)
                k += capture.size();
            const int stop = std::min(k + record.checksumCalc.resultSize() - 1, capture.size() - 1);
            for (k = std::max(k, 0); k <= stop; ++k)
                capture.setCharacter(k, correct ? kCodeOne : kCodeZero);
        }
        if (!stands) {
            // A rejected match starts over on this side without being counted and without any
            // action.
            record.matcher.setCursors(side, 0);
            return false;
        }
    }
    // Queued before the actions run, because those clear the capture the event copies.
    if (m_scripting.scriptState() == SCRIPT_RUNNING && m_scripting.scriptDefinesOnReceive())
        queueReceiveEvent(j, side);
    runMatchActions(j, side, walkEnds);
    return true;
}

void CommEngine::queueReceiveEvent(int j, int side)
{
    // On overflow all waiting events are dropped together with this one, and the loss is reported.
    if (m_receiveEvents.queueFull()) {
        m_receiveEvents.reset();
        reportFailure(
            QStringLiteral("Receive sequence queue overflow. Cannot generate all TN_OnReceive() calls.") + kCrLf);
        return;
    }
    const ReceiveSequenceRecord& record = m_lists.receiveSequences()[static_cast<size_t>(j)];
    m_receiveEvents.seqData(true).copyFrom(record.receivedData[static_cast<size_t>(side)]);
    m_receiveEvents.setSeqIndex(true, static_cast<qint16>(j));
    m_receiveEvents.setSeqTag(true, static_cast<qint16>(side));
    // The script gets the time of the received record, not the time at which it picks up the
    // event.
    m_receiveEvents.setSeqDateTime(true, m_receive.recordDateTime);
    m_receiveEvents.setSeqMilliSeconds(true, static_cast<qint16>(m_receive.recordMilliseconds));
    // The entry counts as queued only from here, so its fields have to be filled in before.
    m_receiveEvents.addToQueue();
}

void CommEngine::runMatchActions(int j, int side, bool& walkEnds)
{
    ReceiveSequenceRecord& record = m_lists.receiveSequences()[static_cast<size_t>(j)];
    // The counter stays at its maximum instead of overflowing.
    if (record.matchCount < kMaxMatchCount)
        ++record.matchCount;
    const int answer = m_lists.answerIndexOf(record);
    // The answer is only queued here; the send path transmits it later. In the mode with CommType
    // 1 no answer is queued.
    if (answer != -1 && sendReceiveMode())
        queueSendSequence(answer);
    if (!record.comment.isEmpty()) {
        const QString text = record.commentHasPlaceholders ? expandReceiveComment(j, side) : record.comment;
        // The text goes two ways: into the ring the script empties with getReceiveComments, and
        // into the pending comment for the output. There a blank separates it from what is already
        // waiting.
        m_comments.add(text);
        if (!m_receive.pendingComment.isEmpty())
            m_receive.pendingComment += QLatin1Char(' ');
        m_receive.pendingComment += text;
    }
    // Applies without a comment text too, so a sequence can be used just to break lines.
    if (record.lineBreakAfterComment > 0)
        m_receive.pendingComment += kCrLf;
    if (record.timeStampAfterComment > 0)
        m_receive.headerAfterComment = true;
    // Only a request, as are the pending comment and the stop: the walk over the sequences is
    // still going on.
    if (record.snapshotTrigger > 0 && m_run.snapshotArmed && !m_run.snapshotTriggered)
        m_receive.snapshotTriggerPending = true;
    if (record.stopCommunication > 0) {
        m_receive.stopRequest = true;
        m_receive.pendingComment += kCrLf + QStringLiteral("Communication stopped by receive sequence \"") + record.name +
                          QStringLiteral("\".");
    }
    // Last of the steps that concern this sequence, because the comment's placeholders read the
    // capture.
    record.matcher.setCursors(side, 0);
    record.receivedData[static_cast<size_t>(side)].clear();
    if (m_tweaks.NoParallelMatching) {
        // Drops the partial matches of all sequences on this side, so none of them can complete
        // with codes this match has used.
        resetSideMatching(side);
        walkEnds = true;
    }
}

void CommEngine::triggerSnapshot()
{
    if (m_run.snapshotTriggered)
        return;
    // Set before the window is called, so that it already finds the new state in the run flags.
    m_run.snapshotTriggered = true;
    m_window.clearCommWindowTexts();
    m_window.setMainScreenDisplayStatus();
}

// ---- Comments ---------------------------------------------------------------------------------

void CommEngine::expandCommentPlaceholders(QString& text)
{
    text.replace(QLatin1String("%_L"), kCrLf);
    if (text.contains(QLatin1String("%_S"))) {
        // Several occurrences are removed together and give one beep.
        text.remove(QLatin1String("%_S"));
        desktopServices().beep();
    }
    // This text belongs to no received record, so no record time is passed; expandReceiveComment
    // passes the one of its record.
    if (text.contains(QLatin1String("%_T")))
        text.replace(QLatin1String("%_T"), m_renderer.getTimeStampText(QDateTime(), -1));
}

QString CommEngine::expandReceiveComment(int index, int side)
{
    const auto records = m_lists.receiveSequences();
    if (index < 0 || index >= static_cast<int>(records.size()) || (side != 0 && side != 1))
        return QString();
    const ReceiveSequenceRecord& record = records[static_cast<size_t>(index)];
    QString text = record.comment;
    text.replace(QLatin1String("%_L"), kCrLf);
    if (text.contains(QLatin1String("%_S"))) {
        text.remove(QLatin1String("%_S"));
        desktopServices().beep();
    }
    if (text.contains(QLatin1String("%_T")))
        text.replace(QLatin1String("%_T"), m_renderer.getTimeStampText(m_receive.recordDateTime, m_receive.recordMilliseconds));
    // Sides count from 0, the displayed channel number from 1. The fixed letters are replaced
    // before the search below, so in the comment they are not taken for representation letters.
    text.replace(QLatin1String("%_C"), QString::number(side + 1));
    text.replace(QLatin1String("%_X"), m_renderer.channelDisplayNames()[static_cast<size_t>(side)]);
    text.replace(QLatin1String("%_I"), QString::number(index));
    text.replace(QLatin1String("%_N"), record.name);

    // The captured data in a representation, whole or in part; what is inserted is
    // not looked at again.
    const ClSequence& capture = record.receivedData[static_cast<size_t>(side)];
    qsizetype pos = 0;
    while ((pos = text.indexOf(QLatin1String("%_"), pos)) >= 0) {
        int representation = 0;
        if (pos + 2 >= text.size() || !parseRepresentationLetter(representation, text.mid(pos + 2, 1))) {
            // An unknown letter leaves the text as it is, and the search continues behind the
            // "%_".
            pos += 2;
            continue;
        }
        qsizetype end = pos + 3;
        QString inserted;
        // A part is selected by parentheses directly behind the letter. If the closing one is
        // missing, the whole capture is inserted and the "(" stays as text.
        const qsizetype close = end < text.size() && text[end] == u'(' ? text.indexOf(u')', end) : -1;
        if (close > 0) {
            const qsizetype comma = text.indexOf(u',', end);
            // Parentheses without a comma inside leave the placeholder unexpanded.
            if (comma < 0 || comma > close) {
                pos += 2;
                continue;
            }
            ClSequence part;
            // For "%_x(2,5)", x being a valid letter, end is 3, comma 5 and close 7, so the
            // numbers passed are 2 and 5, and the replaced text ends at 8. A missing number counts
            // as 0.
            capture.getPartAlt(part, leadingNumber(text.mid(end + 1, comma - end - 1)),
                               leadingNumber(text.mid(comma + 1, close - comma - 1)));
            inserted = part.getClipboardText(representation);
            end = close + 1;
        } else {
            inserted = capture.getClipboardText(representation);
        }
        text.replace(pos, end - pos, inserted);
        pos += inserted.size();
    }
    return text;
}
