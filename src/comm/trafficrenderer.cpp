/*
 * Turns transferred codes into text for four views (ASCII, hex, decimal, binary) and puts time and
 * direction headers and system messages between them. Rendered text waits in one buffer per view
 * and goes out when the side changes, the threshold is passed, a mark is requested or a header or
 * message needs its place after the data. The line-break detector carries its state across calls,
 * so a CR and LF arriving separately still count as one break. Call printDataHeader before
 * rendering the data it describes, since it flushes what is waiting first.
 */
#include "comm/trafficrenderer.h"

#include "comm/channelaccess.h"
#include "comm/viewbuffers.h"
#include "core/ansi.h"
#include "core/internalerror.h"
#include "core/representation.h"

#include <QLocale>

#include <algorithm>
#include <cstring>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
constexpr std::int32_t kDayMs = 86400000;
constexpr int kMaxNameLength = 40;

// Times are milliseconds of the day, so a difference below -1000 is taken as a pass over midnight:
// now 500 and then 86399900 give -86399400 + 86400000 = 600. A step back of up to one second stays
// a small negative value and does not count as a day.
std::int32_t msSince(std::int32_t now, std::int32_t then)
{
    std::int32_t d = now - then;
    if (d < -1000)
        d += kDayMs;
    return d;
}

const char kHexDigits[] = "0123456789ABCDEF";
} // namespace

// ---- ClLineBreakDetector ------------------------------------------------------------

void ClLineBreakDetector::processNextCharacter(int character)
{
    // The flags describe only the character just given, so the caller must read them before
    // passing the next one. At most one of them is set per call.
    m_before = false;
    m_after = false;
    const bool cr = character == 13;
    const bool lf = character == 10;
    switch (m_state) {
    case State::Idle:
        // A first CR or LF sets no flag yet, because the next character decides whether it is half
        // of a pair.
        m_state = cr ? State::AfterCr : lf ? State::AfterLf : State::Idle;
        break;
    case State::AfterCr:
        if (lf) {
            m_after = true;
            m_state = State::Idle;
        } else {
            // No partner came, so the single CR is a complete break that belongs before this
            // character. A second CR ends the first one's line and then waits for a partner
            // itself.
            m_before = true;
            m_state = cr ? State::AfterCr : State::Idle;
        }
        break;
    case State::AfterLf:
        if (cr) {
            m_after = true;
            m_state = State::Idle;
        } else {
            // Mirrors the CR case: LF CR is one break after the pair, while LF LF gives a break
            // before the second LF, which stays pending.
            m_before = true;
            m_state = lf ? State::AfterLf : State::Idle;
        }
        break;
    }
}

void ClLineBreakDetector::reset()
{
    m_state = State::Idle;
    m_before = false;
    m_after = false;
}

// ---- TrafficRenderer ----------------------------------------------------------------

TrafficRenderer::TrafficRenderer(const UserOptions& options, ChannelAccess& clock, ViewBuffers& views)
    : m_options(options), m_clock(clock), m_views(views)
{
    resetRenderBuffers();
}

void TrafficRenderer::resetRenderBuffers()
{
    m_renderCount = 0;
    m_lastRenderSide = 0;
    m_renderMarkPending = false;
    m_ascii.resize(0);
    m_hex.resize(0);
    m_decimal.resize(0);
    m_binary.resize(0);
    // One record's worth of every representation, so rendering does not allocate.
    m_ascii.reserve(66296);
    m_hex.reserve(24861);
    m_decimal.reserve(33148);
    m_binary.reserve(74583);
    m_lineBreak.reset();
}

void TrafficRenderer::resetHeaderState()
{
    // -1 equals neither side, so the next data get a header if any stamp option is on.
    lastHeaderSide = -1;
    lastClockStampTime = kLongAgo;
    lastDataTime = kLongAgo;
}

// ---- Rendering ---------------------------------------------------------------------
// The buffers are written through raw pointers: each representation's buffer is grown
// once per call to the most the call can write and cut back to what was written.

