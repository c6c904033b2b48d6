#pragma once
// Rendering of traffic and program messages into the four views: data codes of one
// side as ASCII, HEX, Decimal and Binary text, header lines with a time stamp and
// the side's direction label, and program messages. The text goes on through
// ViewBuffers::outputToView.
//
// UI thread only.
#include "comm/viewbuffers.h"
#include "model/optionvalues.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class ChannelAccess;

// Where a line break goes in the ASCII text: CR LF and LF CR each give one break
// after the pair; a single CR or LF gives one when the next character arrives.
class ClLineBreakDetector {
public:
    ClLineBreakDetector() { reset(); }
    bool newLineBeforeCharacter() const { return m_before; }
    bool newLineAfterCharacter() const { return m_after; }
    bool lineBreakPending() const { return m_state != State::Idle; }
    void processNextCharacter(int character);
    void reset();

private:
    enum class State { Idle, AfterCr, AfterLf };
    State m_state = State::Idle;
    bool m_before = false;
    bool m_after = false;
};

class TrafficRenderer {
public:
    // Codes rendered before a flush is forced; the buffers hold one more record.
    static constexpr int kFlushThreshold = 8202;
    // A time of day of "long ago": the first data always get a header.
    static constexpr std::int32_t kLongAgo = -86400000;

    TrafficRenderer(const UserOptions& options, ChannelAccess& clock, ViewBuffers& views);

    // Renders codes[first..last] (0..255; pseudo characters are skipped) of a side
    // into the enabled representations. codes is the whole array; its last element is
    // never rendered. With markRequest the text is flushed marked.
    void printAndLogIntCommData(int side, bool markRequest, std::span<const qint16> codes, int first, int last);
    // Moves the rendered text into the views; finishLine writes a pending line break.
    void flushRenderBuffers(bool finishLine);
    // Appends CR LF to the ASCII text.
    void appendRenderLineBreak();
    // Communication start: nothing rendered, no mark, line-break detector idle, and
    // the header state of a new run.
    void resetRenderBuffers();
    void resetHeaderState();

    // Starts a header line for the side when one is due (side change, force, clock
    // or pause interval). An invalid dateTime or a millisecond of -1 take the clock.
    void printDataHeader(int side, bool force, const QDateTime& dateTime, int millisecond);
    // Date (option), "hh:mm:ss", milliseconds (option) and a blank. An invalid
    // dateTime stands for now; a millisecond of -1 for the clock's.
    QString getTimeStampText(const QDateTime& dateTime, int millisecond);
    // A program message or comment in all four views; padded puts a blank in front
    // and, unless it ends in CR LF, one behind.
    void printSystemMessage(const QString& text, bool padded);
    // The frame of the engine's own messages: two line breaks, the time stamp, a blank,
    // "TRAVINEL reports: " and the message (which brings its own line ends), padded.
    // Returns the report from its time stamp on.
    QString printReport(const QString& message);

    // Side names and labels of a run: an empty name is taken as is; names longer than
    // 40 characters are cut to 38 and ".."; the shorter label is padded in front.
    void buildDirectionLabels(const QString& name0, const QString& name1);
    const std::array<QString, 2>& directionLabels() const { return m_directionLabels; }
    const std::array<QString, 2>& channelDisplayNames() const { return m_displayNames; }

    // Which representations are rendered: with logging on, those logged and those
    // whose window is enabled unless logging switches the windows off; else those
    // whose window is enabled.
    void updateViewFlags(bool loggingOn, const std::array<bool, 4>& logRepresentationEnabled,
                         bool logDisablesCommWindow);
    const std::array<bool, 4>& viewFlags() const { return m_viewFlags; }

    ClLineBreakDetector& lineBreakDetector() { return m_lineBreak; }

    int lastHeaderSide = -1;
    std::int32_t lastClockStampTime = kLongAgo;
    std::int32_t lastDataTime = kLongAgo;

private:
    void renderCodes(int side, bool markRequest, std::span<const qint16> codes, int first, int last);
    void renderAscii(int side, bool markRequest, const qint16* in, const qint16* end);

    const UserOptions& m_options;
    ChannelAccess& m_clock;
    ViewBuffers& m_views;

    std::array<bool, 4> m_viewFlags{true, true, true, true};
    bool m_loggingOn = false; // as at the last updateViewFlags
    QString m_ascii;
    std::vector<ViewBuffers::Piece> m_asciiPieces; // reused by renderAscii
    QString m_hex;
    QString m_decimal;
    QString m_binary;
    int m_renderCount = 0;
    int m_lastRenderSide = 0;
    bool m_renderMarkPending = false;
    ClLineBreakDetector m_lineBreak;
    std::array<QString, 2> m_directionLabels;
    std::array<QString, 2> m_displayNames;
    // The date and "hh:mm:ss" of the last stamp: the send path stamps every piece, and
    // formatting through the locale costs more than a piece of data.
    struct StampCache {
        bool valid = false;
        QDate date;
        QTime time;
        bool withDate = false;
        bool withTime = false;
        QString text;
    } m_stampCache;
};
