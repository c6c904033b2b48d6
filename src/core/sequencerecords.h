#pragma once
// The entries of the Send and Receive Sequence lists.
//
// A record has stored fields, which belong to the sequence and move with it when
// records are copied, inserted, deleted, moved or swapped, and runtime fields, which
// belong to the list position: the prepared copies, the checksum object and the flags
// are rebuilt at every communication start, and the match counter and per-channel
// state of a Receive Sequence stay where they are when sequences move.
//
// Copying a record (copy construction or assignment) copies the stored fields only:
// the target keeps its own runtime fields, a copy-constructed record starts with fresh
// ones. Every record owns its sequence; no two records share one.
#include "checksumcalc.h"
#include "sequence.h"

#include <QString>
#include <QtGlobal>

#include <array>

// Last-character time of a channel that has not matched anything yet (hundredths of
// a second of the day).
constexpr qint32 kNoLastCharTime = -86400000;
constexpr qint32 kDefaultRepeatIntervalMs = 5000;
constexpr qint16 kNoAnswer = -1;

struct SendSequenceRecord {
    QString name;                                 // stored
    ClSequence sequence;                          // stored
    ClSequence preparedSequence;                  // runtime: what is queued for sending
    ClChecksumCalc checksumCalc;                  // runtime: the analysed checksumSpec
    qint16 repeat = 0;                            // stored: 1 = send periodically
    qint32 repeatIntervalMs = kDefaultRepeatIntervalMs; // stored
    QString checksumSpec;                         // stored: empty = none
    QString documentation;                        // stored: rich text
    qint16 periodicActive = 0;                    // stored: periodic sending runs
    qint32 periodicStartTime = 0;                 // stored: ms of the day of the last periodic send
    bool hasWildcards = false;                    // runtime
    bool hasFunctionCharacters = false;           // runtime

    SendSequenceRecord() = default;
    SendSequenceRecord(const SendSequenceRecord& other);
    SendSequenceRecord& operator=(const SendSequenceRecord& other);
    ~SendSequenceRecord() = default;
};

struct ReceiveSequenceRecord {
    QString name;                                 // stored
    ClSequence sequence;                          // stored: the pattern
    ClSequence matcher;                           // runtime: working copy, one cursor per side
    ClChecksumCalc checksumCalc;                  // runtime
    QString answerName;                           // stored: the answer's name as the list shows it
    qint16 answerIndex = kNoAnswer;               // stored: index of the answer Send Sequence
    QString comment;                              // stored: inserted on a match
    qint16 lineBreakAfterComment = 0;             // stored
    qint16 timeStampAfterComment = 0;             // stored
    qint16 active = 1;                            // stored: 1 = matched
    qint16 snapshotTrigger = 1;                   // stored
    qint16 stopCommunication = 0;                 // stored
    QString checksumSpec;                         // stored
    qint16 checksumValidation = 0;                // stored: 0 right, 1 wrong, 2 both
    QString documentation;                        // stored
    qint32 matchCount = 0;                        // position: matches so far
    std::array<ClSequence, 2> receivedData;       // position: partial match per channel
    std::array<qint32, 2> lastCharTime{kNoLastCharTime, kNoLastCharTime}; // position
    bool hasFunctionCharacters = false;           // runtime
    bool commentHasPlaceholders = false;          // runtime

    ReceiveSequenceRecord() = default;
    ReceiveSequenceRecord(const ReceiveSequenceRecord& other);
    ReceiveSequenceRecord& operator=(const ReceiveSequenceRecord& other);
    ~ReceiveSequenceRecord() = default;
};

// Sets the fields that have a reset value (the defaults above, the position fields of
// a Receive record included) and leaves the runtime fields alone.
void sendSeq_resetElement(SendSequenceRecord& record);
void receiveSeq_resetElement(ReceiveSequenceRecord& record);

// Copies the stored fields; the sequence goes into the target's own sequence object.
void sendSeq_copyElement(SendSequenceRecord& target, const SendSequenceRecord& source);
void receiveSeq_copyElement(ReceiveSequenceRecord& target, const ReceiveSequenceRecord& source);

// The attribute text of a Send Sequence row: "R" when it repeats, then "A" while its
// periodic sending runs ("", "R", "A" or "RA").
QString sendSeqRowAttribute(const SendSequenceRecord& record);