namespace {

struct RenderTables {
    char16_t ascii[256];       // the character a byte shows as (0 as 127)
    char16_t hex[256][2];
    char16_t decimal[256][3];
    char16_t binary[256][8];
    QString controlNames[32];  // "<CR>" ...
    RenderTables()
    {
        for (int c = 0; c < 256; ++c) {
            // A zero byte is shown as character 127 because a NUL inside the text could end it
            // early in a view.
            ascii[c] = c == 0 ? char16_t(127) : ansi::toChar(static_cast<unsigned char>(c)).unicode();
            hex[c][0] = char16_t(kHexDigits[c >> 4]);
            hex[c][1] = char16_t(kHexDigits[c & 15]);
            decimal[c][0] = char16_t('0' + c / 100);
            decimal[c][1] = char16_t('0' + c / 10 % 10);
            decimal[c][2] = char16_t('0' + c % 10);
            for (int bit = 0; bit < 8; ++bit)
                binary[c][bit] = char16_t((c >> (7 - bit)) & 1 ? '1' : '0');
        }
        for (int c = 0; c < 32; ++c)
            controlNames[c] = getControlCharName(c, true);
    }
};

const RenderTables& tables()
{
    // Built on first use and shared by all later calls.
    static const RenderTables instance;
    return instance;
}

// Most characters one code can add to the ASCII text: a line break, a bracketed
// control-character name of three letters, the character.
constexpr int kMaxAsciiPerCode = 8;

// data() detaches a shared string and yields writable storage. A resize may move that storage, so
// fetch the pointer again after each one.
char16_t* chars(QString& s) { return reinterpret_cast<char16_t*>(s.data()); }

} // namespace

void TrafficRenderer::printAndLogIntCommData(int side, bool markRequest, std::span<const qint16> codes, int first,
                                             int last)
{
    try {
        renderCodes(side, markRequest, codes, first, last);
    } catch (const std::exception&) {
        // Any standard exception from rendering or from the views' output leaves here as one
        // internal error.
        raiseInternalError(INTERR_PROCESSING, QStringLiteral("Internal comm. processing error"),
                           QStringLiteral("MdCommunication.printAndLogIntCommData"));
    }
}

void TrafficRenderer::renderCodes(int side, bool markRequest, std::span<const qint16> codes, int first, int last)
{
    first = std::max(first, 0);
    // The last element of the span is never rendered, whatever the caller passes: with 5 codes the
    // highest index used is 3.
    last = std::min(last, static_cast<int>(codes.size()) - 2);
    const int n = std::max(0, last - first + 1);
    // This has to run before m_lastRenderSide changes, because the flush takes the style of the
    // waiting text from it.
    if (m_renderCount > 0 && (side != m_lastRenderSide || m_renderCount + n > kFlushThreshold))
        flushRenderBuffers(true);
    m_lastRenderSide = side;
    if (n > 0) {
        const RenderTables& t = tables();
        const qint16* const in = codes.data() + first;
        const qint16* const end = in + n;
        // Hex, decimal and binary use a fixed width per code, so the number of waiting codes gives
        // the write offset: with 10 codes waiting, new hex text starts at character 30.
        const int base = m_renderCount;
        int count = -1;
        if (m_viewFlags[0])
            renderAscii(side, markRequest, in, end);
        if (m_viewFlags[1]) {
            m_hex.resize(3 * (base + n));
            char16_t* const start = chars(m_hex) + 3 * base;
            char16_t* out = start;
            for (const qint16* p = in; p != end; ++p) {
                const int c = *p;
                // Codes outside 0..255 are not bytes and produce no text, so the buffer is cut
                // back below to the number really written.
                if (c < 0 || c > 255)
                    continue;
                out[0] = t.hex[c][0];
                out[1] = t.hex[c][1];
                out[2] = u' ';
                out += 3;
            }
            count = static_cast<int>(out - start) / 3;
            m_hex.resize(3 * (base + count));
        }
        if (m_viewFlags[2]) {
            m_decimal.resize(4 * (base + n));
            char16_t* const start = chars(m_decimal) + 4 * base;
            char16_t* out = start;
            for (const qint16* p = in; p != end; ++p) {
                const int c = *p;
                if (c < 0 || c > 255)
                    continue;
                std::memcpy(out, t.decimal[c], 3 * sizeof(char16_t));
                out[3] = u' ';
                out += 4;
            }
            count = static_cast<int>(out - start) / 4;
            m_decimal.resize(4 * (base + count));
        }
        if (m_viewFlags[3]) {
            m_binary.resize(9 * (base + n));
            char16_t* const start = chars(m_binary) + 9 * base;
            char16_t* out = start;
            for (const qint16* p = in; p != end; ++p) {
                const int c = *p;
                if (c < 0 || c > 255)
                    continue;
                std::memcpy(out, t.binary[c], 8 * sizeof(char16_t));
                out[8] = u' ';
                out += 9;
            }
            count = static_cast<int>(out - start) / 9;
            m_binary.resize(9 * (base + count));
        }
        // None of the fixed-width views is on, so the valid codes are counted separately; the
        // flush threshold still depends on the number.
        if (count < 0)
            count = static_cast<int>(std::count_if(in, end, [](qint16 c) { return c >= 0 && c <= 255; }));
        m_renderCount = base + count;
    }
    // A marked call goes out at once so that the mark stays with its data. The line is not
    // finished, so a trailing CR can still pair with an LF in the next call.
    if (markRequest) {
        m_renderMarkPending = true;
        flushRenderBuffers(false);
    }
}

