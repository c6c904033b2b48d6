#include "comm/viewbuffers.h"

#include "comm/loggingservices.h"
#include "comm/scriptingservices.h"

#include <algorithm>

namespace {

void preallocate(QString& buffer, int size)
{
    if (buffer.size() < size)
        buffer = QString(size, QLatin1Char(' '));
}

// Removes the oldest characters of buffer[0..used) so that `keep` stay; returns how
// many went. keep below 0 counts as 0; at most kFreeAfterTrim left means empty.
int trimmed(QString& buffer, int& used, int keep)
{
    keep = std::max(keep, 0);
    if (used <= keep)
        return 0;
    const int stay = keep <= ViewBuffers::kFreeAfterTrim ? 0 : keep - ViewBuffers::kFreeAfterTrim;
    const int removed = used - stay;
    QChar* data = buffer.data();
    std::copy(data + removed, data + used, data);
    used = stay;
    return removed;
}

// The style runs of what stays when the first `removed` characters go.
void dropLeading(std::vector<StyledRun>& runs, int removed)
{
    size_t gone = 0;
    while (gone < runs.size() && runs[gone].start + runs[gone].length <= removed)
        ++gone;
    runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(gone));
    for (StyledRun& run : runs) {
        const int cut = std::max(0, removed - run.start);
        run.length -= cut;
        run.start += cut - removed;
    }
}

// Writes text behind the used part; a text longer than the buffer keeps its newest part.
void writeAt(QString& buffer, int& used, const QString& text, int room)
{
    const int n = static_cast<int>(text.size());
    const int skip = std::max(0, n - room);
    if (buffer.size() < used + n - skip)
        buffer.resize(used + n - skip, QLatin1Char(' '));
    std::copy(text.constData() + skip, text.constData() + n, buffer.data() + used);
    used += n - skip;
}

} // namespace

ViewBuffers::ViewBuffers(const UserOptions& options, LoggingServices& logging, ScriptingServices& scripting,
                         const bool& snapshotArmed, const bool& snapshotTriggered)
    : m_options(options), m_logging(logging), m_scripting(scripting), m_snapshotArmed(snapshotArmed),
      m_snapshotTriggered(snapshotTriggered)
{
    initCommWindowBuffers();
    initScriptCommBuffers();
}

int ViewBuffers::capacity() const { return m_snapshotArmed && !m_snapshotTriggered ? kSnapshotCapacity : kCapacity; }

void ViewBuffers::initCommWindowBuffers()
{
    for (int v = 0; v < kViewCount; ++v) {
        preallocate(m_screenBuffers[static_cast<size_t>(v)], kCapacity);
        m_screenRuns[static_cast<size_t>(v)].clear();
        m_screenLengths[static_cast<size_t>(v)] = 0;
    }
}

void ViewBuffers::initScriptCommBuffers()
{
    for (int v = 0; v < kViewCount; ++v) {
        preallocate(m_scriptBuffers[static_cast<size_t>(v)], kCapacity);
        m_scriptLengths[static_cast<size_t>(v)] = 0;
    }
}

void ViewBuffers::outputToView(int view, bool markRequest, int style, const QString& text)
{
    if (view < 0 || view >= kViewCount)
        return;
    const auto v = static_cast<size_t>(view);
    if (m_options.textSetup.CommDisplayModeEnabled[v]) {
        appendToScreenBuffer(view, markRequest, style, text);
        if (m_snapshotArmed && m_snapshotTriggered) {
            int& count = viewMarks[v].snapshotCount;
            count = static_cast<int>(std::min<qsizetype>(qsizetype(count) + text.size(), kCapacity * 2));
            if (count > kSnapshotLimit)
                m_snapshotStopRequest = true;
        }
    }
    if (m_scripting.scriptState() != SCRIPT_IDLE)
        appendToScriptBuffer(view, text);
    m_logging.writeToLogFile(view, style, text);
}

void ViewBuffers::appendToScreenBuffer(int view, bool markRequest, int style, const QString& text)
{
    if (m_logging.loggingState() == LOGGING_ON && m_logging.logDisablesCommWindow())
        return;
    const auto v = static_cast<size_t>(view);
    const int n = static_cast<int>(text.size());
    const int c = capacity();
    trimScreenBuffer(view, c - n);
    const int before = m_screenLengths[v];
    int used = before;
    writeAt(m_screenBuffers[v], used, text, c);
    if (used > before) {
        // One style per piece of text: the styles are kept as runs.
        std::vector<StyledRun>& runs = m_screenRuns[v];
        if (!runs.empty() && runs.back().style == style && runs.back().start + runs.back().length == before)
            runs.back().length += used - before;
        else
            runs.push_back({before, used - before, style});
    }
    m_screenLengths[v] = used;
    if (markRequest) {
        viewMarks[v].start = used - 1;
        viewMarks[v].length = 1;
    }
}

