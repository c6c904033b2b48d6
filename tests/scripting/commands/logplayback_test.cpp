// Reading back the traffic of text and HTML logs for TN.PlaybackLogFile.
#include "scripting/commands/logplayback.h"

#include "core/fileerror.h"
#include "core/representation.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// One record in a form that can be compared and printed. The offset counts from the first time
// stamp of the log, even if that header belongs to the other direction.
struct Played {
    std::vector<int> codes;
    bool timed;
    qint64 offsetMs;
    bool operator==(const Played& o) const { return codes == o.codes && timed == o.timed && offsetMs == o.offsetMs; }
};

// GoogleTest finds this function by its argument type and uses it in failure messages. It must
// therefore stay in the namespace of Played.
void PrintTo(const Played& p, std::ostream* os)
{
    *os << "{";
    // std::hex stays set on the stream, so the offset below has to switch back to decimal.
    for (int c : p.codes)
        *os << std::hex << c << " ";
    *os << std::dec << (p.timed ? "@" : "untimed ") << p.offsetMs << "}";
}

struct Playback {
    std::vector<Played> records;
    int firstTimeCalls = 0;
    QString direction;
};

// Reads a whole log from memory and collects what the reader delivers. An empty direction lets the
// reader take the first label it finds, and an interval of 0 keeps the recorded times.
Playback play(const QByteArray& log, LogFileKind kind, const QString& direction = QString(), int intervalMs = 0,
              int representation = REPR_HEX, int maxLen = 1024)
{
    // QBuffer works on the array it is given and needs one that is not const. This copy must
    // outlive the reader.
    QByteArray data = log;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    LogPlaybackReader reader(buffer, {{kind, representation}, direction, intervalMs, maxLen});
    Playback result;
    // Set before the first call of next(), otherwise the first time stamp could pass without being
    // counted.
    reader.onFirstTime = [&] { ++result.firstTimeCalls; };
    LogPlaybackReader::Record r;
    // The same record object is filled again on each turn, so its codes are copied out before the
    // next call.
    while (reader.next(r))
        result.records.push_back({std::vector<int>(r.data.codes().begin(), r.data.codes().end()), r.timed, r.offsetMs});
    // Asked for after the reading, because with an empty direction the label is known only once a
    // header has been found.
    result.direction = reader.direction();
    return result;
}

// A HEX text log as the program writes it: a header on each new line, one program
// message, comments after data (padded with blanks), a "[" inside a comment, and a
// header that follows a comment on the same line.
const QByteArray kTextLog =
    "Travinel Log File (HEX) - Started 16.12.2026 20:42:09.000 \r\n"
    "\r\n16.12.2026 20:42:09.500 [TX] - 01 02 03 "
    "\r\n16.12.2026 20:42:09.750 [RX] - 06  ACK received [ok] "
    "\r\n16.12.2026 20:42:10.000 [TX] - 04 05  comment 0A [TX] - 07 "
    " \r\n\r\n16.12.2026 20:42:10.100  TRAVINEL reports: Send sequence queue overflow. [x] 09 \r\n"
    " 16.12.2026 20:42:11.250 [TX] - 0B 0C \r\n"
    "\r\n\r\nTravinel Log File (HEX) - Stopped 16.12.2026 20:42:12.000 \r\n\r\n";

TEST(LogPlaybackText, SendsOnlyTheDataOfTrafficLines)
{
    // The first header at 09.500 is time zero, so 10.000 gives 500 and 11.250 gives 1750. The "0A
    // [TX] - 07" inside the comment and the "[x] 09" of the program message must not turn into
    // data.
    const Playback tx = play(kTextLog, LogFileKind::Text);
    EXPECT_EQ(tx.direction, QStringLiteral("TX"));
    EXPECT_EQ(tx.firstTimeCalls, 1);
    EXPECT_EQ(tx.records, (std::vector<Played>{{{1, 2, 3}, true, 0}, {{4, 5}, true, 500}, {{0x0B, 0x0C}, true, 1750}}));

    // The direction is compared without case and without the blanks around it. The offset is 250
    // although the TX record at 09.500, from which it counts, is not played itself.
    const Playback rx = play(kTextLog, LogFileKind::Text, QStringLiteral(" rx "));
    EXPECT_EQ(rx.records, (std::vector<Played>{{{6}, true, 250}}));
}

