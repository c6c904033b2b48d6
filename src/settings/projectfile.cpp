/*
 * Converts a project between its text file and a detached ProjectFileContent, in both directions.
 * Writing turns the content into lines in the layout of the chosen version and then into bytes.
 * Reading checks the version first, then looks line by line for keywords and takes the lines that
 * belong to a known one, their number depending on the version. Writer and reader therefore have
 * to agree on the order and count of lines in a block. A record that cannot be read ends the read
 * with a status, and the content is then not usable.
 */
#include "projectfile.h"

#include "model/serialvocabulary.h"

#include "settings/optionconvert.h"
#include "settings/projectpaths.h"

#include "core/ansi.h"
#include "core/fileerror.h"
#include "core/inputfile.h"
#include "core/representation.h"

#include <QHash>

#include <cmath>
#include <limits>
#include <vector>

namespace {

const QString kVersion = QStringLiteral("VERSION");
const QString kCommSettings = QStringLiteral("COMMSETTINGS");
const QString kCommDisplay = QStringLiteral("COMMDISPLAY");
const QString kCommChannels = QStringLiteral("COMMCHANNELS");
const QString kQuorrel = QStringLiteral("QUORREL");
const QString kChannelAlias = QStringLiteral("CHANNELALIAS");
const QString kSend = QStringLiteral("SEND");
const QString kReceive = QStringLiteral("RECEIVE");
const QString kComment = QStringLiteral("COMMENT");
const QString kChecksum = QStringLiteral("CHECKSUM");

// ----- writing ------------------------------------------------------------------

class LineWriter {
public:
    // Appends the text unchanged, with CR LF. A text of the user's goes through text() instead,
    // because a line break inside it would shift the lines that the reader counts off after a
    // keyword.
    void line(const QString& text)
    {
        m_text += text;
        m_text += QStringLiteral("\r\n");
    }
    void number(int value) { line(QString::number(value)); }
    // A text of the user's (name, comment, channel text) that must stay one line.
    void text(const QString& value) { line(toSingleLine(value)); }
    // The conversion to Windows-1252 happens once, on the finished text. Characters that the code
    // page lacks are lost here, which is why projectCharacterLoss can be asked beforehand.
    QByteArray bytes() const { return ansi::fromUnicode(m_text); }

private:
    QString m_text;
};

// True when either channel text starts with QRL, in capitals. projectFileBytes needs it to choose
// the speed line.
bool beginsWithQrl(const CommSettings& s)
{
    return s.CommChannelA.startsWith(u"QRL") || s.CommChannelB.startsWith(u"QRL");
}

// ----- reading ------------------------------------------------------------------

// A record or settings block that cannot be read; the whole file is refused.
struct BadProjectFile {};

class ProjectFileReader {
public:
    ProjectFileReader(const ProjectReadRequest& request, ProjectFileContent& content)
        : m_request(request), m_content(content)
    {
    }

    ProjectReadResult read(const QString& filePath);

private:
    QString nextLine() { return m_in.ReadInfo(); }
    // Reads one line as a number of the given width. A line that does not convert strictly throws
    // BadProjectFile, which read() turns into Unreadable, so no record is kept with a made-up
    // value.
    int nextNumber(NumberWidth width)
    {
        int value = 0;
        if (!strictConvert(nextLine(), value, width))
            throw BadProjectFile{};
        return value;
    }

    bool readSettingsBlock(const QString& keyword);
    void readSendSequenceRecord();
    void readReceiveSequenceRecord();
    void keepSequence(ClSequence& sequence, const QString& allowedSpecials);
    void remapAnswers();

