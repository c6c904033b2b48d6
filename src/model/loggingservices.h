#pragma once
// What the engine needs of the communication log files: whether logging runs, which
// representations are logged, and writing rendered text. The log writer implements
// it; the base is the form without log files (never logging), used by tests and by
// runs that log nothing.
#include <QString>

enum LoggingStateValue : int {
    LOGGING_OFF = 0,
    LOGGING_ON = 2,
};

class LoggingServices {
public:
    virtual ~LoggingServices() = default;

    // LOGGING_OFF or LOGGING_ON.
    virtual int loggingState() const { return LOGGING_OFF; }
    // The log dialog's option that switches the communication windows off while
    // logging.
    virtual bool logDisablesCommWindow() const { return false; }
    // The log file of representation 0..3 is written while logging.
    virtual bool logRepresentationEnabled(int representation) const
    {
        (void)representation;
        return false;
    }
    // Writes text (style 0..2) to the log file of the representation when logging of
    // it is on; returns at once otherwise. A write error ends logging and is reported
    // by the log writer itself.
    virtual void writeToLogFile(int representation, int style, const QString& text)
    {
        (void)representation;
        (void)style;
        (void)text;
    }
    // A script's start of logging with its own options (they become the program's
    // log options); true when logging runs, also when it ran already.
    virtual bool startLoggingFromScript(const QString& baseFilePath, bool appendData, const QString& representations,
                                        int format, bool highspeed, bool noHeader)
    {
        (void)baseFilePath;
        (void)appendData;
        (void)representations;
        (void)format;
        (void)highspeed;
        (void)noHeader;
        return false;
    }
    // Writes the footers and closes the files; false on a close error (reported
    // unless ignoreErrors). True when logging did not run.
    virtual bool stopLogging(bool ignoreErrors)
    {
        (void)ignoreErrors;
        return true;
    }
};
