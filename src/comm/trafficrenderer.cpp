#include "comm/trafficrenderer.h"

#include "comm/channelaccess.h"
#include "comm/viewbuffers.h"
#include "core/ansi.h"
#include "core/representation.h"

#include <QLocale>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
constexpr std::int32_t kDayMs = 86400000;
constexpr int kMaxNameLength = 40;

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
    m_before = false;
    m_after = false;
    const bool cr = character == 13;
    const bool lf = character == 10;
    switch (m_state) {
    case State::Idle:
        m_state = cr ? State::AfterCr : lf ? State::AfterLf : State::Idle;
        break;
    case State::AfterCr:
        if (lf) {
            m_after = true;
            m_state = State::Idle;
        } else {
            m_before = true;
            m_state = cr ? State::AfterCr : State::Idle;
        }
        break;
    case State::AfterLf:
        if (cr) {
            m_after = true;
            m_state = State::Idle;
        } else {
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
    m_ascii.clear();
    m_hex.clear();
    m_decimal.clear();
    m_binary.clear();
    // One record's worth of every representation, so rendering does not allocate.
    m_ascii.reserve(66296);
    m_hex.reserve(24861);
    m_decimal.reserve(33148);
    m_binary.reserve(74583);
    m_lineBreak.reset();
}

void TrafficRenderer::resetHeaderState()
{
    lastHeaderSide = -1;
    lastClockStampTime = kLongAgo;
    lastDataTime = kLongAgo;
}

void TrafficRenderer::appendAsciiCode(int side, bool markRequest, int code)
{
    const TextSetupOptions& text = m_options.textSetup;
    m_lineBreak.processNextCharacter(code);
    if (m_lineBreak.newLineBeforeCharacter())
        m_ascii += kCrLf;
    if (text.ControlCharNameInASCII && code < 32) {
        const QString name = getControlCharName(code, true);
        if (text.plainTextDisplay == 1) {
            m_ascii += name;
        } else {
            // In colour the name has the comment style: it goes out on its own.
            m_views.outputToView(0, markRequest, side + 1, m_ascii);
            m_ascii.clear();
            m_views.outputToView(0, false, STYLE_COMMENT, name);
        }
    }
    if (code >= 32 || (!text.ControlCharSuppress && code != 13 && code != 10))
        m_ascii += code == 0 ? QChar(127) : ansi::toChar(static_cast<unsigned char>(code));
    if (m_lineBreak.newLineAfterCharacter())
        m_ascii += kCrLf;
}

void TrafficRenderer::printAndLogIntCommData(int side, bool markRequest, std::span<const qint16> codes, int first,
                                             int last)
{
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(codes.size()) - 2);
    const int n = std::max(0, last - first + 1);
    if (m_renderCount > 0 && (side != m_lastRenderSide || m_renderCount + n > kFlushThreshold))
        flushRenderBuffers(true);
    m_lastRenderSide = side;
    for (int i = first; i <= last; ++i) {
        const int c = codes[static_cast<size_t>(i)];
        if (c < 0 || c > 255)
            continue;
        if (m_viewFlags[0])
            appendAsciiCode(side, markRequest, c);
        if (m_viewFlags[1]) {
            m_hex += QLatin1Char(kHexDigits[c >> 4]);
            m_hex += QLatin1Char(kHexDigits[c & 15]);
            m_hex += QLatin1Char(' ');
        }
        if (m_viewFlags[2]) {
            m_decimal += QLatin1Char(char('0' + c / 100));
            m_decimal += QLatin1Char(char('0' + c / 10 % 10));
            m_decimal += QLatin1Char(char('0' + c % 10));
            m_decimal += QLatin1Char(' ');
        }
        if (m_viewFlags[3]) {
            for (int bit = 7; bit >= 0; --bit)
                m_binary += QLatin1Char((c >> bit) & 1 ? '1' : '0');
            m_binary += QLatin1Char(' ');
        }
        ++m_renderCount;
    }
    if (markRequest) {
        m_renderMarkPending = true;
        flushRenderBuffers(false);
    }
}