    // Both references must outlive the reader. The result, the version and the index map start
    // fresh with the object and are not reset by read(), so one reader serves one file.
    const ProjectReadRequest& m_request;
    ProjectFileContent& m_content;
    ProjectReadResult m_result;
    ClInputFile m_in;
    int m_version = 0;
    // File index of each SEND record -> its position in the content.
    QHash<int, int> m_sequenceIndexMap;
};

// Works through the file in one pass. The caller's settings in the content stay unless a block
// replaces them, while its sequences go at once, even when the file then turns out unreadable.
// Lines that are no known keyword, such as the blank lines between blocks, are passed over.
ProjectReadResult ProjectFileReader::read(const QString& filePath)
{
    m_content.sendSequences.clear();
    m_content.receiveSequences.clear();
    try {
        m_in.OpenFile(filePath);
        if (nextLine().trimmed() != kVersion)
            throw BadProjectFile{};
        m_version = nextNumber(NumberWidth::Int16);
        if (m_version < kOldestProjectFileVersion || m_version > kCurrentProjectFileVersion) {
            m_result.status = ProjectReadStatus::UnknownVersion;
            return m_result;
        }
        if (!m_request.addToExisting) {
            // Files written for versions 6 and 7 have no alias or signal level block, so these
            // values are emptied first. Otherwise those of the open project would pass into the
            // project being read.
            m_content.comm.ChannelAliasA.clear();
            m_content.comm.ChannelAliasB.clear();
            m_content.comm.QuorrelSignalingLevel = 0;
        }
        while (!m_in.EndOfFile()) {
            const QString line = nextLine();
            // When adding, the settings blocks are not parsed: the keyword and the lines after it
            // are passed over one at a time like other unknown lines.
            if (!m_request.addToExisting && readSettingsBlock(line))
                continue;
            if (line == kSend) {
                // Tested before the record is read, so a capacity of 3 takes three records and the
                // fourth SEND line ends the read.
                if (m_content.sendSequences.size() >= m_request.sendCapacity) {
                    m_result.status = ProjectReadStatus::SendListFull;
                    return m_result;
                }
                readSendSequenceRecord();
            } else if (line == kReceive) {
                if (m_content.receiveSequences.size() >= m_request.receiveCapacity) {
                    m_result.status = ProjectReadStatus::ReceiveListFull;
                    return m_result;
                }
                readReceiveSequenceRecord();
            }
        }
        // Done after the last record, because a RECEIVE record may name a SEND record that comes
        // later in the file.
        remapAnswers();
    } catch (const BadProjectFile&) {
        m_result.status = ProjectReadStatus::Unreadable;
    } catch (const FileError&) {
        m_result.status = ProjectReadStatus::Unreadable;
    }
    return m_result;
}

// Returns true when the line was a settings keyword, so the caller does not test it further. Each
// nextLine or nextNumber moves on by one line, so the calls must match the order in the file; one
// too few or too many would shift the values behind it.
bool ProjectFileReader::readSettingsBlock(const QString& keyword)
{
    CommSettings& comm = m_content.comm;
    if (keyword == kCommSettings) {
        // For versions up to 3 the values of the block are not taken: the settings that came in
        // stay, and the main loop passes over the remaining lines.
        if (m_version <= 3) {
            m_content.contentFilter = 0;
            return true;
        }
        comm.CommType = nextNumber(NumberWidth::Int32);
        if (m_version >= 8) {
            comm.CommChannelA = nextLine();
            comm.CommChannelB = nextLine();
        } else {
            // Versions 4 to 7 store a port number for each channel, which comPortName turns into
            // the channel text.
            comm.CommChannelA = comPortName(nextNumber(NumberWidth::Int32));
            comm.CommChannelB = comPortName(nextNumber(NumberWidth::Int32));
        }
        comm.CommSpeed = parseBaudRate(nextLine());
        comm.CommParity = nextNumber(NumberWidth::Int32);
        comm.CommParErrChar = nextNumber(NumberWidth::UInt8);
        comm.CommDataBits = nextNumber(NumberWidth::Int32);
        comm.CommStopBits = nextNumber(NumberWidth::Int32);
        if (m_version >= 6)
            comm.CommFlowControl = flowControlFromText(nextLine());
        // Version 7 brings its filter in a COMMDISPLAY block, and this reset stands for files that
        // have none. From version 8 the filter that came in stays until COMMDISPLAY replaces it.
        if (m_version <= 7)
            m_content.contentFilter = 0;
        return true;
    }
    if (keyword == kCommDisplay) {
        m_content.contentFilter = nextNumber(NumberWidth::Int32);
        return true;
    }
    if (keyword == kCommChannels) {
        // In version 7 these texts replace the channel names made from port numbers, provided the
        // block follows COMMSETTINGS. In other versions the lines after the keyword are left to
        // the main loop, which passes over them.
        if (m_version == 7) {
            comm.CommChannelA = nextLine();
            comm.CommChannelB = nextLine();
        }
        return true;
    }
    if (keyword == kQuorrel) {
        comm.QuorrelSignalingLevel = nextNumber(NumberWidth::Int32);
        return true;
    }
    if (keyword == kChannelAlias) {
        comm.ChannelAliasA = nextLine();
        comm.ChannelAliasB = nextLine();
        return true;
    }
    return false;
}

// Last step for a sequence of either list. What the list cannot hold goes first, so it no longer
// counts when the length is tested. The cut runs from the maximum to the last position: with a
// maximum of 1024 and a size of 1030, positions 1024 to 1029 go.
void ProjectFileReader::keepSequence(ClSequence& sequence, const QString& allowedSpecials)
{
    if (sequence.filterSpecialCharacters(allowedSpecials))
        m_result.specialsRemoved = true;
    if (sequence.size() > m_request.maximumSequenceLen) {
        sequence.deletePart(m_request.maximumSequenceLen, sequence.size() - 1);
        m_result.shortened = true;
    }
}

// The text after a keyword and one more character, when the line begins with
// the keyword and holds more than that; else empty.
QString textAfterKeyword(const QString& line, const QString& keyword)
{
    // "COMMENT pump on" gives "pump on". The character after the keyword is skipped whatever it
    // is, and "COMMENT " with nothing behind it, as written for an empty comment, gives an empty
    // text.
    if (line.size() > keyword.size() + 1 && line.startsWith(keyword))
        return line.mid(keyword.size() + 1);
    return {};
}

// Takes all lines of the record first and parses the sequence text afterwards, by the rules of the
// version. Repeat and interval exist from version 6 and the checksum line from version 9; below 6
// the entry keeps its defaults, repeat 0 and 5000 ms.
void ProjectFileReader::readSendSequenceRecord()
{
    ProjectSendEntry entry;
    const int fileIndex = nextNumber(NumberWidth::Int16);
    entry.name = nextLine();
    const QString text = nextLine();
    QString intervalLine;
    if (m_version >= 6) {
        entry.repeat = nextNumber(NumberWidth::Int16);
        intervalLine = nextLine();
    }
    if (m_version >= 9)
        entry.checksumSpec = textAfterKeyword(nextLine(), kChecksum);
    // A negative index is refused, because a negative answer in a RECEIVE record means none, so no
    // answer could name such a record.
    if (fileIndex < 0)
        throw BadProjectFile{};

    if (m_version <= 5) {
        if (!parseByteListSequence(text, entry.sequence))
            throw BadProjectFile{};
    } else {
        if (entry.sequence.parseText(REPR_HEX, text, m_request.maximumSequenceLen))
            m_result.shortened = true;
        entry.repeatIntervalMs = parseRepeatInterval(intervalLine);
    }
    keepSequence(entry.sequence, getSendSpecialChars());

    // The size before the append is the position the entry is about to get. Should two records
    // carry the same index, insert replaces the earlier position and answers go to the later
    // record.
    m_sequenceIndexMap.insert(fileIndex, int(m_content.sendSequences.size()));
    m_content.sendSequences.append(std::move(entry));
}

// Versions 2 to 5 each added one line to the record, so a version 3 record ends with the comment
// and the fields behind it keep their defaults, such as snapshotTrigger 1. From version 6 the
// lines up to the time stamp are fixed, and version 9 adds two more.
void ProjectFileReader::readReceiveSequenceRecord()
{
    ProjectReceiveEntry entry;
    nextNumber(NumberWidth::Int16); // the file index; the record's place is its order
    entry.name = nextLine();
    const QString text = nextLine();
    if (m_version <= 5) {
        // Versions up to 5 count answers from 1, with 0 for none: a stored 1 names the SEND record
        // with index 0, and a stored 0 becomes -1. Later versions store the index itself.
        entry.answerIndex = nextNumber(NumberWidth::Int16) - 1;
        if (m_version >= 2)
            entry.active = nextNumber(NumberWidth::Int16);
        if (m_version >= 3)
            entry.comment = textAfterKeyword(nextLine(), kComment);
        if (m_version >= 4)
            entry.lineBreakAfterComment = nextNumber(NumberWidth::Int16);
        if (m_version >= 5)
            entry.snapshotTrigger = nextNumber(NumberWidth::Int16);
        if (!parseByteListSequence(text, entry.sequence))
            throw BadProjectFile{};
    } else {
        entry.answerIndex = nextNumber(NumberWidth::Int16);
        entry.active = nextNumber(NumberWidth::Int16);
        entry.comment = textAfterKeyword(nextLine(), kComment);
        entry.lineBreakAfterComment = nextNumber(NumberWidth::Int16);
        entry.snapshotTrigger = nextNumber(NumberWidth::Int16);
        entry.stopCommunication = nextNumber(NumberWidth::Int16);
        entry.timeStampAfterComment = nextNumber(NumberWidth::Int16);
        if (m_version >= 9) {
            entry.checksumSpec = textAfterKeyword(nextLine(), kChecksum);
            entry.checksumValidation = nextNumber(NumberWidth::Int16);
        }
        if (entry.sequence.parseText(REPR_HEX, text, m_request.maximumSequenceLen))
            m_result.shortened = true;
    }
    keepSequence(entry.sequence, getReceiveSpecialChars());
    m_content.receiveSequences.append(std::move(entry));
}

// Answers name SEND records by their file index; they become positions in the
// content. One that names no SEND record of the file is no answer.
void ProjectFileReader::remapAnswers()
{
    // With SEND records of index 0 and 5 the map holds positions 0 and 1, so answer 5 becomes 1
    // and answer 3 becomes -1. When the indexes run from 0 without gaps, the values stay the same.
    for (ProjectReceiveEntry& entry : m_content.receiveSequences) {
        if (entry.answerIndex < 0) {
            entry.answerIndex = -1;
            continue;
        }
        entry.answerIndex = m_sequenceIndexMap.value(entry.answerIndex, -1);
    }
}

} // namespace