void ViewBuffers::appendToScriptBuffer(int view, const QString& text)
{
    const auto v = static_cast<size_t>(view);
    const int c = capacity();
    trimScriptBuffer(view, c - static_cast<int>(text.size()));
    writeAt(m_scriptBuffers[v], m_scriptLengths[v], text, c);
}

void ViewBuffers::trimScreenBuffer(int view, int keep)
{
    const auto v = static_cast<size_t>(view);
    const int removed = trimmed(m_screenBuffers[v], m_screenLengths[v], keep);
    if (removed > 0) {
        dropLeading(m_screenRuns[v], removed);
        shiftViewHighlight(view, removed);
    }
}

void ViewBuffers::trimScriptBuffer(int view, int keep)
{
    const auto v = static_cast<size_t>(view);
    trimmed(m_scriptBuffers[v], m_scriptLengths[v], keep);
}

void ViewBuffers::shiftViewHighlight(int view, int removed)
{
    ViewMark& mark = viewMarks[static_cast<size_t>(view)];
    if (mark.start > 0)
        mark.start -= removed;
    if (mark.start < 0) {
        mark.start = 0;
        mark.length = 0;
    }
}

void ViewBuffers::resetSnapshotMarks()
{
    viewMarks = {};
    m_snapshotStopRequest = false;
}

// ---- Transfer into the windows ------------------------------------------------------

bool ViewBuffers::copyCommBufferToRtfView(int view, CommWindowControl& window)
{
    return copyCommBufferToView(view, window, true);
}

bool ViewBuffers::copyCommBufferToPlainView(int view, CommWindowControl& window)
{
    return copyCommBufferToView(view, window, false);
}

bool ViewBuffers::copyCommBufferToView(int view, CommWindowControl& window, bool colored)
{
    if (view < 0 || view >= kViewCount)
        return false;
    const auto v = static_cast<size_t>(view);
    const int used = m_screenLengths[v];
    if (used <= 0)
        return false;
    const bool wasVisible = window.isVisible();
    window.beginUpdate();
    // A snapshot that waits for its trigger keeps the window as it is.
    if (!snapshotWaiting()) {
        trimRichTextView(view, window, kCapacity - used);
        m_transferRuns.clear();
        if (colored)
            m_transferRuns.append(QList<StyledRun>(m_screenRuns[v].begin(), m_screenRuns[v].end()));
        else
            m_transferRuns.append({0, used, kPlainTextStyle});
        window.appendRuns(QStringView(m_screenBuffers[v]).left(used), m_transferRuns);
        m_screenLengths[v] = 0;
        m_screenRuns[v].clear();
    }
    if (viewMarks[v].start >= 1 && wasVisible)
        applyViewHighlight(view, window);
    window.endUpdate();
    return true;
}

void ViewBuffers::trimRichTextView(int view, CommWindowControl& window, int keep)
{
    keep = std::max(keep, 0);
    const int length = window.textLength();
    if (length <= keep)
        return;
    const int removed = length - std::max(keep - kFreeAfterTrim, 0);
    shiftViewHighlight(view, removed);
    window.removeLeading(removed);
}

void ViewBuffers::applyViewHighlight(int view, CommWindowControl& window)
{
    ViewMark& mark = viewMarks[static_cast<size_t>(view)];
    window.select(mark.start, mark.length);
    if (!m_snapshotArmed) {
        mark.start = 0;
        mark.length = 0;
    }
}

bool ViewBuffers::takeScreenBuffer(int view, QString& text, QString& sideCodes)
{
    if (view < 0 || view >= kViewCount || snapshotWaiting())
        return false;
    const auto v = static_cast<size_t>(view);
    const int used = m_screenLengths[v];
    text = m_screenBuffers[v].left(used);
    sideCodes.clear();
    if (colorMode()) {
        sideCodes.reserve(used);
        for (const StyledRun& run : m_screenRuns[v])
            sideCodes += QString(run.length, QChar(u'0' + run.style));
    }
    m_screenLengths[v] = 0;
    m_screenRuns[v].clear();
    return used > 0;
}

QString ViewBuffers::takeScriptCommWindowData(int view)
{
    if (view < 0 || view >= kViewCount)
        return {};
    const auto v = static_cast<size_t>(view);
    const QString text = m_scriptBuffers[v].left(m_scriptLengths[v]);
    m_scriptLengths[v] = 0;
    return text;
}
