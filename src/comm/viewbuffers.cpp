/*
 * Collects rendered text per view until a window or the script takes it. Text enters by
 * outputToView, which offers it to the screen buffer, the script buffer and the log in turn;
 * outputPiecesToView reaches the same end state for many short pieces with one copy. Style runs
 * and marks hold positions counted from the front of the text, so whatever drops leading
 * characters has to move them by the same amount. The transfers trim the window first, hand over
 * text and runs together, and then empty both.
 */
#include "comm/viewbuffers.h"

#include "model/loggingservices.h"
#include "model/scriptingservices.h"

#include <algorithm>

namespace {

// The style runs of what stays when the first `removed` characters go.
void dropLeading(std::vector<StyledRun>& runs, int removed)
{
    // Runs that end inside the dropped part go whole. With runs 0..9 and 10..14 and 12 characters
    // removed, the first goes, and the second loses 2 characters and becomes start 0, length 3.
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

} // namespace

// ---- TextStore ----------------------------------------------------------------------------

void ViewBuffers::TextStore::init()
{
    // Storage that is already large enough is kept, so a later init only resets the positions and
    // allocates nothing.
    if (m_storage.size() < 2 * kCapacity)
        m_storage = QString(2 * kCapacity, QLatin1Char(' '));
    clear();
}

void ViewBuffers::TextStore::clear()
{
    m_start = 0;
    m_length = 0;
}

// Dropping goes further than asked, so that the next short texts fit without another trim. For
// length 127500 and keep 127000 the rest is 111000, so 16500 characters go; a text that already
// fits loses nothing. It is static so that outputPiecesToView can work out trims without touching
// a store.
int ViewBuffers::TextStore::oldestToDrop(int length, int keep)
{
    // At most 16000 characters left means none: a text dropped at all leaves room.
    keep = std::max(keep, 0);
    if (length <= keep)
        return 0;
    const int stay = keep <= kFreeAfterTrim ? 0 : keep - kFreeAfterTrim;
    return length - stay;
}

int ViewBuffers::TextStore::dropOldest(int keep)
{
    const int removed = oldestToDrop(m_length, keep);
    dropFront(removed);
    return removed;
}

void ViewBuffers::TextStore::dropFront(int count)
{
    // An emptied store starts at the front again, which gives the next text the whole storage
    // without a move.
    count = std::clamp(count, 0, m_length);
    m_start += count;
    m_length -= count;
    if (m_length == 0)
        m_start = 0;
}

// The room limits only the new text and takes no account of what the store already holds; the
// caller trims first. For 130000 characters and a room of 128000 the first 2000 are skipped.
int ViewBuffers::TextStore::append(QStringView text, int room)
{
    const int n = static_cast<int>(text.size());
    const int skip = std::max(0, n - room);
    const int added = n - skip;
    if (m_start + m_length + added > m_storage.size()) {
        // The callers trim to the capacity before they append, so the preallocated storage
        // normally suffices and only the move to the front below is needed.
        if (m_storage.size() < m_length + added)
            m_storage.resize(m_length + added);
        QChar* data = m_storage.data();
        // The two ranges may overlap; copying from front to back is right because the text moves
        // toward lower positions.
        std::copy(data + m_start, data + m_start + m_length, data);
        m_start = 0;
    }
    std::copy(text.constData() + skip, text.constData() + n, m_storage.data() + m_start + m_length);
    m_length += added;
    return added;
}

// ---- ViewBuffers ----------------------------------------------------------------------------

ViewBuffers::ViewBuffers(const UserOptions& options, LoggingServices& logging, ScriptingServices& scripting,
                         const bool& snapshotArmed, const bool& snapshotTriggered)
    : m_options(options), m_logging(logging), m_scripting(scripting), m_snapshotArmed(snapshotArmed),
      m_snapshotTriggered(snapshotTriggered)
{
    initCommWindowBuffers();
    initScriptCommBuffers();
}

// Worked out at every use, so that the trigger raises the limit from 64000 to 128000 for the very
// next text.
int ViewBuffers::capacity() const { return m_snapshotArmed && !m_snapshotTriggered ? kSnapshotCapacity : kCapacity; }

void ViewBuffers::initCommWindowBuffers()
{
    // The runs describe the text in the store and must go with it. The marks stay;
    // resetSnapshotMarks clears those.
    for (int v = 0; v < kViewCount; ++v) {
        m_screen[static_cast<size_t>(v)].init();
        m_screenRuns[static_cast<size_t>(v)].clear();
    }
}

void ViewBuffers::initScriptCommBuffers()
{
    for (TextStore& store : m_script)
        store.init();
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
            // The whole text counts, even where the screen buffer took less or nothing of it. The
            // sum is formed in the wide type and capped at 256000, well above the limit tested
            // next, so a long run cannot overflow the count.
            count = static_cast<int>(std::min<qsizetype>(qsizetype(count) + text.size(), kCapacity * 2));
            if (count > kSnapshotLimit)
                m_snapshotStopRequest = true;
        }
    }
    if (m_scripting.scriptState() != SCRIPT_IDLE)
        appendToScriptBuffer(view, text);
    m_logging.writeToLogFile(view, style, text);
}