// The checksum lines are written from version 9 on, so a lower version would drop a specification.
// One in either list is enough.
int automaticProjectFileVersion(const ProjectFileContent& content)
{
    for (const ProjectSendEntry& e : content.sendSequences)
        if (!e.checksumSpec.isEmpty())
            return 9;
    for (const ProjectReceiveEntry& e : content.receiveSequences)
        if (!e.checksumSpec.isEmpty())
            return 9;
    return 8;
}

// Filters a copy, so saving in an old version does not strip the caller's sequence. Send Sequences
// of version 7 and the sequences of versions 8 and 9 go out unfiltered.
QString sequenceTextForVersion(const ClSequence& sequence, int version, bool isReceive)
{
    ClSequence copy(sequence);
    if (version == 6)
        copy.filterSpecialCharacters(QStringLiteral("?#"));
    else if (version == 7 && isReceive)
        copy.filterSpecialCharacters(QStringLiteral("?#%"));
    return copy.getSeqRepresentation(REPR_HEX, true);
}

// Splits the magnitude into whole seconds and a three-digit fraction. 1500 gives 1 and 500,
// trimmed to 5, so "1.5". 10 gives no whole part and 010, trimmed to 01, so ".01"; without the
// padding zeros it would become ".1", which is 100 ms.
QString formatRepeatInterval(int milliseconds)
{
    // Widened to 64 bits before the sign is dropped, since the lowest int has no positive
    // counterpart in 32 bits.
    const qint64 ms = milliseconds;
    const qint64 magnitude = ms < 0 ? -ms : ms;
    QString text = magnitude >= 1000 ? QString::number(magnitude / 1000) : QString();
    QString fraction = QStringLiteral("%1").arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    if (text.isEmpty())
        return QStringLiteral("0");
    return ms < 0 ? u'-' + text : text;
}