void TrafficRenderer::flushRenderBuffers(bool finishLine)
{
    const int style = m_lastRenderSide + 1;
    if (m_viewFlags[0]) {
        if (finishLine && m_lineBreak.lineBreakPending()) {
            m_lineBreak.reset();
            m_ascii += kCrLf;
        }
        if (!m_ascii.isEmpty()) {
            m_views.outputToView(0, m_renderMarkPending, style, m_ascii);
            m_ascii.clear();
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
    m_hex.clear();
    m_decimal.clear();
    m_binary.clear();
    m_renderCount = 0;
    m_renderMarkPending = false;
}

void TrafficRenderer::appendRenderLineBreak() { m_ascii += kCrLf; }

void TrafficRenderer::printDataHeader(int side, bool force, const QDateTime& dateTime, int millisecond)
{
    const StampOptions& stamp = m_options.stamp;
    if (!stamp.Date && !stamp.Time && !stamp.NewLine)
        return;
    std::int32_t t;
    if (millisecond >= 0 && dateTime.isValid()) {
        const QTime time = dateTime.time();
        t = time.hour() * 3600000 + time.minute() * 60000 + time.second() * 1000 + millisecond;
    } else {
        t = m_clock.getTimeOfDayMs();
    }
    bool due = side != lastHeaderSide || force;
    if (!due && stamp.AdditionalStampIntervals)
        due = msSince(t, lastClockStampTime) >= stamp.AdditionalStampIntervalsMs;
    if (!due && stamp.AdditionalStampPause)
        due = msSince(t, lastDataTime) >= stamp.AdditionalStampPauseMs;
    lastDataTime = t;
    if (!due)
        return;
    lastHeaderSide = side;
    lastClockStampTime = t;
    QString header = stamp.NewLine ? kCrLf : QStringLiteral(" ");
    header += getTimeStampText(dateTime, millisecond);
    if ((stamp.Date || stamp.Time) && (side == 0 || side == 1))
        header += m_directionLabels[static_cast<size_t>(side)];
    flushRenderBuffers(true);
    for (int v = 0; v < ViewBuffers::kViewCount; ++v)
        m_views.outputToView(v, false, STYLE_COMMENT, header);
}

QString TrafficRenderer::getTimeStampText(const QDateTime& dateTime, int millisecond)
{
    QDateTime when = dateTime;
    int ms = millisecond;
    if (ms == -1 || !dateTime.isValid()) {
        m_clock.updateHiresTime(false);
        if (!dateTime.isValid())
            when = m_clock.currentDateTime();
        if (ms == -1)
            ms = m_clock.currentMilliseconds();
    }
    const StampOptions& stamp = m_options.stamp;
    QString text;
    if (stamp.Date)
        text = QLocale::system().toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ');
    if (!stamp.Time)
        return text;
    text += when.time().toString(QStringLiteral("hh:mm:ss"));
    if (stamp.MilliSeconds && ms >= 0) {
        text += QLatin1Char('.');
        text += stamp.MilliSecondsV18Stamp ? QStringLiteral("%1").arg(ms / 10, 2, 10, QLatin1Char('0'))
                                           : QStringLiteral("%1").arg(ms, 3, 10, QLatin1Char('0'));
    }
    text += QLatin1Char(' ');
    return text;
}

void TrafficRenderer::printSystemMessage(const QString& text, bool padded)
{
    QString out = text;
    if (padded) {
        out.prepend(QLatin1Char(' '));
        if (!out.endsWith(kCrLf))
            out += QLatin1Char(' ');
    }
    flushRenderBuffers(true);
    for (int v = 0; v < ViewBuffers::kViewCount; ++v)
        m_views.outputToView(v, false, STYLE_COMMENT, out);
}

void TrafficRenderer::printReport(const QString& message)
{
    printSystemMessage(kCrLf + kCrLf + getTimeStampText(QDateTime(), -1) + QStringLiteral(" TRAVINEL reports: ") +
                           message,
                       true);
}

void TrafficRenderer::buildDirectionLabels(const QString& name0, const QString& name1)
{
    std::array<QString, 2> names{name0, name1};
    for (QString& name : names)
        if (name.size() > kMaxNameLength)
            name = name.left(kMaxNameLength - 2) + QStringLiteral("..");
    m_displayNames = names;
    for (size_t s = 0; s < 2; ++s) {
        const qsizetype pad = std::max<qsizetype>(0, names[1 - s].size() - names[s].size());
        m_directionLabels[s] = QString(pad, QLatin1Char(' ')) + QLatin1Char('[') + names[s] + QStringLiteral("] - ");
    }
}

void TrafficRenderer::updateViewFlags(bool loggingOn, const std::array<bool, 4>& logRepresentationEnabled,
                                      bool logDisablesCommWindow)
{
    const auto& windows = m_options.textSetup.CommDisplayModeEnabled;
    for (size_t v = 0; v < 4; ++v)
        m_viewFlags[v] = loggingOn ? logRepresentationEnabled[v] || (windows[v] && !logDisablesCommWindow)
                                   : windows[v];
}