void ViewBuffers::outputPiecesToView(int view, const QString& text, std::span<const Piece> pieces)
{
    if (view < 0 || view >= kViewCount)
        return;
    if (m_logging.loggingState() == LOGGING_ON) {
        // The log takes each piece in its style, and a log that fails on the way changes
        // what the screen takes: piece by piece.
        int at = 0;
        for (const Piece& piece : pieces) {
            outputToView(view, piece.markRequest, piece.style, text.mid(at, piece.length));
            at += piece.length;
        }
        return;
    }
    // From here on logging is not on, so neither the log nor its switch that disables the windows
    // needs asking.
    const auto v = static_cast<size_t>(view);
    const int c = capacity();
    int total = 0;
    for (const Piece& piece : pieces)
        total += piece.length;
    // Both buffers only ever drop their oldest text: after the pieces each holds the
    // newest part of its text followed by all of theirs, as long as the pieces one by one
    // leave it. The trims and styles are worked out piece by piece, the text copied once.
    const auto appendNewest = [&text, total](TextStore& store, int length) {
        // The final length tells how much old text survives. With 127990 characters held and one
        // piece of 30, the trim leaves 111970 and the final length is 112000, so 16020 old
        // characters go before the copy.
        if (length >= total) {
            store.dropFront(store.length() - (length - total));
            store.append(QStringView(text).left(total), total);
        } else {
            // The trims reached into the pieces themselves: no old text is left, and only the
            // newest part of the new text is kept.
            store.clear();
            store.append(QStringView(text).left(total), length);
        }
    };
    if (m_options.textSetup.CommDisplayModeEnabled[v]) {
        std::vector<StyledRun>& runs = m_screenRuns[v];
        ViewMark& mark = viewMarks[v];
        int length = m_screen[v].length();
        for (const Piece& piece : pieces) {
            // The same limit as in appendToScreenBuffer. The two must stay in step, or the result
            // would depend on which way the text came in.
            const int removed = TextStore::oldestToDrop(length, c - piece.length);
            if (removed > 0) {
                length -= removed;
                dropLeading(runs, removed);
                shiftViewHighlight(view, removed);
            }
            const int before = length;
            length += std::min(piece.length, c);
            if (length > before) {
                if (!runs.empty() && runs.back().style == piece.style &&
                    runs.back().start + runs.back().length == before)
                    runs.back().length += length - before;
                else
                    runs.push_back({before, length - before, piece.style});
            }
            if (piece.markRequest) {
                // Set against the length reached so far; trims for later pieces move it through
                // shiftViewHighlight.
                mark.start = length - 1;
                mark.length = 1;
            }
            if (m_snapshotArmed && m_snapshotTriggered) {
                mark.snapshotCount = std::min(mark.snapshotCount + piece.length, kCapacity * 2);
                if (mark.snapshotCount > kSnapshotLimit)
                    m_snapshotStopRequest = true;
            }
        }
        appendNewest(m_screen[v], length);
    }
    if (m_scripting.scriptState() != SCRIPT_IDLE) {
        int length = m_script[v].length();
        // The same arithmetic as for the screen, without styles or marks.
        for (const Piece& piece : pieces)
            length = length - TextStore::oldestToDrop(length, c - piece.length) + std::min(piece.length, c);
        appendNewest(m_script[v], length);
    }
}