void TrafficRenderer::renderAscii(int side, bool markRequest, const qint16* in, const qint16* end)
{
    const RenderTables& t = tables();
    const TextSetupOptions& text = m_options.textSetup;
    const bool names = text.ControlCharNameInASCII;
    const bool namesInline = text.plainTextDisplay == 1;
    const bool suppress = text.ControlCharSuppress;
    // Text left from earlier calls stays in front, and new text is appended after it.
    const qsizetype used = m_ascii.size();
    m_ascii.resize(used + kMaxAsciiPerCode * (end - in));
    char16_t* out = chars(m_ascii) + used;
    m_asciiPieces.clear();
    int piecesEnd = 0; // the text up to here is in m_asciiPieces
    for (const qint16* p = in; p != end; ++p) {
        const int c = *p;
        if (c < 0 || c > 255)
            continue;
        // A printable character while no line break is pending: the character alone.
        if (c >= 32 && !m_lineBreak.lineBreakPending()) {
            *out++ = t.ascii[c];
            continue;
        }
        // With names on, A CR LF B becomes "A<CR><LF>", a line break, then B. With names off it is
        // A, a line break and B.
        m_lineBreak.processNextCharacter(c);
        if (m_lineBreak.newLineBeforeCharacter()) {
            *out++ = u'\r';
            *out++ = u'\n';
        }
        if (names && c < 32) {
            const QString& name = t.controlNames[c];
            if (namesInline) {
                std::memcpy(out, name.constData(), static_cast<size_t>(name.size()) * sizeof(char16_t));
                out += name.size();
            } else {
                // In colour the name has the comment style: the data before it and the
                // name go out as pieces of their own.
                const int at = static_cast<int>(out - chars(m_ascii));
                // Offsets count from the start of the whole buffer, so the first piece also covers
                // text still waiting from an earlier call.
                if (at > piecesEnd)
                    m_asciiPieces.push_back({at - piecesEnd, side + 1, markRequest});
                std::memcpy(out, name.constData(), static_cast<size_t>(name.size()) * sizeof(char16_t));
                out += name.size();
                m_asciiPieces.push_back({static_cast<int>(name.size()), STYLE_COMMENT, false});
                piecesEnd = at + static_cast<int>(name.size());
            }
        }
        // CR and LF never appear as characters of their own, since the detector's line break
        // stands for them. Other control characters follow their name unless suppressed.
        if (c >= 32 || (!suppress && c != 13 && c != 10))
            *out++ = t.ascii[c];
        if (m_lineBreak.newLineAfterCharacter()) {
            *out++ = u'\r';
            *out++ = u'\n';
        }
    }
    m_ascii.resize(out - chars(m_ascii));
    if (!m_asciiPieces.empty()) {
        // The data after the last name wait for more.
        m_views.outputPiecesToView(0, m_ascii, m_asciiPieces);
        // Only text up to the last name was covered by pieces. With AB, <SOH> and C and
        // suppression on, the pieces are 2 and 5 long, 7 characters are removed and C stays.
        m_ascii.remove(0, piecesEnd);
    }
}

