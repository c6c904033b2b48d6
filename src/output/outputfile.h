#pragma once
// ClOutputFile writes one Windows-1252 text file at a time: a new file, or text
// appended to an existing one. Appending to an RTF file first takes off the file's
// closing line, so that what follows continues the same document. With the delayed
// flush a file that stays open for hours (a communication log) is complete on disk
// 4 to 5 s after writing pauses: a timer closes the file and opens it again for
// appending, and a write re-arms that timer at most once a second, so fast writing
// costs no timer work and no close.
//
// The text is buffered here; the operating system sees it when the buffer is full,
// at a flush and at the close. UI thread only (the timer fires there).
#include "core/fileerror.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

// A failing file operation: the system's error number and a description.
class OutputFileError : public FileError {
public:
    OutputFileError(int number, const QString& description, bool badFileName = false)
        : FileError(description), m_number(number), m_badFileName(badFileName)
    {
    }
    int number() const { return m_number; }
    const QString& description() const { return message(); }
    // The path itself was refused (empty, a folder, too long and the like).
    bool badFileName() const { return m_badFileName; }

private:
    int m_number;
    bool m_badFileName;
};

// The description of a system error number as the program's messages show it.
QString describeFileError(int number);

// The hidden timer of a writer's delayed flush (and of the script's output files):
// one timer, disabled when created, interval 5000 ms; each tick of an enabled timer
// raises evTimer. Users disable the timer in their handler, so each arming gives one
// event.
class frmOutputFile : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultIntervalMs = 5000;
    frmOutputFile();
    QTimer Timer1;

signals:
    void evTimer();
};

class ClOutputFile {
public:
    // Mode bits of OpenFile.
    static constexpr int kNewFile = 1 | 2;   // either bit: create or empty the file
    static constexpr int kDelayedFlush = 4;
    static constexpr int kFlushIntervalMs = frmOutputFile::kDefaultIntervalMs;
    // Bytes collected before they go to the file.
    static constexpr int kBufferSize = 32 * 1024;

    ClOutputFile();
    ~ClOutputFile();
    ClOutputFile(const ClOutputFile&) = delete;
    ClOutputFile& operator=(const ClOutputFile&) = delete;

    // False after every OpenFile; true when PrepareRtfAppend met an RTF prolog.
    bool hasRtfHeader() const { return m_hasRtfHeader; }
    // Takes the closing "}" line (and whatever follows it) off an RTF file before
    // text is appended; without such a line the last "}" of the file goes. A missing
    // file is created empty. The file's content is never lost: it is replaced in one
    // step. With ignoreErrors false a failure raises OutputFileError.
    void PrepareRtfAppend(const QString& PathAndName, bool ignoreErrors);
    // mode: kNewFile bits create or empty the file; without them the file is opened
    // for appending (created when missing; an ".rtf" name is prepared first); bit 4
    // the delayed flush. Raises OutputFileError; the writer then stays closed.
    void OpenFile(const QString& PathAndName, int mode);
    // Ends the delayed flush and closes the file. With no file open, or when the last
    // data cannot be written, it fails (raised unless ignoreErrors); after a failure
    // with ignoreErrors false the writer still holds its file, and CloseFile(true)
    // closes it for good.
    void CloseFile(bool ignoreErrors);
    // Writes the text unchanged (characters Windows-1252 lacks become "?"). Writing
    // to a closed writer writes nothing and is no failure.
    void WriteInFile(const QString& Info, bool ignoreErrors);
    // Writes CR LF.
    void NextLine(bool ignoreErrors);

    bool isOpen() const { return m_fd >= 0 || m_broken; }
    const QString& path() const { return m_path; }

    // ---- the delayed flush, observable and adjustable for tests -----------------------
    // Seconds since midnight (default: the local time of day).
    void setClock(std::function<double()> clock) { m_clock = std::move(clock); }
    // The timer's interval (default 5000 ms).
    void setFlushInterval(int milliseconds) { m_flushIntervalMs = milliseconds; }
    bool delayedFlushOn() const { return m_delayedFlush; }
    // The flush timer runs.
    bool flushArmed() const { return m_ctlForm && m_ctlForm->Timer1.isActive(); }
    int flushRemainingMs() const { return flushArmed() ? m_ctlForm->Timer1.remainingTime() : -1; }

private:
    void rearmFlushTimer();
    void ctlForm_evTimer();
    void releaseTimerForm();
    // Writes the buffer out; raises on failure (the writer then stays broken).
    void writeBuffer();
    void append(const QByteArray& bytes, bool ignoreErrors);
    int openDescriptor(const QString& path, bool truncate);
    double now() const;

    QString m_path;
    bool m_delayedFlush = false;
    double m_lastArming = 0;
    bool m_hasRtfHeader = false;
    int m_fd = -1;
    // The file failed and was not reopened: every write fails with m_brokenError.
    bool m_broken = false;
    int m_brokenError = 0;
    QByteArray m_buffer;
    std::unique_ptr<frmOutputFile> m_ctlForm;
    std::function<double()> m_clock;
    int m_flushIntervalMs = kFlushIntervalMs;
    bool m_inTimerEvent = false;
};