// The version must lie in 6 to 9, which is not tested here but in saveProjectFile. Blocks end with
// a blank line, which the reader's main loop passes over.
QByteArray projectFileBytes(const ProjectFileContent& content, int version)
{
    const CommSettings& comm = content.comm;
    LineWriter w;
    w.line(kVersion);
    w.number(version);
    w.line({});
    w.line(kCommSettings);
    w.number(comm.CommType);
    if (version >= 8) {
        w.text(comm.CommChannelA);
        w.text(comm.CommChannelB);
    } else {
        w.number(comPortNumber(comm.CommChannelA));
        w.number(comPortNumber(comm.CommChannelB));
    }
    // A speed of 0 goes out as 1 when a channel text begins with QRL. Other speeds, and 0 without
    // such a channel, are written as they are.
    w.number(comm.CommSpeed == 0 && beginsWithQrl(comm) ? 1 : comm.CommSpeed);
    w.number(comm.CommParity);
    w.number(comm.CommParErrChar);
    w.number(comm.CommDataBits);
    w.number(comm.CommStopBits);
    w.line(flowControlToText(comm.CommFlowControl));
    w.line({});
    // Must stay behind COMMSETTINGS: reading that block in version 7 sets the filter to 0 and
    // would wipe a value read before it.
    if (version >= 7) {
        w.line(kCommDisplay);
        w.number(content.contentFilter);
        w.line({});
    }
    if (version >= 8) {
        w.line(kQuorrel);
        w.number(comm.QuorrelSignalingLevel);
        w.line({});
        w.line(kChannelAlias);
        w.text(comm.ChannelAliasA);
        w.text(comm.ChannelAliasB);
        w.line({});
    }
    for (qsizetype i = 0; i < content.sendSequences.size(); ++i) {
        const ProjectSendEntry& e = content.sendSequences[i];
        w.line(kSend);
        // The position serves as the file index, so the positions held in answerIndex can be
        // written below without conversion.
        w.number(int(i));
        w.text(e.name);
        w.line(sequenceTextForVersion(e.sequence, version, false));
        w.number(e.repeat);
        w.line(formatRepeatInterval(e.repeatIntervalMs));
        if (version >= 9)
            w.text(kChecksum + u' ' + e.checksumSpec);
        w.line({});
    }
    for (qsizetype i = 0; i < content.receiveSequences.size(); ++i) {
        const ProjectReceiveEntry& e = content.receiveSequences[i];
        w.line(kReceive);
        w.number(int(i));
        w.text(e.name);
        w.line(sequenceTextForVersion(e.sequence, version, true));
        w.number(e.answerIndex);
        w.number(e.active);
        w.text(kComment + u' ' + e.comment);
        w.number(e.lineBreakAfterComment);
        w.number(e.snapshotTrigger);
        w.number(e.stopCommunication);
        w.number(e.timeStampAfterComment);
        // Both lines are written even for an empty specification. The reader takes two lines here
        // in version 9; without the first it would read the validation number as the specification
        // and the blank line as the number.
        if (version >= 9) {
            w.text(kChecksum + u' ' + e.checksumSpec);
            w.number(e.checksumValidation);
        }
        w.line({});
    }
    return w.bytes();
}