void TrafficRenderer::flushRenderBuffers(bool finishLine)
{
    const int style = m_lastRenderSide + 1;
    if (m_viewFlags[0]) {
        // Text of another kind follows, so a pending CR or LF is settled as a line break now. The
        // reset keeps it from causing a second break later.
        if (finishLine && m_lineBreak.lineBreakPending()) {
            m_lineBreak.reset();
            m_ascii += kCrLf;
        }
        // Checked apart from m_renderCount, because the ASCII buffer can hold a bare line break
        // when no codes are waiting.
        if (!m_ascii.isEmpty()) {
            m_views.outputToView(0, m_renderMarkPending, style, m_ascii);
            m_ascii.resize(0);
        }
    }
    if (m_renderCount > 0) {
        if (m_viewFlags[1])
            m_views.outputToView(1, m_renderMarkPending, style, m_hex);
        if (m_viewFlags[2])
            m_views.outputToView(2, m_renderMarkPending, style, m_decimal);
        if (m_viewFlags[3])
            m_views.outputToView(3, m_renderMarkPending, style, m_binary);
    }
    // resize keeps the storage, so the next rendering does not allocate.
    m_hex.resize(0);
    m_decimal.resize(0);
    m_binary.resize(0);
    m_renderCount = 0;
    // A mark applies to one flush only.
    m_renderMarkPending = false;
}

// Goes to the ASCII buffer alone and is not counted as a code; it is shown with the next flush.
void TrafficRenderer::appendRenderLineBreak() { m_ascii += kCrLf; }

void TrafficRenderer::printDataHeader(int side, bool force, const QDateTime& dateTime, int millisecond)
{
    const StampOptions& stamp = m_options.stamp;
    if (!stamp.Date && !stamp.Time && !stamp.NewLine)
        return;
    std::int32_t t;
    if (millisecond >= 0 && dateTime.isValid()) {
        const QTime time = dateTime.time();
        // Milliseconds since midnight: 01:02:03 with 4 ms gives 3723004.
        t = time.hour() * 3600000 + time.minute() * 60000 + time.second() * 1000 + millisecond;
    } else {
        t = m_clock.getTimeOfDayMs();
    }
    // A header is due on a change of side or when forced; otherwise the interval since the last
    // header or the pause since the last data can call for one.
    bool due = side != lastHeaderSide || force;
    if (!due && stamp.AdditionalStampIntervals)
        due = msSince(t, lastClockStampTime) >= stamp.AdditionalStampIntervalsMs;
    if (!due && stamp.AdditionalStampPause)
        due = msSince(t, lastDataTime) >= stamp.AdditionalStampPauseMs;
    // Updated even when no header is due, so the pause is measured from the preceding data and not
    // from the last header.
    lastDataTime = t;
    if (!due)
        return;
    lastHeaderSide = side;
    lastClockStampTime = t;
    QString header = stamp.NewLine ? kCrLf : QStringLiteral(" ");
    header += getTimeStampText(dateTime, millisecond);
    if ((stamp.Date || stamp.Time) && (side == 0 || side == 1))
        header += m_directionLabels[static_cast<size_t>(side)];
    // Waiting data must reach the views before the header, or they would appear beneath a header
    // that is not theirs.
    flushRenderBuffers(true);
    for (int v = 0; v < ViewBuffers::kViewCount; ++v)
        m_views.outputToView(v, false, STYLE_COMMENT, header);
}

