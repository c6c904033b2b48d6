#pragma once
// Reads back the traffic a communication log recorded, for TN.PlaybackLogFile.
//
// What counts as traffic: a header is a time stamp ("[date ]hh:mm:ss[.ff|.fff]")
// followed by a direction label "[NAME] - "; its data are the tokens of the file's
// representation (two hex digits, three decimal or eight binary digits, each with one
// blank after it) that follow, up to the first thing that is no such token: a
// comment, a program message, a line break or the next header. A "[" starts a label
// only after a time stamp or at the start of a line, so brackets inside comments are
// text. In an HTML log every piece of text between tags is judged by itself: only
// headers and pieces made of tokens are read, every other piece (comments, program
// messages, the start and stop texts) is skipped whole.
//
// A record is the data of one header. The records of the selected direction (the
// label compared without case; none given: the first label of the file) come out in
// order, each with its playback time: the recorded distance from the file's first
// time stamp, or with a fixed interval 0, interval, 2 * interval ... from the first
// header. A record longer than the longest sequence comes out in pieces with one time.
#include "core/sequence.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

class QIODevice;

enum class LogFileKind { Text, Html };

struct PlaybackFormat {
    LogFileKind kind = LogFileKind::Text;
    int representation = 1; // REPR_HEX
};

// The kind and representation of a log by its name: ".txt" or ".htm" (exact case),
// "_hex"/"_dec"/"_bin" before it (any other ending reads as HEX). Nothing, with the
// command's message in `error`, for another extension or an ASCII log.
std::optional<PlaybackFormat> playbackFormatFromPath(const QString& path, QString& error);

// A log time stamp at the end of a text (trailing blanks ignored): the time of day,
// and the day (a Julian day number) when a date in a form the logs use stands before
// it. The stamp must stand at the start of the text or after a blank.
struct LogTimeStamp {
    std::optional<qint64> day;
    int msOfDay = 0;
};
std::optional<LogTimeStamp> parseLogTimeStamp(const QString& text);

class LogPlaybackReader {
public:
    struct Options {
        PlaybackFormat format;
        QString direction;    // the label to play back; empty: the first label
        int intervalMs = 0;   // 0: the recorded timing
        int maxRecordLen = 1024;
    };
    struct Record {
        ClSequence data;
        bool timed = false;  // false: send as soon as the queue is empty
        qint64 offsetMs = 0; // playback time after the file's first time
    };

    LogPlaybackReader(QIODevice& file, Options options);

    // The next record of the selected direction; false at the end of the file or
    // after a stop. Throws FileError when the file cannot be read.
    bool next(Record& record);

    // Called when the first time of the file is read: the playback clock starts.
    std::function<void()> onFirstTime;
    // Called after every 1024 characters read; returning false stops the reading.
    std::function<bool()> onProgress;

    const QString& direction() const { return m_direction; }

private:
    enum class Mode { Outside, Label, Dash, Data };

    void processByte(unsigned char c);
    void processHtmlByte(unsigned char c);
    void flushSegment();
    void feedText(const QByteArray& text);
    void feed(unsigned char c);
    void endDataRun();
    void labelStart();
    void labelComplete();
    void addToken();
    void emitRecord();
    void finish();

    QIODevice& m_file;
    Options m_options;
    int m_width;
    QString m_direction;

    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_ended = false;
    bool m_stopped = false;
    qint64 m_count = 0;

    // HTML
    bool m_inTag = false;
    QByteArray m_segment;
    bool m_segmentOverflow = false;

    // text
    Mode m_mode = Mode::Outside;
    QByteArray m_window; // text since the start of the line or the last data
    QByteArray m_label;
    int m_dash = 0;
    char m_token[8] = {};
    int m_tokenLength = 0;

    // the record being read
    ClSequence m_record;
    bool m_selected = false;
    bool m_timed = false;
    qint64 m_offset = 0;

    // timing
    bool m_clockStarted = false;
    qint64 m_firstTime = 0;
    bool m_firstSelected = false;
    qint64 m_day = 0;
    qint64 m_lastTimeOfDay = -1;

    std::deque<Record> m_out;
};