void ViewBuffers::appendToScreenBuffer(int view, bool markRequest, int style, const QString& text)
{
    if (m_logging.loggingState() == LOGGING_ON && m_logging.logDisablesCommWindow())
        return;
    const auto v = static_cast<size_t>(view);
    const int n = static_cast<int>(text.size());
    const int c = capacity();
    // Trimming comes before the append, and before the old length is read, because the new run
    // starts at what is left. A text longer than the capacity makes the limit negative, which
    // empties the buffer.
    trimScreenBuffer(view, c - n);
    const int before = m_screen[v].length();
    const int used = before + m_screen[v].append(text, c);
    if (used > before) {
        // One style per piece of text: the styles are kept as runs.
        std::vector<StyledRun>& runs = m_screenRuns[v];
        // A run grows only when the style is the same and it ends exactly where the new text
        // begins, which keeps the runs in order and without gaps.
        if (!runs.empty() && runs.back().style == style && runs.back().start + runs.back().length == before)
            runs.back().length += used - before;
        else
            runs.push_back({before, used - before, style});
    }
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
    m_script[v].append(text, c);
}

void ViewBuffers::trimScreenBuffer(int view, int keep)
{
    const auto v = static_cast<size_t>(view);
    const int removed = m_screen[v].dropOldest(keep);
    if (removed > 0) {
        dropLeading(m_screenRuns[v], removed);
        shiftViewHighlight(view, removed);
    }
}

void ViewBuffers::trimScriptBuffer(int view, int keep)
{
    const auto v = static_cast<size_t>(view);
    m_script[v].dropOldest(keep);
}

void ViewBuffers::shiftViewHighlight(int view, int removed)
{
    ViewMark& mark = viewMarks[static_cast<size_t>(view)];
    // A start of 0 stands for no mark and stays put. A mark at 500 with 16000 characters removed
    // would land at -15500, so it is cleared.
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

// Returns true whenever the buffer held text, even while a waiting snapshot keeps that text from
// moving.
bool ViewBuffers::copyCommBufferToView(int view, CommWindowControl& window, bool colored)
{
    if (view < 0 || view >= kViewCount)
        return false;
    const auto v = static_cast<size_t>(view);
    const int used = m_screen[v].length();
    if (used <= 0)
        return false;
    const bool wasVisible = window.isVisible();
    window.beginUpdate();
    // A snapshot that waits for its trigger keeps the window as it is.
    if (!snapshotWaiting()) {
        // Makes room first, so that window and buffer together stay within 128000 characters.
        trimRichTextView(view, window, kCapacity - used);
        m_transferRuns.clear();
        if (colored)
            m_transferRuns.append(QList<StyledRun>(m_screenRuns[v].begin(), m_screenRuns[v].end()));
        else
            m_transferRuns.append({0, used, kPlainTextStyle});
        // The window gets a view into the buffer's own storage, not a copy, so the buffer is
        // emptied only after this call.
        window.appendRuns(m_screen[v].text(), m_transferRuns);
        m_screen[v].clear();
        m_screenRuns[v].clear();
    }
    // A hidden window leaves the mark in place for a later transfer.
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
    // With 120000 characters in the window and 20000 to come, keep is 108000; the window is cut to
    // 92000, so 28000 go.
    const int removed = length - std::max(keep - kFreeAfterTrim, 0);
    shiftViewHighlight(view, removed);
    window.removeLeading(removed);
}

void ViewBuffers::applyViewHighlight(int view, CommWindowControl& window)
{
    ViewMark& mark = viewMarks[static_cast<size_t>(view)];
    window.select(mark.start, mark.length);
    // While the snapshot is armed the mark survives and is selected again after each transfer;
    // otherwise it serves once.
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
    const int used = m_screen[v].length();
    text = m_screen[v].text().toString();
    sideCodes.clear();
    if (colorMode()) {
        sideCodes.reserve(used);
        // The runs cover the text without gaps, so this yields one digit per character. Runs of 3
        // headers characters and 2 of side 1 give "00022".
        for (const StyledRun& run : m_screenRuns[v])
            sideCodes += QString(run.length, QChar(u'0' + run.style));
    }
    m_screen[v].clear();
    m_screenRuns[v].clear();
    return used > 0;
}

QString ViewBuffers::takeScriptCommWindowData(int view)
{
    if (view < 0 || view >= kViewCount)
        return {};
    const auto v = static_cast<size_t>(view);
    // A real copy is needed, since the storage is written over by the next append.
    const QString text = m_script[v].text().toString();
    m_script[v].clear();
    return text;
}