// Tests the names, comments and other user texts that projectFileBytes writes for the same
// version. Below version 8 the channels go out as numbers and the aliases not at all, so they are
// not reported. A text added to the file needs a check here too.
CharacterLoss projectCharacterLoss(const ProjectFileContent& content, int version)
{
    CharacterLoss loss;
    const CommSettings& comm = content.comm;
    if (version >= 8) {
        loss.check(comm.CommChannelA, QStringLiteral("the settings of channel 1"));
        loss.check(comm.CommChannelB, QStringLiteral("the settings of channel 2"));
        loss.check(comm.ChannelAliasA, QStringLiteral("the alias of channel 1"));
        loss.check(comm.ChannelAliasB, QStringLiteral("the alias of channel 2"));
    }
    for (qsizetype i = 0; i < content.sendSequences.size(); ++i) {
        const ProjectSendEntry& e = content.sendSequences[i];
        const QString sequence = QStringLiteral("Send Sequence Index ") + QString::number(i);
        loss.check(e.name, QStringLiteral("the name of ") + sequence);
        if (version >= 9)
            loss.check(e.checksumSpec, QStringLiteral("the checksum of ") + sequence);
    }
    for (qsizetype i = 0; i < content.receiveSequences.size(); ++i) {
        const ProjectReceiveEntry& e = content.receiveSequences[i];
        const QString sequence = QStringLiteral("Receive Sequence Index ") + QString::number(i);
        loss.check(e.name, QStringLiteral("the name of ") + sequence);
        loss.check(e.comment, QStringLiteral("the comment of ") + sequence);
        if (version >= 9)
            loss.check(e.checksumSpec, QStringLiteral("the checksum of ") + sequence);
    }
    return loss;
}

