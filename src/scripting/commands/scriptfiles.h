#pragma once
// The files of the script objects FileInput..FileInput4 and FileOutput..FileOutput4.
// Each object holds at most one file, in text mode (Windows-1252 text, lines ending
// at CR LF, LF or CR) or raw mode (bytes). Text written reaches the file 1 s after
// the last write through a flush (the file stays open); a failing write or flush is
// kept and reported by the next call, by CloseFile or when the run ends, so no write
// failure is lost. Failures never raise: they go to the object's error sink as the
// command's method name and message.
#include "core/inputfile.h"
#include "scripting/commands/scriptfilechooser.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

// What the eight file objects of a run share with each other and with TN.
struct ScriptFileContext {
    // A name as the script gives it made into the path it names: relative names
    // against the script's folder.
    std::function<QString(const QString&)> resolve;
    ScriptFileChooser* chooser = nullptr;
    // The script's folder, ending with '/'.
    QString scriptDirectory;
    // The folder the script's file dialogs start in; kept for the program's life.
    QString lastDialogDirectory;
};

// The members both kinds share: the dialog and the existence test.
class ScriptFileBase {
public:
    using ErrorSink = std::function<void(const QString& method, const QString& message)>;
    static const QString kAllFilesFilter;

    ScriptFileBase(ScriptFileContext& context, ErrorSink errors, bool save);
    virtual ~ScriptFileBase() = default;

    // The chosen full name, or the empty text on cancel. Opens nothing.
    QString Dialog(const QString& caption, const QString& defaultPath, const QString& fileFilter);
    // A file (not a folder) of that name, resolved as OpenFile resolves it; '*' and
    // '?' in the name part match as in a file dialog.
    bool FileExists(const QString& filePathName) const;

    bool IsOpen() const { return m_open; }
    const QString& path() const { return m_path; }

protected:
    // Resolves the name, or asks for one when it is empty; false (error recorded)
    // when the dialog was cancelled.
    bool namePath(const QString& method, const QString& filePathName, const QString& title, QString& path);
    void fail(const QString& method, const QString& message) const { m_errors(method, message); }
    static QString quoted(const QString& path) { return QLatin1Char('"') + path + QLatin1Char('"'); }

    ScriptFileContext& m_context;
    ErrorSink m_errors;
    bool m_save;
    bool m_open = false;
    bool m_raw = false;
    QString m_path;
};

class ScriptInputFile : public ScriptFileBase {
public:
    ScriptInputFile(ScriptFileContext& context, ErrorSink errors);

    void OpenFile(const QString& filePathName, bool rawData);
    void CloseFile();
    // The next byte; in raw mode 0 past the end (no error).
    int GetByte();
    QString GetLine();
    bool EndOfFile();

private:
    ClInputFile m_file;
};

class ScriptOutputFile : public QObject, public ScriptFileBase {
    Q_OBJECT
public:
    static constexpr int kFlushDelayMs = 1000;
    static constexpr int kBufferLimit = 64 * 1024;

    ScriptOutputFile(ScriptFileContext& context, ErrorSink errors);
    ~ScriptOutputFile() override;

    void CreateFile(const QString& filePathName, bool rawData, bool appendData);
    void CloseFile();
    void WriteByte(int data);
    void WriteLine(const QString& data, bool appendLineBreak);

    // Tests shorten the delay.
    void setFlushDelay(int milliseconds) { m_flushDelayMs = milliseconds; }
    bool flushPending() const { return m_flushTimer.isActive(); }

private:
    bool writable(const QString& method);
    void write(const QByteArray& bytes);
    // Hands the buffer to the file; a failure is kept for the next call.
    void writeOut();

    QFile m_file;
    QByteArray m_buffer;
    QTimer m_flushTimer;
    int m_flushDelayMs = kFlushDelayMs;
    QString m_failure; // a write or flush that failed, not reported yet
};
