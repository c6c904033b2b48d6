#pragma once
// The project file (.ptp): communication settings, display filter, channel
// aliases, signal level of the partner tap and both sequence lists. Versions 1
// to 9 are read and 6 to 9 written; Windows-1252 text with CR LF line ends
// (reading also takes LF or CR alone).
//
// This layer works on a detached copy of a project, never on the open one: a
// file is read completely before anything of it is taken over, so a file that
// fails to read changes nothing.
#include "settings/characterloss.h"
#include "settings/commsettingsstore.h"

#include "core/sequence.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A Send Sequence as the file holds it.
struct ProjectSendEntry {
    QString name;
    ClSequence sequence;
    int repeat = 0;
    int repeatIntervalMs = 5000;
    QString checksumSpec;
};

// A Receive Sequence as the file holds it. answerIndex is a position in the
// Send Sequences of the same content, -1 for none.
struct ProjectReceiveEntry {
    QString name;
    ClSequence sequence;
    int answerIndex = -1;
    int active = 1;
    QString comment;
    int lineBreakAfterComment = 0;
    int snapshotTrigger = 1;
    int stopCommunication = 0;
    int timeStampAfterComment = 0;
    QString checksumSpec;
    int checksumValidation = 0;
};

struct ProjectFileContent {
    CommSettings comm;
    int contentFilter = 0;
    QList<ProjectSendEntry> sendSequences;
    QList<ProjectReceiveEntry> receiveSequences;
};

constexpr int kOldestProjectFileVersion = 1;
constexpr int kOldestWritableProjectFileVersion = 6;
constexpr int kCurrentProjectFileVersion = 9;

// ----- writing ------------------------------------------------------------------

// 9 when any sequence has a checksum specification, else 8.
int automaticProjectFileVersion(const ProjectFileContent& content);

// The file text of a sequence for versions 6 to 9: HEX with separators, after
// removing on a copy what the version cannot hold (version 6 keeps only "?" and
// "#"; version 7 keeps "?", "#" and "%" in Receive Sequences).
QString sequenceTextForVersion(const ClSequence& sequence, int version, bool isReceive);

// An interval in milliseconds as seconds: shortest decimal text, "." as the
// point, no zero before it (5000 "5", 250 ".25", 1500 "1.5", 10 ".01").
QString formatRepeatInterval(int milliseconds);

// The whole file of a writable version (6..9). Names, comments, checksum
// specifications, channel texts and aliases are written on one line each.
QByteArray projectFileBytes(const ProjectFileContent& content, int version);

// The texts of the file of that version that hold characters Windows-1252 lacks.
CharacterLoss projectCharacterLoss(const ProjectFileContent& content, int version);

// ----- reading ------------------------------------------------------------------

// An interval line in seconds read leniently, clamped to 0.01 .. 9999 s, in
// milliseconds ("0" and a line without a number give 10).
int parseRepeatInterval(const QString& line);

// Fills sequence from a byte list of versions 1 to 5 ("65|-63|66"): each piece
// a number rounded to 16 bits, an empty piece 0, the sequence ending at the
// first -1. False, sequence unchanged, when a piece is out of the 16-bit range
// or no sequence code.
bool parseByteListSequence(const QString& text, ClSequence& sequence);

struct ProjectReadRequest {
    // Only the sequences are taken; every settings block is skipped.
    bool addToExisting = false;
    // How many sequences each list can still take.
    int sendCapacity = 0;
    int receiveCapacity = 0;
    // The longest sequence kept.
    int maximumSequenceLen = 1024;
};

enum class ProjectReadStatus {
    Ok,
    Unreadable,     // no such file, a malformed line or record
    UnknownVersion, // a version outside 1 to 9
    SendListFull,
    ReceiveListFull,
};

struct ProjectReadResult {
    ProjectReadStatus status = ProjectReadStatus::Ok;
    // Special characters a list cannot hold were removed from a sequence.
    bool specialsRemoved = false;
    // A sequence was cut at the maximum length.
    bool shortened = false;
};

// Reads a whole file. content comes in with the settings of the open project
// (kept where the file holds none) and without sequences; it is valid only
// when the status is Ok. Answers refer to positions in content.sendSequences;
// an answer naming no Send Sequence of the file reads as -1.
ProjectReadResult readProjectFileContent(const QString& filePath, const ProjectReadRequest& request,
                                         ProjectFileContent& content);