QString TrafficRenderer::getTimeStampText(const QDateTime& dateTime, int millisecond)
{
    QDateTime when = dateTime;
    int ms = millisecond;
    // A missing date or a millisecond value of -1 is filled from the clock, each on its own, so a
    // given date can be combined with the clock's milliseconds.
    if (ms == -1 || !dateTime.isValid()) {
        m_clock.updateHiresTime(false);
        if (!dateTime.isValid())
            when = m_clock.currentDateTime();
        if (ms == -1)
            ms = m_clock.currentMilliseconds();
    }
    const StampOptions& stamp = m_options.stamp;
    const QDate date = when.date();
    const QTime time = when.time();
    StampCache& cache = m_stampCache;
    // Date and time text changes at most once a second, so it is reused until the second or one of
    // the two stamp options changes. Milliseconds are added afterwards and never cached.
    if (!cache.valid || date != cache.date || time.hour() != cache.time.hour() ||
        time.minute() != cache.time.minute() || time.second() != cache.time.second() ||
        stamp.Date != cache.withDate || stamp.Time != cache.withTime) {
        cache.text = QString();
        if (stamp.Date)
            cache.text = QLocale::system().toString(date, QLocale::ShortFormat) + QLatin1Char(' ');
        if (stamp.Time)
            cache.text += time.toString(QStringLiteral("hh:mm:ss"));
        cache.valid = true;
        cache.date = date;
        cache.time = time;
        cache.withDate = stamp.Date;
        cache.withTime = stamp.Time;
    }
    if (!stamp.Time)
        return cache.text;
    QString text;
    text.reserve(cache.text.size() + 5);
    text += cache.text;
    if (stamp.MilliSeconds && ms >= 0) {
        text += QLatin1Char('.');
        // The V18 form shows hundredths, cut and not rounded: 457 ms becomes ".45". The normal
        // form pads to three digits, so 7 ms becomes ".007".
        const int value = stamp.MilliSecondsV18Stamp ? ms / 10 : ms;
        const int width = stamp.MilliSecondsV18Stamp ? 2 : 3;
        if (value < (width == 3 ? 1000 : 100)) {
            if (width == 3)
                text += QChar(u'0' + value / 100);
            text += QChar(u'0' + value / 10 % 10);
            text += QChar(u'0' + value % 10);
        } else {
            // Values too large for the fixed width are written out in full.
            text += QString::number(value);
        }
    }
    text += QLatin1Char(' ');
    return text;
}

void TrafficRenderer::printSystemMessage(const QString& text, bool padded)
{
    QString out = text;
    if (padded) {
        out.prepend(QLatin1Char(' '));
        // A text that ends in a line break gets no trailing space, which would otherwise indent
        // the next line.
        if (!out.endsWith(kCrLf))
            out += QLatin1Char(' ');
    }
    flushRenderBuffers(true);
    for (int v = 0; v < ViewBuffers::kViewCount; ++v)
        m_views.outputToView(v, false, STYLE_COMMENT, out);
}

QString TrafficRenderer::printReport(const QString& message)
{
    const QString report = getTimeStampText(QDateTime(), -1) + QStringLiteral(" TRAVINEL reports: ") + message;
    // The views get two line breaks ahead of the report, while the returned text has none.
    printSystemMessage(kCrLf + kCrLf + report, true);
    // Data that follow belong to no header any more: they get their own.
    lastHeaderSide = -1;
    return report;
}

void TrafficRenderer::buildDirectionLabels(const QString& name0, const QString& name1)
{
    std::array<QString, 2> names{name0, name1};
    for (QString& name : names)
        if (name.size() > kMaxNameLength)
            name = name.left(kMaxNameLength - 2) + QStringLiteral("..");
    m_displayNames = names;
    for (size_t s = 0; s < 2; ++s) {
        // The shorter name is padded on the left so that both labels are equally wide: for PC and
        // Modem, three spaces precede [PC].
        const qsizetype pad = std::max<qsizetype>(0, names[1 - s].size() - names[s].size());
        m_directionLabels[s] = QString(pad, QLatin1Char(' ')) + QLatin1Char('[') + names[s] + QStringLiteral("] - ");
    }
}

void TrafficRenderer::updateViewFlags(bool loggingOn, const std::array<bool, 4>& logRepresentationEnabled,
                                      bool logDisablesCommWindow)
{
    // A log that starts mid-traffic would begin with data that have neither time stamp
    // nor direction when the same side goes on: its first data get a header line.
    if (loggingOn && !m_loggingOn)
        lastHeaderSide = -1;
    // Stored only after the comparison above, which needs the previous state to notice that
    // logging has just started.
    m_loggingOn = loggingOn;
    const auto& windows = m_options.textSetup.CommDisplayModeEnabled;
    // While logging, a representation is rendered if the log wants it, or if its window is on and
    // the log does not disable the windows. Without logging the window settings alone decide.
    for (size_t v = 0; v < 4; ++v)
        m_viewFlags[v] = loggingOn ? logRepresentationEnabled[v] || (windows[v] && !logDisablesCommWindow)
                                   : windows[v];
}
