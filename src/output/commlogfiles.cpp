/*
 * Takes the log files from start to end: a start from the dialog or a script settles the options
 * and goes on to openLogFiles, writeToLogFile then adds each text, and stopLogging writes the
 * footers and closes. m_loggingState ties these together: both start methods do nothing while it
 * is on, and writing and stopping do nothing unless it is on. A failure that is reported takes the
 * same path everywhere: close the writers, set the state to off, then tell the user through the
 * host.
 */
#include "output/commlogfiles.h"

#include "core/pathutil.h"
#include "output/logformat.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString kOverwriteQuestion = QStringLiteral(
    "There is already a file with the same name for at least one log file representation (ASCII, HEX, decimal or "
    "binary). Do you want to overwrite the file(s)?");

QString failureDescription(const OutputFileError& error)
{
    return error.badFileName() ? QStringLiteral("illegal file path or not allowed to access") : error.description();
}

} // namespace

// Without a host the built-in m_noHost takes its place, so m_host is never null and is used
// unchecked.
CommLogFiles::CommLogFiles(UserOptions& options, const Tweaks& tweaks, LogFileHost* host)
    : m_options(options), m_tweaks(tweaks), m_host(host ? host : &m_noHost)
{
}

CommLogFiles::~CommLogFiles()
{
    // Whoever served the run may be gone: the files get their footers quietly.
    m_host = &m_noHost;
    // m_noHost returns an empty time stamp, so these footers are built without one. With logging
    // already off the call returns at once.
    stopLogging(true);
}

bool CommLogFiles::logRepresentationEnabled(int representation) const
{
    return representation >= 0 && representation < kRepresentationCount &&
           m_options.logFile.logRepresentationEnabled[static_cast<size_t>(representation)];
}

// Writers are made on first use and kept for later runs; this object owns them, so callers must
// not delete the pointer.
ClOutputFile* CommLogFiles::getLogOutputFile(int representation)
{
    if (representation < 0 || representation >= kRepresentationCount)
        return nullptr;
    auto& writer = m_logOutputFiles[static_cast<size_t>(representation)];
    if (!writer)
        writer = std::make_unique<ClOutputFile>();
    return writer.get();
}

void CommLogFiles::splitLogFileBasePath(const QString& path, QString& folder, QString& base)
{
    folder = getDirectoryFromPath(path);
    base = removeFileExtension(getFileNameFromPath(path));
    static const QStringList suffixes = {QStringLiteral("_asc"), QStringLiteral("_hex"), QStringLiteral("_dec"),
                                         QStringLiteral("_bin")};
    // Example: run_hex.txt gives the base run. Only one suffix goes, and only in lower case:
    // run_asc_hex gives run_asc. The length test keeps a name that is nothing but _asc from
    // becoming empty.
    if (base.size() >= 5)
        for (const QString& suffix : suffixes)
            if (base.endsWith(suffix)) {
                base.chop(suffix.size());
                break;
            }
}

// Representation 1 in RTF format with the base run gives run_hex.rtf. RTF is tested first because
// the next test takes every other positive format as HTML.
QString CommLogFiles::getLogFileName(int representation, int format, const QString& base)
{
    static const char* const suffixes[] = {"_asc", "_hex", "_dec", "_bin"};
    QString name = base.trimmed();
    if (representation >= 0 && representation < kRepresentationCount)
        name += QLatin1String(suffixes[representation]);
    if (format == LOGFORMAT_RTF)
        name += QStringLiteral(".rtf");
    else if (format > 0)
        name += QStringLiteral(".htm");
    else
        name += QStringLiteral(".txt");
    return name;
}

// The state changes before the refresh, so a host that asks for it while redrawing gets the new
// one.
void CommLogFiles::setLoggingState(int state, bool refresh)
{
    m_loggingState = state;
    if (refresh && !m_host->quitRequested())
        m_host->refreshMainScreenStatus();
}

QString CommLogFiles::startStopText(int representation, bool stopped)
{
    return getLogStartStopText(representation, stopped, m_host->currentTimeStampText());
}

// Goes through all four writers, whatever the options select at that moment.
void CommLogFiles::closeAllIgnoringErrors()
{
    for (int representation : kFileOrder)
        getLogOutputFile(representation)->CloseFile(true);
}

void CommLogFiles::startLoggingWithDialog()
{
    if (m_loggingState == LOGGING_ON)
        return;
    for (;;) {
        if (!m_host->showStartLoggingDialog())
            return;
        if (!m_options.logFile.logAppendMode) {
            bool exists = false;
            for (int representation : kFileOrder)
                if (logRepresentationEnabled(representation))
                    exists = exists || QFileInfo(getLogFileName(representation, m_options.logFile.logFormat,
                                                                m_options.paths.logBaseFilePath))
                                           .isFile();
            // After No the dialog opens again, so another name can be chosen; cancelling it leaves
            // the loop without logging.
            if (exists && !m_host->confirmOverwrite(kOverwriteQuestion))
                continue;
        }
        openLogFiles();
        return;
    }
}

