/*
 * Resets and copies the records of both lists and builds the attribute text of a Send row. Copy
 * constructors and assignments forward to the copy functions, so every shift in the lists follows
 * the choice of fields made there. A Send copy takes all fields that the reset sets, while a
 * Receive copy omits the runtime ones. A new field therefore belongs in the reset function and, if
 * it should travel with the record, in the copy function as well.
 */
#include "sequencerecords.h"

SendSequenceRecord::SendSequenceRecord(const SendSequenceRecord& other) { sendSeq_copyElement(*this, other); }

SendSequenceRecord& SendSequenceRecord::operator=(const SendSequenceRecord& other)
{
    sendSeq_copyElement(*this, other);
    return *this;
}

ReceiveSequenceRecord::ReceiveSequenceRecord(const ReceiveSequenceRecord& other)
{
    receiveSeq_copyElement(*this, other);
}

ReceiveSequenceRecord& ReceiveSequenceRecord::operator=(const ReceiveSequenceRecord& other)
{
    receiveSeq_copyElement(*this, other);
    return *this;
}

void sendSeq_resetElement(SendSequenceRecord& record)
{
    record.name.clear();
    record.sequence.clear();
    record.repeat = 0;
    record.repeatIntervalMs = kDefaultRepeatIntervalMs;
    record.checksumSpec.clear();
    record.documentation.clear();
    record.periodicActive = 0;
    record.periodicStartTime = 0;
}

void receiveSeq_resetElement(ReceiveSequenceRecord& record)
{
    record.name.clear();
    record.sequence.clear();
    record.answerName.clear();
    record.answerIndex = kNoAnswer;
    record.comment.clear();
    record.lineBreakAfterComment = 0;
    record.timeStampAfterComment = 0;
    record.active = 1;
    record.snapshotTrigger = 1;
    record.stopCommunication = 0;
    record.checksumSpec.clear();
    record.checksumValidation = 0;
    record.documentation.clear();
    record.matchCount = 0;
    for (ClSequence& captured : record.receivedData)
        captured.clear();
    record.lastCharTime = {kNoLastCharTime, kNoLastCharTime};
}

void sendSeq_copyElement(SendSequenceRecord& target, const SendSequenceRecord& source)
{
    // Assigning a record to itself must not reach copyFrom() with the same sequence as source and
    // target.
    if (&target == &source)
        return;
    target.name = source.name;
    target.sequence.copyFrom(source.sequence);
    target.repeat = source.repeat;
    target.repeatIntervalMs = source.repeatIntervalMs;
    target.checksumSpec = source.checksumSpec;
    target.documentation = source.documentation;
    target.periodicActive = source.periodicActive;
    target.periodicStartTime = source.periodicStartTime;
}

// matchCount, receivedData and lastCharTime are left as they are in the target. They belong to the
// position in the list, not to the sequence, which is what MoveEvent() and the paste of an own
// copy rely on.
void receiveSeq_copyElement(ReceiveSequenceRecord& target, const ReceiveSequenceRecord& source)
{
    if (&target == &source)
        return;
    target.name = source.name;
    target.sequence.copyFrom(source.sequence);
    target.answerName = source.answerName;
    target.answerIndex = source.answerIndex;
    target.comment = source.comment;
    target.lineBreakAfterComment = source.lineBreakAfterComment;
    target.timeStampAfterComment = source.timeStampAfterComment;
    target.active = source.active;
    target.snapshotTrigger = source.snapshotTrigger;
    target.stopCommunication = source.stopCommunication;
    target.checksumSpec = source.checksumSpec;
    target.checksumValidation = source.checksumValidation;
    target.documentation = source.documentation;
}

QString sendSeqRowAttribute(const SendSequenceRecord& record)
{
    QString attribute;
    // Both letters can appear: a repeating sequence that is running gives "RA", an idle one
    // without repeat an empty text.
    if (record.repeat > 0)
        attribute += QLatin1Char('R');
    if (record.periodicActive != 0)
        attribute += QLatin1Char('A');
    return attribute;
}