TEST(LogPlaybackText, Table)
{
    // Without dates, a time that goes back counts as past midnight: 23:59:59.900 to 00:00:00.100
    // is 200 ms. With dates the days count too, so one more day gives 86400200. A line without a
    // time of its own uses the time before it, which is why the second record of that case has
    // offset 0. A label counts at a line start or after a time stamp, but not after other text.
    const struct {
        const char* name;
        QByteArray log;
        const char* direction;
        // A value above 0 replaces the recorded gaps: with 2500 the records played come at 0, 2500
        // and 5000, whatever the log says. Lines of the other direction take no step.
        int intervalMs;
        // It sets the form of a token: two hex digits, three decimal digits or eight binary
        // digits. The first word that does not fit ends the data of the line, so "0203" in HEX and
        // "256" in decimal stop the reading there.
        int representation;
        // An empty list means that nothing is played, as for a log without labels.
        std::vector<Played> records;
    } cases[] = {
        {"two lines, the first label",
         "16.12.2026 20:42:09.500 [TX] - 01 02 03 \r\n16.12.2026 20:42:09.750 [RX] - 06 ", "", 0, REPR_HEX,
         {{{1, 2, 3}, true, 0}}},
        {"two lines, RX", "16.12.2026 20:42:09.500 [TX] - 01 02 03 \r\n16.12.2026 20:42:09.750 [RX] - 06 ",
         "RX", 0, REPR_HEX, {{{6}, true, 250}}},
        {"recorded gaps", "10:00:00.000 [TX] - 01 \r\n10:00:01.500 [TX] - 02 \r\n10:00:03.250 [TX] - 03 \r\n", "", 0,
         REPR_HEX, {{{1}, true, 0}, {{2}, true, 1500}, {{3}, true, 3250}}},
        {"hundredths", "10:00:00.00 [TX] - 01 \r\n10:00:00.50 [TX] - 02 ", "", 0, REPR_HEX,
         {{{1}, true, 0}, {{2}, true, 500}}},
        {"seconds only", "10:00:00 [TX] - 01 \r\n10:00:02 [TX] - 02 ", "", 0, REPR_HEX,
         {{{1}, true, 0}, {{2}, true, 2000}}},
        {"midnight with dates", "31.12.2026 23:59:59.900 [TX] - 01 \r\n01.01.2027 00:00:00.100 [TX] - 02 ", "", 0,
         REPR_HEX, {{{1}, true, 0}, {{2}, true, 200}}},
        {"midnight with dates that hold blanks", "31 Dec 2026 23:59:59.900 [TX] - 01 \r\n1 Jan 2027 00:00:00.100 [TX] - 02 "
                                                 "\r\n2 Jan 2027 00:00:00.100 [TX] - 03 ",
         "", 0, REPR_HEX, {{{1}, true, 0}, {{2}, true, 200}, {{3}, true, 86400200}}},
        {"midnight without dates", "23:59:59.900 [TX] - 01 \r\n00:00:00.100 [TX] - 02 ", "", 0, REPR_HEX,
         {{{1}, true, 0}, {{2}, true, 200}}},
        {"fixed interval", "10:00:00.000 [RX] - 09 \r\n10:00:00.100 [TX] - 01 \r\n10:00:09.000 [TX] - 02 \r\n"
                           "10:00:09.100 [TX] - 03 ",
         "TX", 2500, REPR_HEX, {{{1}, true, 0}, {{2}, true, 2500}, {{3}, true, 5000}}},
        {"direction without case, first label as written", "1:00:00 [com1] - 01 \r\n1:00:01 [COM1] - 02 \r\n"
                                                           "1:00:02 [COM2] - 03 ",
         "", 0, REPR_HEX, {{{1}, true, 0}, {{2}, true, 1000}}},
        {"aligned labels", "10:00:00.000   [TX] - 01 \r\n10:00:00.010 [LONG] - 02 ", "tx", 0, REPR_HEX,
         {{{1}, true, 0}}},
        {"a label at a line start has no time of its own",
         "10:00:00.000 [TX] - 01 \r\n[TX] - 02 \r\n10:00:01.000 [TX] - 03 ", "", 0, REPR_HEX,
         {{{1}, true, 0}, {{2}, true, 0}, {{3}, true, 1000}}},
        {"no label: nothing", "01 02 03 \r\n10:00:00 01 02", "", 0, REPR_HEX, {}},
        {"a bracket after other text is no label", "10:00:00.000 [TX] - 01  see [TX] - 02 \r\nx[TX] - 03 ", "", 0,
         REPR_HEX, {{{1}, true, 0}}},
        {"a label without ' - ' reads no data", "10:00:00.000 [TX] 01 02 \r\n10:00:01.000 [TX] - 03", "", 0,
         REPR_HEX, {{{3}, true, 1000}}},
        {"a word that is no token ends the data", "10:00:00.000 [TX] - 01 0203 04 \r\n", "", 0, REPR_HEX,
         {{{1}, true, 0}}},
        {"the last token without a blank", "10:00:00.000 [TX] - 01 02", "", 0, REPR_HEX, {{{1, 2}, true, 0}}},
        {"decimal", "10:00:00.000 [TX] - 001 255 256 ", "", 0, REPR_DECIMAL, {{{1, 255}, true, 0}}},
        {"binary", "10:00:00.000 [TX] - 00000001 11111111 ", "", 0, REPR_BINARY, {{{1, 255}, true, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty direction string reaches the reader as an empty QString, which selects the
        // first label.
        const Playback p = play(c.log, LogFileKind::Text, QString::fromLatin1(c.direction), c.intervalMs,
                                c.representation);
        EXPECT_EQ(p.records, c.records);
    }
}

TEST(LogPlaybackText, LongRecordsComeInPiecesWithOneTime)
{
    // With a limit of 2 the five bytes of the second line come as 2, 2 and 1. All three pieces
    // carry the offset 1000, so they can be sent without a pause. The first line fills its piece
    // exactly and no empty piece follows it.
    const Playback p = play("10:00:00.000 [TX] - 01 02 \r\n10:00:01.000 [TX] - 03 04 05 06 07 ", LogFileKind::Text,
                            QString(), 0, REPR_HEX, 2);
    EXPECT_EQ(p.records, (std::vector<Played>{{{1, 2}, true, 0},
                                              {{3, 4}, true, 1000},
                                              {{5, 6}, true, 1000},
                                              {{7}, true, 1000}}));
}

// An HTML log with the default templates: every piece in its own data element, line
// breaks as "<br>", comments in pieces of their own.
// lineBreak: how the log writes a line break ("<br>" and CR LF, or CR LF inside the
// tag, as the program writes it so that browsers show one break).
QByteArray htmlLog(const QByteArray& lineBreak = "<br>\r\n")
{
    // Wraps a text in a coloured element and writes its line breaks in the form under test. It
    // works on a copy because replace() changes the array in place.
    auto element = [&lineBreak](const char* colour, const QByteArray& text) {
        QByteArray t = text;
        t.replace("\r\n", lineBreak);
        return QByteArray("<span style=\"color:#") + colour + "\">" + t + "</span>";
    };
    // The heading holds a time, a label and the byte 55 on purpose. It lies outside the data
    // elements, so 55 must not appear in the expected records.
    QByteArray log =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"http://www.w3.org/TR/html4/loose.dtd\">\r\n"
        "<html>\r\n<head>\r\n<title>Travinel Log File</title>\r\n"
        "<meta name=\"description\" content=\"Travinel Log File\">\r\n</head>\r\n"
        "<body bgcolor=#FFFFFF text=#000000>\r\n"
        "<h3>Travinel Log File (HEX) - Started 16.12.2026 20:42:09.000 [TX] - 55 </h3>\r\n"
        "<p><span style=\"white-space:pre-wrap;font-family:'Courier New', Courier, monospace; font-size:small\">\r\n";
    log += element("008000", "\r\n16.12.2026 20:42:09.500 [TX] - ");
    log += element("0000FF", "01 02 ");
    // This data continues the element before it, so 01 02 and 03 have to join into one record. The
    // tags inside the element must not break the token.
    log += element("0000FF", "<b>03 </b>");
    log += element("008000", "\r\n16.12.2026 20:42:09.750 [RX] - ");
    log += element("FF0000", "06 ");
    // A comment piece that looks like a header, with a time, a label and a byte. It must neither
    // start a TX record nor shift the times, and its escaped brackets must not be taken for a tag.
    log += element("008000", " note 12:00:00 [TX] - 0A &lt;b&gt; ");
    // This byte follows a comment on the same line. The expected RX record holds 06 alone, so the
    // comment has ended the data.
    log += element("FF0000", "07 ");
    log += element("008000", "\r\n16.12.2026 20:42:10.000 [TX] - ");
    log += element("0000FF", "04 05 ");
    log += element("008000", " \r\n\r\n16.12.2026 20:42:10.100  TRAVINEL reports: [x] 09 \r\n");
    log += element("008000", "\r\n16.12.2026 20:42:10.200 [TX] - ");
    log += element("0000FF", "08 ");
    log += "</span></p>\r\n<h3>Travinel Log File (HEX) - Stopped 16.12.2026 20:42:12.000 </h3>\r\n</body>\r\n</html>\r\n";
    return log;
}

TEST(LogPlaybackHtml, CommentPiecesAndTagsAreNeverRead)
{
    // The tag may be split by a line end, so both forms have to give the same records.
    for (const QByteArray& lineBreak : {QByteArray("<br>\r\n"), QByteArray("<br\r\n>")}) {
        SCOPED_TRACE(lineBreak.constData());
        const Playback tx = play(htmlLog(lineBreak), LogFileKind::Html);
        EXPECT_EQ(tx.direction, QStringLiteral("TX"));
        EXPECT_EQ(tx.records, (std::vector<Played>{{{1, 2, 3}, true, 0}, {{4, 5}, true, 500}, {{8}, true, 700}}));
        const Playback rx = play(htmlLog(lineBreak), LogFileKind::Html, QStringLiteral("RX"));
        EXPECT_EQ(rx.records, (std::vector<Played>{{{6}, true, 250}}));
    }
}

TEST(LogPlaybackHtml, HeadersWithDatesThatHoldBlanks)
{
    QByteArray log = htmlLog("<br\r\n>");
    // Changes the dates in the headings too. The times stay the same, so the offsets must match
    // those of the test with numeric dates.
    log.replace("16.12.2026", "16 Dec 2026");
    const Playback tx = play(log, LogFileKind::Html);
    EXPECT_EQ(tx.records, (std::vector<Played>{{{1, 2, 3}, true, 0}, {{4, 5}, true, 500}, {{8}, true, 700}}));
}

TEST(LogPlaybackHtml, FixedIntervalCountsFromTheFirstHeader)
{
    // The recorded offsets 0, 500 and 700 become 0, 100 and 200. The RX header between the TX ones
    // does not use up an interval.
    const Playback p = play(htmlLog(), LogFileKind::Html, QStringLiteral("TX"), 100);
    EXPECT_EQ(p.firstTimeCalls, 1);
    EXPECT_EQ(p.records,
              (std::vector<Played>{{{1, 2, 3}, true, 0}, {{4, 5}, true, 100}, {{8}, true, 200}}));
}

TEST(LogPlayback, AStopEndsTheReading)
{
    QByteArray log;
    // Each line has 25 characters, so the log holds about 25000 and cannot be read in one or two
    // steps.
    for (int i = 0; i < 1000; ++i)
        log += "10:00:00.000 [TX] - 01 \r\n";
    QBuffer buffer(&log);
    buffer.open(QIODevice::ReadOnly);
    LogPlaybackReader reader(buffer, {{LogFileKind::Text, REPR_HEX}, QString(), 0, 1024});
    int progress = 0;
    // The first call answers true and the second false, which asks the reader to stop.
    reader.onProgress = [&] { return ++progress < 2; };
    LogPlaybackReader::Record r;
    int records = 0;
    while (reader.next(r))
        ++records;
    // An exact count, since the callback must not be asked again once it has refused.
    EXPECT_EQ(progress, 2);
    EXPECT_LT(records, 90); // 2048 characters: about 80 records
}

// Opens normally, because open() of the base class just sets the mode, but fails on each read. The
// error thus appears while reading and not when opening.
class FailingDevice : public QIODevice {
protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64) override { return -1; }
};

TEST(LogPlayback, AReadFailureIsAnError)
{
    FailingDevice device;
    device.open(QIODevice::ReadOnly);
    LogPlaybackReader reader(device, {{LogFileKind::Text, REPR_HEX}, QString(), 0, 1024});
    LogPlaybackReader::Record r;
    // The failure must be thrown. A plain false would look like the normal end of the log and hide
    // that part of it was not played.
    EXPECT_THROW(reader.next(r), FileError);
}

TEST(LogPlayback, FormatFromTheName)
{
    // The end of the base name selects the representation without regard to case, and a name
    // without such an ending counts as HEX. The extension is compared with case, so ".TXT" is
    // refused while "_BIN" is accepted.
    const struct {
        const char* path;
        bool ok;
        // Kind and representation are just fillers in the rows that fail; there the error text is
        // compared instead.
        LogFileKind kind;
        int representation;
        const char* error;
    } cases[] = {
        {"/d/trace_hex.txt", true, LogFileKind::Text, REPR_HEX, ""},
        {"/d/trace.txt", true, LogFileKind::Text, REPR_HEX, ""},
        {"/d/trace_dec.htm", true, LogFileKind::Html, REPR_DECIMAL, ""},
        {"/d/trace_BIN.txt", true, LogFileKind::Text, REPR_BINARY, ""},
        {"/d/trace_asc.txt", false, LogFileKind::Text, 0,
         "Cannot use ASCII representation for playback. Use a log file in HEX, Decimal or Binary representation "
         "instead."},
        {"/d/trace_hex.TXT", false, LogFileKind::Text, 0, "\"/d/trace_hex.TXT\" is not a plain text (.txt) log file"},
        {"/d/trace_hex.rtf", false, LogFileKind::Text, 0, "\"/d/trace_hex.rtf\" is not a plain text (.txt) log file"},
        {"/d/trace", false, LogFileKind::Text, 0, "\"/d/trace\" is not a plain text (.txt) log file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        QString error;
        const auto format = playbackFormatFromPath(QString::fromLatin1(c.path), error);
        // Must be an ASSERT, since the lines below dereference the result.
        ASSERT_EQ(format.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(format->kind, c.kind);
            EXPECT_EQ(format->representation, c.representation);
        } else {
            EXPECT_EQ(error.toStdString(), c.error);
        }
    }
}

TEST(LogPlayback, TimeStampsAtTheEndOfAText)
{
    // 20:42:09.123 is 72000 + 2520 + 9 seconds and 123 ms, so 74529123. Two decimals are
    // hundredths: ".12" gives 120 ms. One decimal, missing seconds, an hour of 25 or a letter
    // directly before the time give no stamp. Other text before it is allowed if a blank separates
    // them.
    const struct {
        const char* text;
        bool ok;
        int msOfDay;
        // Tells whether a date was recognised. Its value is not compared here; the midnight cases
        // above depend on it.
        bool dated;
    } cases[] = {
        {"20:42:09.123", true, 74529123, false},  {"16.12.2026 20:42:09.123 ", true, 74529123, true},
        {"x 20:42:09.12", true, 74529120, false}, {"2026-12-16 00:00:01", true, 1000, true},
        {"12/16/2026 00:00:01", true, 1000, true}, {"a20:42:09", false, 0, false},
        {"20:42", false, 0, false},               {"25:00:00", false, 0, false},
        {"20:42:09.1", false, 0, false},          {"18 Dec 2026 20:42:09.123", true, 74529123, true},
        {"note 18 Dec 2026 00:00:01", true, 1000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto stamp = parseLogTimeStamp(QString::fromLatin1(c.text));
        ASSERT_EQ(stamp.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(stamp->msOfDay, c.msOfDay);
            EXPECT_EQ(stamp->day.has_value(), c.dated);
        }
    }
}

} // namespace
