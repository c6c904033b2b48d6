#pragma once
// The communication log files: while logging runs, every text that the engine
// appends to a communication window also goes to the log file of that window's
// representation (ASCII, HEX, Decimal, Binary), as plain text, HTML or RTF. This
// object owns the logging state and the four writers, names the files, opens,
// writes and closes them, and reports their failures; the log options are the
// program's (LogFileOptions, and the base path in PathOptions).
//
// UI thread only.
#include "model/loggingservices.h"
#include "model/optionvalues.h"
#include "output/outputfile.h"

#include <QString>

#include <array>
#include <memory>

// What logging needs of the program around it. The defaults are those of a run
// without a window: no dialog, no question answered with yes, nothing shown.
class LogFileHost {
public:
    virtual ~LogFileHost() = default;
    // The window and the rendering follow the logging state.
    virtual void refreshMainScreenStatus() {}
    // The program is shutting down (no status refresh then).
    virtual bool quitRequested() const { return false; }
    // The time stamp of the present moment as the communication windows show it.
    virtual QString currentTimeStampText() { return {}; }
    // A critical message box titled with the application title.
    virtual void showLogError(const QString& text) { (void)text; }
    // The modal Start Logging dialog over the main window; true when OK stored the
    // log options (and saved all options).
    virtual bool showStartLoggingDialog() { return false; }
    // The overwrite question (warning icon, Yes and No, No the default); true for Yes.
    virtual bool confirmOverwrite(const QString& question)
    {
        (void)question;
        return false;
    }
};

class CommLogFiles : public LoggingServices {
public:
    static constexpr int kRepresentationCount = 4;

    // options and tweaks outlive this object; host may be replaced later.
    CommLogFiles(UserOptions& options, const Tweaks& tweaks, LogFileHost* host = nullptr);
    ~CommLogFiles() override;
    CommLogFiles(const CommLogFiles&) = delete;
    CommLogFiles& operator=(const CommLogFiles&) = delete;

    void setHost(LogFileHost* host) { m_host = host ? host : &m_noHost; }
    LogFileHost& host() { return *m_host; }

    // ---- LoggingServices -----------------------------------------------------------------
    int loggingState() const override { return m_loggingState; }
    bool logDisablesCommWindow() const override { return m_options.logFile.logDisablesCommWindow; }
    bool logRepresentationEnabled(int representation) const override;
    void writeToLogFile(int representation, int style, const QString& text) override;
    bool startLoggingFromScript(const QString& baseFilePath, bool appendData, const QString& representations,
                                int format, bool highspeed, bool noHeader) override;
    bool stopLogging(bool ignoreErrors) override;

    // ---- commands --------------------------------------------------------------------------
    // The user's start: the dialog, the overwrite question when a selected file exists
    // and append mode is off (No opens the dialog again), then openLogFiles. Nothing
    // while logging runs.
    void startLoggingWithDialog();
    // Opens the selected files (append or new, delayed flush) in the order ASCII,
    // Decimal, HEX, Binary and writes their headers; true when logging started.
    bool openLogFiles();

    // The writer of representation 0..3, nullptr for any other value.
    ClOutputFile* getLogOutputFile(int representation);
    // The RTF prolog of the files opened last (rebuilt from the options at each start).
    const QString& rtfLogProlog() const { return m_rtfLogProlog; }

    // Folder (up to and including the last separator, trimmed) and base name (trimmed,
    // without a three-character extension and without a "_asc", "_hex", "_dec" or
    // "_bin" suffix) of a path, so a log file's own name gives back its base.
    static void splitLogFileBasePath(const QString& path, QString& folder, QString& base);
    // The trimmed base, the representation's suffix and the format's extension.
    static QString getLogFileName(int representation, int format, const QString& base);

    // Representations in the order files are opened, written and closed.
    static constexpr std::array<int, 4> kFileOrder{0, 2, 1, 3};

private:
    void setLoggingState(int state, bool refresh);
    // Every selected writer closed with errors ignored.
    void closeAllIgnoringErrors();
    QString startStopText(int representation, bool stopped);

    UserOptions& m_options;
    const Tweaks& m_tweaks;
    LogFileHost m_noHost;
    LogFileHost* m_host;
    int m_loggingState = LOGGING_OFF;
    std::array<std::unique_ptr<ClOutputFile>, 4> m_logOutputFiles;
    QString m_rtfLogProlog;
};