bool CommLogFiles::startLoggingFromScript(const QString& baseFilePath, bool appendData,
                                          const QString& representations, int format, bool highspeed,
                                          bool noHeader)
{
    // True without any change: the running log keeps its files and the arguments are dropped.
    if (m_loggingState == LOGGING_ON)
        return true;
    LogFileOptions& log = m_options.logFile;
    // The arguments overwrite the program's own log options, and nothing here puts the old values
    // back. There is no question about existing files on this path.
    m_options.paths.logBaseFilePath = baseFilePath;
    log.logAppendMode = appendData;
    const QString letters = representations.toUpper();
    // Same order as the representation numbers: "ab" switches on ASCII (0) and Binary (3) and
    // switches the other two off.
    static const char kLetters[] = {'A', 'H', 'D', 'B'};
    for (int i = 0; i < kRepresentationCount; ++i)
        log.logRepresentationEnabled[static_cast<size_t>(i)] = letters.contains(QLatin1Char(kLetters[i]));
    log.logFormat = std::clamp(format, 0, 2);
    log.logDisablesCommWindow = highspeed;
    log.logNoHeaders = noHeader;
    return openLogFiles();
}

bool CommLogFiles::openLogFiles()
{
    m_rtfLogProlog = buildRtfLogProlog(m_options, m_tweaks);
    const int mode = m_options.logFile.logAppendMode ? ClOutputFile::kDelayedFlush
                                                     : ClOutputFile::kDelayedFlush | ClOutputFile::kNewFile;
    try {
        // All files are opened before the first header is written, so a name that fails ends the
        // start while no header is out yet.
        for (int representation : kFileOrder)
            if (logRepresentationEnabled(representation))
                getLogOutputFile(representation)
                    ->OpenFile(getLogFileName(representation, m_options.logFile.logFormat,
                                              m_options.paths.logBaseFilePath),
                               mode);
        for (int representation : kFileOrder)
            if (logRepresentationEnabled(representation))
                writeLogFileHeader(m_options, m_rtfLogProlog, *getLogOutputFile(representation),
                                   startStopText(representation, false));
    } catch (const OutputFileError& error) {
        // Logging is off before the message box appears, so a text that arrives while the box is
        // open is not sent to the closed files.
        closeAllIgnoringErrors();
        setLoggingState(LOGGING_OFF, true);
        m_host->showLogError(QStringLiteral("Failed to create log file(s) - ") + failureDescription(error));
        return false;
    }
    setLoggingState(LOGGING_ON, true);
    return true;
}

void CommLogFiles::writeToLogFile(int representation, int style, const QString& text)
{
    if (m_loggingState != LOGGING_ON || !logRepresentationEnabled(representation))
        return;
    QString copy = text;
    if (m_options.logFile.logFormat > 0)
        formatLogText(m_options, representation, style, m_options.logFile.logFormat, copy);
    // The end-of-file character would end the file for some readers.
    if (representation == 0)
        copy.replace(QChar(26), QChar(127));
    try {
        getLogOutputFile(representation)->WriteInFile(copy, false);
    } catch (const OutputFileError& error) {
        // A failure in one file ends logging in all of them; later texts return at the state test
        // above.
        closeAllIgnoringErrors();
        setLoggingState(LOGGING_OFF, true);
        m_host->showLogError(QStringLiteral("Error while writing to log file(s) - ") + failureDescription(error) +
                             QStringLiteral(". Logging has been stopped."));
    }
}

// The selection is read from the options again, so it has to stay as it was at openLogFiles for
// each opened file to get its footer and be closed.
bool CommLogFiles::stopLogging(bool ignoreErrors)
{
    if (m_loggingState != LOGGING_ON)
        return true;
    if (ignoreErrors) {
        for (int representation : kFileOrder)
            if (logRepresentationEnabled(representation)) {
                // The try stands inside the loop, so a footer that fails does not cost the other
                // files theirs.
                try {
                    writeLogFileFooter(m_options, *getLogOutputFile(representation),
                                       startStopText(representation, true));
                } catch (const OutputFileError&) {
                    // The caller ends logging whatever happens (the program or the run
                    // is closing) and asked not to hear of it: the footer is left out.
                }
            }
        for (int representation : kFileOrder)
            if (logRepresentationEnabled(representation))
                getLogOutputFile(representation)->CloseFile(true);
        setLoggingState(LOGGING_OFF, true);
        return true;
    }
    // Here one try spans both loops: the first failure skips the remaining footers, and
    // closeAllIgnoringErrors then closes the files.
    try {
        for (int representation : kFileOrder)
            if (logRepresentationEnabled(representation))
                writeLogFileFooter(m_options, *getLogOutputFile(representation), startStopText(representation, true));
        for (int representation : kFileOrder)
            if (logRepresentationEnabled(representation))
                getLogOutputFile(representation)->CloseFile(false);
    } catch (const OutputFileError& error) {
        closeAllIgnoringErrors();
        setLoggingState(LOGGING_OFF, true);
        m_host->showLogError(QStringLiteral("Error while closing log file(s) - ") + failureDescription(error));
        return false;
    }
    setLoggingState(LOGGING_OFF, true);
    return true;
}