// Clamps before scaling, so the result lies between 10 and 9999000 ms and fits an int. "1.5" gives
// 1500, and "20000" is lowered to 9999 s.
int parseRepeatInterval(const QString& line)
{
    // Seconds as a single-precision value, as the format always held them.
    float seconds = float(lenientNumber(line));
    const float lowest = 0.01f;
    // The negated comparison also catches a value that is not a number and raises it to the
    // lowest.
    if (!(seconds >= lowest))
        seconds = lowest;
    if (seconds > 9999.0f)
        seconds = 9999.0f;
    const float ms = seconds * 1000.0f;
    return int(roundHalfEven(double(ms)));
}

// Collects the codes in its own vector and hands them over at the end, which is how a false return
// leaves the sequence unchanged. "65|-1|999" gives the single code 65: the loop stops at the end
// code and does not look at later pieces.
bool parseByteListSequence(const QString& text, ClSequence& sequence)
{
    if (text.trimmed().isEmpty()) {
        sequence.clear();
        return true;
    }
    const QStringList pieces = text.split(u'|');
    std::vector<qint16> codes;
    codes.reserve(size_t(pieces.size()) + 1);
    for (const QString& piece : pieces) {
        const double value = roundHalfEven(lenientNumber(piece));
        // The range is tested on the rounded double, because converting a value that does not fit
        // 16 bits is undefined. 65.4 becomes 65, and 40000 is refused.
        if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
            return false;
        const qint16 code = qint16(value);
        if (code == SEQ_END)
            break;
        if (!((code >= 0 && code <= 255) || isSpecialCode(code)))
            return false;
        codes.push_back(code);
    }
    // The loop leaves the end code out, so it is added here whether the list had one or not.
    codes.push_back(SEQ_END);
    sequence.setSequence(std::span<const qint16>(codes.data(), codes.size()));
    return true;
}

ProjectReadResult readProjectFileContent(const QString& filePath, const ProjectReadRequest& request,
                                         ProjectFileContent& content)
{
    ProjectFileReader reader(request, content);
    return reader.read(filePath);
}
