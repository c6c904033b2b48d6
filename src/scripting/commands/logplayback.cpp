/*
 * Parses a communication log byte by byte into timed records for playback. next() pulls blocks
 * from the device and passes bytes on until a record is queued; HTML bytes are first gathered into
 * the pieces between tags, and only headers, blank pieces and data pieces go on to the state
 * machine in feed(). That machine moves from Outside through Label and Dash to Data, and the
 * header that opens a label also sets the time its data will carry. Collected data stay in
 * m_record until the next header, the length limit or the end of the file queues them.
 */
#include "scripting/commands/logplayback.h"

#include "core/fileerror.h"
#include "core/pathutil.h"
#include "core/representation.h"

#include <QDate>
#include <QIODevice>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr qint64 kDayMs = 86400000;
constexpr qsizetype kWindowLimit = 64;
constexpr qsizetype kLabelLimit = 256;
// Bounds the memory that one HTML piece without tags can take; a piece beyond 1048576 bytes is
// skipped whole, not cut.
constexpr qsizetype kSegmentLimit = 1 << 20;
constexpr qint64 kReadBlock = 64 * 1024;

bool isLineBreak(unsigned char c) { return c == '\r' || c == '\n'; }

bool isTokenDigit(unsigned char c, int representation)
{
    switch (representation) {
    case REPR_HEX:
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    case REPR_DECIMAL:
        return c >= '0' && c <= '9';
    case REPR_BINARY:
        return c == '0' || c == '1';
    // With any other representation no character is a digit, so no token is ever collected.
    default:
        return false;
    }
}

// Expects digits already checked by isTokenDigit(). OR with 0x20 folds 'A'..'F' to lower case, so
// hex "4F" gives 4 * 16 + 15 = 79. Three decimal digits can reach 999; addToken() drops what does
// not fit a byte.
int tokenValue(const char* token, int length, int representation)
{
    const int base = representation == REPR_HEX ? 16 : representation == REPR_DECIMAL ? 10 : 2;
    int value = 0;
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(token[i]);
        const int d = c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
        value = value * base + d;
    }
    return value;
}

std::optional<QDate> readLogDate(const QString& word)
{
    if (word.isEmpty())
        return std::nullopt;
    QDate date = QLocale::system().toDate(word, QLocale::ShortFormat);
    if (date.isValid())
        return date;
    // The order decides ambiguous dates: when the system's short format does not fit, "03/04/2026"
    // is read as March 4, because the month-first forms come before "dd/MM/yyyy". That form is
    // reached only when the first number cannot be a month, as in "18/12/2026".
    static const char* const kFormats[] = {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "MM/dd/yyyy", "M/d/yyyy",
                                           "dd/MM/yyyy", "dd.MM.yy",   "M/d/yy",     "dd/MM/yy",   "d MMM yyyy"};
    for (const char* format : kFormats) {
        date = QDate::fromString(word, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

// A text of tokens of the representation, each followed by at most one blank.
bool isDataPiece(const QByteArray& text, int representation, int width)
{
    int run = 0;
    bool any = false;
    bool blank = false;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // A blank is valid only right after a full token, which also refuses a leading or a double
        // blank. With width 2, "41 42 " and "41 42" pass, "41 4" and "4142" do not.
        if (c == ' ') {
            if (run != width || blank)
                return false;
            run = 0;
            blank = true;
        } else if (isTokenDigit(c, representation)) {
            ++run;
            blank = false;
            any = true;
        } else {
            return false;
        }
    }
    return any && (run == 0 || run == width);
}

QByteArray decodeEntities(const QByteArray& text)
{
    if (!text.contains('&'))
        return text;
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            out += text[i];
            continue;
        }
        // The search for ';' is limited to names of up to 7 characters, so a lone '&' in running
        // text does not swallow what follows. An entity that is not recognised stays as written,
        // starting with its '&'.
        const qsizetype semi = text.indexOf(';', i);
        const QByteArray name = semi > i && semi - i <= 8 ? text.mid(i + 1, semi - i - 1) : QByteArray();
        char c = 0;
        if (name == "amp")
            c = '&';
        else if (name == "lt")
            c = '<';
        else if (name == "gt")
            c = '>';
        else if (name == "quot")
            c = '"';
        else if (name == "nbsp")
            c = ' ';
        else if (name.startsWith('#') && name.size() > 1) {
            bool ok = false;
            // "&#65;" and "&#x41;" both give 'A'. Zero is refused because c == 0 means "not
            // decoded", and values above 255 do not fit the one byte that replaces the entity.
            const int v = name.startsWith("#x") || name.startsWith("#X") ? name.mid(2).toInt(&ok, 16) : name.mid(1).toInt(&ok);
            if (ok && v > 0 && v < 256)
                c = char(v);
        }
        if (c) {
            out += c;
            i = semi;
        } else {
            out += '&';
        }
    }
    return out;
}

} // namespace

std::optional<PlaybackFormat> playbackFormatFromPath(const QString& path, QString& error)
{
    PlaybackFormat format;
    const QString extension = getFileExtension(path);
    if (extension == QLatin1String(".txt")) {
        format.kind = LogFileKind::Text;
    } else if (extension == QLatin1String(".htm")) {
        format.kind = LogFileKind::Html;
    } else {
        error = QLatin1Char('"') + path + QStringLiteral("\" is not a plain text (.txt) log file");
        return std::nullopt;
    }
    // The suffix is folded to lower case before it is compared, so "_ASC" and "_Dec" are
    // recognised too. The ASCII check must come before the choice below, whose fallback would read
    // such a log as HEX.
    const QString ending = removeFileExtension(path).right(4).toLower();
    if (ending == QLatin1String("_asc")) {
        error = QStringLiteral("Cannot use ASCII representation for playback. Use a log file in HEX, Decimal or "
                               "Binary representation instead.");
        return std::nullopt;
    }
    format.representation = ending == QLatin1String("_dec")   ? REPR_DECIMAL
                            : ending == QLatin1String("_bin") ? REPR_BINARY
                                                              : REPR_HEX;
    return format;
}

std::optional<LogTimeStamp> parseLogTimeStamp(const QString& text)
{
    static const QRegularExpression stamp(
        QStringLiteral("(?:^|\\s)(\\d{1,2}):(\\d{2}):(\\d{2})(?:\\.(\\d{2,3}))?\\s*$"));
    const QRegularExpressionMatch m = stamp.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    const int s = m.captured(3).toInt();
    if (h > 23 || min > 59 || s > 59)
        return std::nullopt;
    int ms = 0;
    const QString fraction = m.captured(4);
    // Two digits are hundredths and three are milliseconds: ".25" and ".250" both mean 250 ms. So
    // "12:30:05.25" gives 45005 * 1000 + 250 = 45005250.
    if (!fraction.isEmpty())
        ms = fraction.size() == 2 ? fraction.toInt() * 10 : fraction.toInt();
    LogTimeStamp result;
    result.msOfDay = ((h * 60 + min) * 60 + s) * 1000 + ms;
    // A date may hold blanks ("18 Dec 2026"): its last three words are tried first.
    const QStringList words = text.left(m.capturedStart(0)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Goes from the longest candidate to the shortest, always ending at the word before the time.
    // In "Log 18.12.2026" the two words together are no date, then "18.12.2026" alone is. Without
    // any date, day stays empty and the caller has to work it out.
    for (qsizetype count = std::min<qsizetype>(3, words.size()); count > 0; --count) {
        if (const auto date = readLogDate(words.mid(words.size() - count).join(QLatin1Char(' ')))) {
            result.day = date->toJulianDay();
            break;
        }
    }
    return result;
}

// m_width is computed from m_options, not from the moved-from parameter, so m_options must stay
// declared before m_width and m_direction. An empty direction is filled in by labelComplete().
LogPlaybackReader::LogPlaybackReader(QIODevice& file, Options options)
    : m_file(file), m_options(std::move(options)), m_width(getRepresentationCharWidth(m_options.format.representation)),
      m_direction(m_options.direction.trimmed().toUpper())
{
}

// Hands out the oldest queued record and reads on only when the queue is empty. One HTML piece can
// queue several records, which is why there is a queue at all. Records queued by finish() are
// still delivered after m_ended is set.
bool LogPlaybackReader::next(Record& record)
{
    while (m_out.empty() && !m_ended) {
        if (m_pos >= m_buffer.size()) {
            m_buffer.resize(kReadBlock);
            const qint64 n = m_file.read(m_buffer.data(), kReadBlock);
            if (n < 0)
                throw FileError(m_file.errorString());
            m_buffer.resize(n);
            m_pos = 0;
            if (n == 0) {
                finish();
                break;
            }
        }
        // Stops as soon as a record is queued; m_pos keeps the place in the block for the next
        // call.
        while (m_pos < m_buffer.size() && m_out.empty() && !m_stopped) {
            const auto c = static_cast<unsigned char>(m_buffer[m_pos++]);
            if (m_options.format.kind == LogFileKind::Html)
                processHtmlByte(c);
            else
                processByte(c);
            if ((++m_count & 1023) == 0 && onProgress && !onProgress())
                m_stopped = true;
        }
        // A stop also throws away a record that the same byte has just queued, so nothing more is
        // played after it.
        if (m_stopped) {
            m_ended = true;
            m_out.clear();
        }
    }
    if (m_out.empty())
        return false;
    record = std::move(m_out.front());
    m_out.pop_front();
    return true;
}

// The order matters: the last HTML piece must be fed first, as it may add tokens. A full token at
// the very end counts without its blank, a partial one is dropped, and only then is the record
// complete.
void LogPlaybackReader::finish()
{
    if (m_options.format.kind == LogFileKind::Html)
        flushSegment();
    if (m_mode == Mode::Data && m_tokenLength == m_width)
        addToken();
    emitRecord();
    m_mode = Mode::Outside;
    m_ended = true;
}

// ---- HTML: pieces between tags -------------------------------------------------------

void LogPlaybackReader::processHtmlByte(unsigned char c)
{
    if (m_inTag) {
        if (c == '>')
            m_inTag = false;
        return;
    }
    // Entities are decoded later, in flushSegment(), so a "&lt;" in the text cannot open a tag
    // here.
    if (c == '<') {
        flushSegment();
        m_inTag = true;
        return;
    }
    if (m_segment.size() < kSegmentLimit)
        m_segment += char(c);
    else
        m_segmentOverflow = true;
}

void LogPlaybackReader::flushSegment()
{
    if (m_segment.isEmpty())
        return;
    const QByteArray text = decodeEntities(m_segment);
    const bool overflow = m_segmentOverflow;
    m_segment.clear();
    m_segmentOverflow = false;
    // The date before the time may hold blanks ("18 Dec 2026"), as the short date of
    // some locales does.
    static const QRegularExpression header(QStringLiteral(
        "^\\s*(?:[^\\[\\]\\r\\n]* )?\\d{1,2}:\\d{2}:\\d{2}(?:\\.\\d{2,3})? *\\[[^\\[\\]\\r\\n]*\\] - $"));
    // The line break fed before a header lets feed() take a full token that still waits for its
    // blank and empties m_window, so the time stamp is read from this piece alone.
    if (!overflow && header.match(QString::fromLatin1(text)).hasMatch()) {
        // A header starts a line, also where the log keeps its line breaks inside tags.
        feed('\n');
        feedText(text);
        return;
    }
    // Blank pieces are fed as well: a blank between two tags may be the one that completes a
    // token, and a line break ends the data.
    if (!overflow && (text.trimmed().isEmpty() || isDataPiece(text, m_options.format.representation, m_width))) {
        feedText(text);
        return;
    }
    // A comment, a program message or any other text: nothing of it is read, and
    // the data of the header before it end here.
    endDataRun();
    m_window.clear();
}

void LogPlaybackReader::feedText(const QByteArray& text)
{
    for (const char c : text)
        feed(static_cast<unsigned char>(c));
}

void LogPlaybackReader::processByte(unsigned char c) { feed(c); }

// ---- text -------------------------------------------------------------------------

void LogPlaybackReader::endDataRun()
{
    if (m_mode != Mode::Outside)
        m_mode = Mode::Outside;
    m_tokenLength = 0;
}

// A branch that returns has consumed the byte. One that breaks out of the switch has left its
// state, and the byte is then judged again as ordinary text, so a '[' that ends a data run or a
// broken label can itself open a new label.
void LogPlaybackReader::feed(unsigned char c)
{
    switch (m_mode) {
    case Mode::Data:
        if (isTokenDigit(c, m_options.format.representation)) {
            if (m_tokenLength < m_width) {
                m_token[m_tokenLength++] = char(c);
                return;
            }
        } else if (c == ' ' && m_tokenLength == m_width) {
            addToken();
            return;
        } else if (isLineBreak(c) && m_tokenLength == m_width) {
            addToken();
        }
        // No token: the data of this header end.
        endDataRun();
        m_window.clear();
        break;
    case Mode::Label:
        if (c == ']') {
            m_mode = Mode::Dash;
            m_dash = 0;
            return;
        }
        if (isLineBreak(c) || c == '[') {
            m_mode = Mode::Outside;
            break;
        }
        // Keeps printable ASCII without blanks, so "[COM 1]" is collected as "COM1". An overlong
        // label keeps its last 256 characters.
        if (c >= 33 && c <= 126) {
            m_label += char(c);
            if (m_label.size() > kLabelLimit)
                m_label.remove(0, m_label.size() - kLabelLimit);
        }
        return;
    case Mode::Dash: {
        static const char kDash[] = " - ";
        if (c == static_cast<unsigned char>(kDash[m_dash])) {
            if (++m_dash == 3)
                labelComplete();
            return;
        }
        m_mode = Mode::Outside;
        break;
    }
    case Mode::Outside:
        break;
    }

    if (isLineBreak(c)) {
        m_window.clear();
        return;
    }
    // An empty window means the start of a line or the point where a run has just ended. Other
    // text before the bracket must end in a time stamp, or the '[' is kept as text.
    if (c == '[') {
        qsizetype end = m_window.size();
        while (end > 0 && m_window[end - 1] == ' ')
            --end;
        const QString before = QString::fromLatin1(m_window.constData(), end);
        LogTimeStamp stamp;
        bool hasStamp = false;
        if (!before.isEmpty()) {
            if (const std::optional<LogTimeStamp> read = parseLogTimeStamp(before)) {
                stamp = *read;
                hasStamp = true;
            }
        }
        if (before.isEmpty() || hasStamp) {
            // Must run before the timing below changes, because the pending record takes the
            // m_timed and m_offset of its own header.
            emitRecord();
            if (m_options.intervalMs == 0 && hasStamp) {
                qint64 day = m_day;
                if (stamp.day) {
                    day = *stamp.day;
                } else if (m_lastTimeOfDay >= 0 && stamp.msOfDay < m_lastTimeOfDay - kDayMs / 2) {
                    ++day; // past midnight in a log without dates
                }
                m_day = day;
                m_lastTimeOfDay = stamp.msOfDay;
                const qint64 time = day * kDayMs + stamp.msOfDay;
                // The first stamp of any direction is the zero point, since the label is not known
                // yet. If it is 10:00:00 and the first selected header has 10:00:02, that record
                // gets offset 2000. A later header without a stamp keeps the previous offset.
                if (!m_clockStarted) {
                    m_clockStarted = true;
                    m_firstTime = time;
                    if (onFirstTime)
                        onFirstTime();
                }
                m_timed = true;
                m_offset = time - m_firstTime;
            } else if (m_options.intervalMs > 0 && !m_clockStarted) {
                m_clockStarted = true;
                if (onFirstTime)
                    onFirstTime();
            }
            m_window.clear();
            m_label.clear();
            m_selected = false;
            m_mode = Mode::Label;
            return;
        }
    }
    m_window += char(c);
    // Only the end of the text can hold the stamp, so long lines are cut from the front.
    if (m_window.size() > kWindowLimit)
        m_window.remove(0, m_window.size() - kWindowLimit);
}

void LogPlaybackReader::labelComplete()
{
    const QString label = QString::fromLatin1(m_label);
    // With no direction given, the first label that is not empty becomes the selection for the
    // rest of the file.
    if (m_direction.isEmpty() && !label.isEmpty())
        m_direction = label;
    m_selected = !label.isEmpty() && label.compare(m_direction, Qt::CaseInsensitive) == 0;
    if (m_selected && m_options.intervalMs > 0) {
        m_timed = true;
        // An interval of 500 gives 0, 500, 1000 and so on. Selected headers are counted even when
        // no data follow; headers of other directions do not move the time.
        m_offset = m_firstSelected ? m_offset + m_options.intervalMs : 0;
        m_firstSelected = true;
    }
    m_mode = Mode::Data;
    m_tokenLength = 0;
}

void LogPlaybackReader::addToken()
{
    const int value = tokenValue(m_token, m_tokenLength, m_options.format.representation);
    m_tokenLength = 0;
    // Tokens of other directions are parsed too, so that feed() finds the end of their data, but
    // their values are dropped here.
    if (!m_selected || value > 255)
        return;
    m_record.appendCharacter(value);
    // Splits long data; the following piece gets the same offset, as only a header changes it.
    if (m_record.size() >= m_options.maxRecordLen)
        emitRecord();
}

void LogPlaybackReader::emitRecord()
{
    if (m_record.size() == 0)
        return;
    Record record;
    record.data = m_record;
    record.timed = m_timed;
    record.offsetMs = m_offset;
    m_out.push_back(std::move(record));
    m_record.clear();
}
