// Members of TN that reach the rest of the program: the project, logging, comments and
// the communication windows, time stamps, the display filter, the script's boxes, the
// options files, program values and the environment, key states, starting programs,
// the window's layout and Output tab, and the text the windows and the Receive
// Sequence comments produced.
#include "scripting/scriptapp.h"

#include "scripting/commands/commandtext.h"
#include "scripting/scripthost.h"

#include "comm/engineinterfaces.h"
#include "comm/viewbuffers.h"
#include "core/pathutil.h"
#include "core/representation.h"
#include "core/sequencelists.h"
#include "model/loggingservices.h"
#include "model/productinfo.h"
#include "output/commlogfiles.h"
#include "platform/vbscript/datetime.h"
#include "platform/vbscript/dialoghost.h"
#include "settings/programoptions.h"
#include "settings/projecthost.h"
#include "settings/projectlifecycle.h"

#include <QDateTime>
#include <QFileInfo>

namespace {

// Each number goes to commandError, or to the check that precedes it, together with the method it
// belongs to.
constexpr int kHelpOpenProject = 54;
constexpr int kHelpStartLogging = 60;
constexpr int kHelpStopLogging = 61;
constexpr int kHelpTimeStamp = 71;
constexpr int kHelpContentsFilter = 83;
constexpr int kHelpInputBox = 89;
constexpr int kHelpMsgBox = 96;
constexpr int kHelpLoadOptions = 76;
constexpr int kHelpSaveOptions = 77;

const QString kQuote = QStringLiteral("\"");
const QString kCrLf = QStringLiteral("\r\n");
// Shared by loading and saving, so both dialogs offer the same kind of file. The part before the
// bar is the label, the part after it the pattern.
const QString kOptionsFilter = QStringLiteral("Travinel Program Settings (*.xml)|*.xml");
const QString kOnlyWhenStopped =
    QStringLiteral("Only allowed when the communication is stopped. Use the TN.StopCommunication() method before "
                   "loading program options.");

using P = vbs::HostParam;
using T = vbs::ParamType;
using V = vbs::Variant;

// Short form for optional String parameters; without a value the default is an empty string. Names
// must be Latin-1, as they are converted with fromLatin1.
P text(const char* name, const QString& value = QString())
{
    return P::optionalParam(QString::fromLatin1(name), T::String, V(value));
}
P flag(const char* name, bool value) { return P::optionalParam(QString::fromLatin1(name), T::Boolean, V(value)); }

// The result has whole seconds only. GetTravinelTimeStamp therefore carries the milliseconds as a
// separate argument.
QDateTime dateTimeOf(double serial)
{
    const vbs::DateParts d = vbs::splitDate(serial);
    return QDateTime(QDate(d.year, d.month, d.day), QTime(d.hour, d.minute, d.second));
}

// The file name with its three-character extension replaced by ext.
QString withExtension(const QString& path, const QString& ext)
{
    return getDirectoryFromPath(path) + removeFileExtension(getFileNameFromPath(path)) + ext;
}

} // namespace

// Lets the user pick a file and joins the choice into path. On false the error has already been
// reported and path is unchanged, so callers simply return without a message of their own.
bool ScriptApp::chooseFile(const QString& method, int helpId, bool save, const QString& titleSuffix,
                           const QString& filter, const QString& startFolder, const QString& fileName, QString& path)
{
    ScriptFileContext& files = m_host.fileContext();
    // Before the first choice in a run there is no remembered folder, and the dialog starts in the
    // script's folder.
    if (files.lastDialogDirectory.isEmpty())
        files.lastDialogDirectory = files.scriptDirectory;
    // A start folder given by the caller is used for this dialog only. It neither reads nor
    // replaces the remembered folder, so choosing a log file in the log folder does not move the
    // next project dialog there.
    const bool ownFolder = !startFolder.isEmpty();
    const auto choice = m_host.fileChooser().choose({save, QStringLiteral("TN.") + method + titleSuffix, filter,
                                                     ownFolder ? startFolder : files.lastDialogDirectory, fileName});
    // Cancelling counts as an error of the method, so a script can't mistake it for success.
    if (!choice) {
        commandError(method, helpId, QStringLiteral("User aborted"));
        return false;
    }
    if (!ownFolder)
        files.lastDialogDirectory = choice->directory;
    // The parts are joined without a separator, so the chooser must deliver the directory with its
    // trailing one.
    path = choice->directory + choice->fileName;
    return true;
}

QString ScriptApp::resolvePath(const QString& name) const { return m_host.pathResolver().resolve(name); }

// Longer jobs go to methods of their own, short ones are done in the lambda. The lambdas that
// capture p go on using the host's Parts after this method has returned, so that object must live
// as long as the members can be called.
void ScriptApp::addProjectMembers()
{
    const ScriptHost::Parts& p = m_host.parts();

    addMethod(QStringLiteral("OpenProject"), {P::required(QStringLiteral("filePathName"), T::String)},
              [this](vbs::HostCall& c) {
                  openProject(c.string(0));
                  return V();
              });

    // The argument order here is the order in which startLogging takes its parameters; change both
    // together.
    addMethod(QStringLiteral("StartLogging"),
              {P::required(QStringLiteral("baseFilePath"), T::String), flag("appendData", true),
               text("representations", QStringLiteral("AHDB")),
               P::optionalParam(QStringLiteral("format"), T::Integer, V::integer(0)), flag("highspeed", false),
               flag("noHeader", false)},
              [this](vbs::HostCall& c) {
                  startLogging(c.string(0), c.boolean(1), c.string(2), c.integer(3), c.boolean(4), c.boolean(5));
                  return V();
              });

    addMethod(QStringLiteral("StopLogging"), {}, [this, &p](vbs::HostCall&) {
        const QString method = QStringLiteral("StopLogging");
        // Stopping when no log is open does nothing and is no error, so a script may call this in
        // its clean-up without asking first.
        if (p.logging.loggingState() == LOGGING_OFF)
            return V();
        // A script may close only a log that a script call opened. One that the user started stays
        // open and the call is reported as an error.
        if (!logStartedByScript) {
            commandError(method, kHelpStopLogging,
                         QStringLiteral("Cannot stop Logging. Logging was started manually and must be stopped "
                                        "manually, using the 'Stop Communication Logging' menu or toolbar."));
            return V();
        }
        // Cleared before the attempt, so the log no longer counts as the script's even if closing
        // its files fails.
        logStartedByScript = false;
        if (!p.logging.stopLogging(false))
            commandError(method, kHelpStopLogging,
                         QStringLiteral("Error while closing log file(s) ") + kQuote +
                             p.options.values.paths.logBaseFilePath + kQuote);
        return V();
    });

    addMethod(QStringLiteral("AddComment"),
              {text("comment"), flag("timeStampAfterComment", false), flag("lineBreakAndPadding", true)},
              [&p](vbs::HostCall& c) {
                  QString comment = c.string(0);
                  // Placeholders are replaced in the local copy before the line break is added;
                  // the expansion sees only the script's own text.
                  p.access.expandCommentPlaceholders(comment);
                  // One flag controls two things: the CR LF at the end of the text and the padding
                  // argument of printSystemMessage.
                  const bool padded = c.boolean(2);
                  if (padded)
                      comment += kCrLf;
                  p.access.printSystemMessage(comment, padded);
                  // Has to follow the printing, because the new header is meant for what comes
                  // after the comment.
                  if (c.boolean(1))
                      p.access.forceNewHeader();
                  return V();
              });

    addMethod(QStringLiteral("ClearCommWindows"), {}, [&p](vbs::HostCall&) {
        // The shown texts and the view buffers are separate and must both be reset; clearing only
        // one would leave them out of step.
        p.window.clearCommWindowTexts();
        p.comm.views().initCommWindowBuffers();
        return V();
    });

    addMethod(QStringLiteral("GetTravinelTimeStamp"),
              {P::optionalParam(QStringLiteral("myDateTime"), T::Date, V::date(0)),
               P::optionalParam(QStringLiteral("milliSeconds"), T::Integer, V::integer(-1)), flag("trimmed", false)},
              [this, &p](vbs::HostCall& c) {
                  const int ms = c.integer(1);
                  // Only the upper end is refused: 999 passes and 1000 is an error. Negative
                  // values pass too, since -1 is the default for an omitted argument.
                  if (ms >= 1000) {
                      commandError(QStringLiteral("GetTravinelTimeStamp"), kHelpTimeStamp,
                                   QStringLiteral("Illegal value: <milliSeconds> = ") + QString::number(ms));
                      return V(QString());
                  }
                  const double date = c.date(0);
                  // Date 0 is the default and is passed on as an invalid QDateTime, which leaves
                  // the choice of time to getTimeStampText. A script that explicitly passes
                  // midnight of 30 December 1899 gets the same treatment as one that passes
                  // nothing.
                  QString stamp = p.comm.getTimeStampText(date == 0 ? QDateTime() : dateTimeOf(date), ms);
                  if (c.boolean(2))
                      stamp = stamp.trimmed();
                  return V(stamp);
              });

    addMethod(QStringLiteral("SetContentsFilter"), {P::required(QStringLiteral("newContentsFilter"), T::Integer)},
              [this](vbs::HostCall& c) {
                  setContentsFilter(c.integer(0));
                  return V();
              });

    addMethod(QStringLiteral("InputBox2"),
              {P::required(QStringLiteral("prompt"), T::String), P::required(QStringLiteral("title"), T::String),
               text("default")},
              [this](vbs::HostCall& c) {
                  QString answer;
                  // Cancelling returns an empty string, so a script can't tell it from an empty
                  // answer that was confirmed.
                  if (!m_host.dialogs().inputBox(c.string(0), c.string(1), c.string(2), answer))
                      return V(QString());
                  return V(answer);
              });

    addMethod(QStringLiteral("MsgBox2"),
              {P::required(QStringLiteral("prompt"), T::String), P::required(QStringLiteral("buttons"), T::Integer),
               P::required(QStringLiteral("title"), T::String)},
              [this](vbs::HostCall& c) {
                  return V::integer(
                      static_cast<std::int16_t>(m_host.dialogs().messageBox(c.string(0), c.integer(1), c.string(2))));
              });

    addMethod(QStringLiteral("LoadProgramOptions"), {P::required(QStringLiteral("filePathName"), T::String)},
              [this, &p](vbs::HostCall& c) {
                  const QString method = QStringLiteral("LoadProgramOptions");
                  // Tested before the file name is looked at, so no dialog opens while the
                  // communication is running.
                  if (p.view.commRunning()) {
                      commandError(method, kHelpLoadOptions, kOnlyWhenStopped);
                      return V();
                  }
                  QString path = c.string(0);
                  // The extension is set before the file is looked up, so "setup.cfg" leads to a
                  // search for "setup.xml". An empty name is left empty for resolveInputFile and
                  // does not become a bare ".xml".
                  if (!path.isEmpty())
                      path = withExtension(path, QStringLiteral(".xml"));
                  if (!resolveInputFile(path, method, kHelpLoadOptions, kOptionsFilter))
                      return V();
                  // The window is refreshed only after a successful load; a failure is reported
                  // with the path that was tried.
                  if (p.options.loadOptionsFromXmlFile(path))
                      m_host.window().updateAfterOptionsChanged();
                  else
                      commandError(method, kHelpLoadOptions,
                                   QStringLiteral(" Error while reading file ") + kQuote + path + kQuote);
                  return V();
              });

    addMethod(QStringLiteral("SaveProgramOptions"), {P::required(QStringLiteral("filePathName"), T::String)},
              [this, &p](vbs::HostCall& c) {
                  const QString method = QStringLiteral("SaveProgramOptions");
                  if (p.view.commRunning()) {
                      commandError(method, kHelpSaveOptions, kOnlyWhenStopped);
                      return V();
                  }
                  QString path = c.string(0);
                  // Without a name the user is asked, and cancelling ends the call with
                  // chooseFile's error. A given name is resolved like the other script paths.
                  if (path.isEmpty()) {
                      if (!chooseFile(method, kHelpSaveOptions, true, QStringLiteral(" - Save Program Settings As"),
                                      kOptionsFilter, QString(), QString(), path))
                          return V();
                  } else {
                      path = resolvePath(path);
                  }
                  // Done after both branches, so a name typed in the dialog also ends in .xml. The
                  // file written can thus differ from the one chosen: "a.txt" is saved as "a.xml".
                  path = withExtension(path, QStringLiteral(".xml"));
                  if (!p.options.saveOptionsToXmlFile(path))
                      commandError(method, kHelpSaveOptions,
                                   QStringLiteral(" Error while writing file ") + kQuote + path + kQuote);
                  return V();
              });

    // One handler serves both member names, so they can't drift apart.
    const auto environment = [this](vbs::HostCall& c) { return V(getEnvironment(c.string(0))); };
    addMethod(QStringLiteral("GetEnvironment"), {P::required(QStringLiteral("varName"), T::String)}, environment);
    addMethod(QStringLiteral("GetEnvironmentVariable"), {P::required(QStringLiteral("varName"), T::String)},
              environment);

    addMethod(QStringLiteral("GetKeyState"), {P::required(QStringLiteral("nVirtKey"), T::Long)},
              [this](vbs::HostCall& c) { return V::integer(m_host.keyState().keyState(c.longValue(0))); });

    addMethod(QStringLiteral("ShellRun"),
              {P::required(QStringLiteral("shOperation"), T::String), P::required(QStringLiteral("shFile"), T::String),
               text("shParameters"), text("shDirectory"),
               P::optionalParam(QStringLiteral("shShowCmd"), T::Long, V::longValue(10))},
              [this](vbs::HostCall& c) { return V::longValue(shellRun(c.string(0), c.string(1), c.string(2), c.string(3))); });

    addMethod(QStringLiteral("SetWindowLayout"), {text("layout", QStringLiteral("SD"))}, [this, &p](vbs::HostCall& c) {
        // Upper case makes "sd" work like "SD". Each letter shows its part and a missing letter
        // hides it: "S" shows the sequences and hides documentation and script, while a text with
        // neither letter hides both.
        const QString layout = c.string(0).toUpper();
        p.project.setSequenceVisibility(layout.contains(QLatin1Char('S')));
        m_host.window().setDocAndScriptVisibility(layout.contains(QLatin1Char('D')));
        return V();
    });

    addMethod(QStringLiteral("SetUserOutput"),
              {P::required(QStringLiteral("Text"), T::String), flag("rtfFormat", false), flag("append", true),
               flag("readFromFile", false)},
              [this](vbs::HostCall& c) {
                  QString output = c.string(0);
                  const bool fromFile = c.boolean(3);
                  // Only a file name is resolved against the script's paths. Plain text must go
                  // through unchanged, and an empty name would otherwise turn into some path.
                  if (fromFile && !output.isEmpty())
                      output = resolvePath(output);
                  // With empty output append is switched off, although it is true by default. A
                  // call with just an empty text therefore replaces the tab's content instead of
                  // adding nothing to it.
                  m_host.window().SetUserOutput(output, c.boolean(1), c.boolean(2) && !output.isEmpty(), fromFile);
                  return V();
              });

    addMethod(QStringLiteral("GetCommWindowData"), {text("representation", QStringLiteral("A"))},
              [&p](vbs::HostCall& c) {
                  int view = 0;
                  // An unknown letter gives an empty string without an error, in contrast to the
                  // GetData members of the events.
                  if (!parseRepresentationLetter(view, c.string(0)))
                      return V(QString());
                  return V(p.comm.views().takeScriptCommWindowData(view));
              });

    addMethod(QStringLiteral("GetReceiveComments"), {},
              [&p](vbs::HostCall&) { return V(p.access.getReceiveComments()); });
}

// Ends a running communication, finds the path and opens the project. It is refused inside the
// event callbacks, before anything has been changed.
void ScriptApp::openProject(const QString& filePathName)
{
    const QString method = QStringLiteral("OpenProject");
    if (!checkNotInsideEvent(method, kHelpOpenProject))
        return;
    const ScriptHost::Parts& p = m_host.parts();
    // From here on the communication no longer counts as started by the script. It is stopped
    // before the file is chosen, so a user who cancels the dialog keeps the old project but with
    // the communication stopped.
    commStartedByScript = false;
    if (p.view.commRunning())
        p.comm.stopCommunication();
    QString path;
    if (filePathName.isEmpty()) {
        if (!chooseFile(method, kHelpOpenProject, false, QStringLiteral(" - Select a project file"),
                        QStringLiteral("Travinel Project Files (*.ptp)|*.ptp"), QString(), QString(), path))
            return;
    } else {
        path = resolvePath(filePathName);
    }
    const QString base = getDirectoryFromPath(path) + removeFileExtension(getFileNameFromPath(path));
    // With its suffix: the name given loses one extension, not one more ("data.v12.ptp").
    const bool opened = p.lifecycle.openProject(base + QStringLiteral(".ptp"), false, false);
    // The new project's display filter stays after the run.
    savedContentsFilter = p.options.values.ContentFilter;
    // The filter has been taken over by now in either case; after a failure it is whatever filter
    // the options currently hold.
    if (!opened)
        commandError(method, kHelpOpenProject, QStringLiteral("Failed to open the project file ") + base +
                                                   QStringLiteral(".ptp"));
}

// Closes the script's previous log, determines the base path, checks the format and then starts
// the new log. The order matters to callers: an error in a later step leaves the earlier log
// closed.
void ScriptApp::startLogging(const QString& baseFilePath, bool appendData, const QString& representations, int format,
                             bool highspeed, bool noHeader)
{
    const QString method = QStringLiteral("StartLogging");
    const ScriptHost::Parts& p = m_host.parts();
    // A reference into the options, not a copy: the messages and the dialog below see the value
    // current at that moment, including changes made while the old log is closed.
    QString& logBase = p.options.values.paths.logBaseFilePath;
    // A log that is still open must be closed first, and only if the script owns it. One started
    // by hand is left running and the call ends here.
    if (p.logging.loggingState() != LOGGING_OFF) {
        if (!logStartedByScript) {
            commandError(method, kHelpStartLogging,
                         QStringLiteral("Cannot close old log file. Logging was started manually and must be stopped "
                                        "manually, using the 'Stop Communication Logging' menu or toolbar."));
            return;
        }
        // Ownership is given up before closing, as in StopLogging; it returns only when the new
        // log has started.
        logStartedByScript = false;
        if (!p.logging.stopLogging(false)) {
            commandError(method, kHelpStartLogging,
                         QStringLiteral("Error while closing old log file(s) ") + kQuote + logBase + kQuote);
            return;
        }
    }
    QString base;
    // The dialog starts where the last log was written, or in the script's folder if there has
    // been none, and offers the last base name. As this folder is passed explicitly, the
    // remembered dialog folder stays as it is.
    if (baseFilePath.isEmpty()) {
        QString chosen;
        if (!chooseFile(method, kHelpStartLogging, true, QStringLiteral(" - Select log file directory and base name"),
                        QStringLiteral("All Files (*.*)|*.*"),
                        logBase.isEmpty() ? m_host.fileContext().scriptDirectory : getDirectoryFromPath(logBase),
                        getFileNameFromPath(logBase), chosen))
            return;
        // The user picks a file, but logging needs a base path, so the chosen name is split and
        // reduced to folder and base name. A name given by the script skips this and is only
        // resolved.
        QString folder, name;
        CommLogFiles::splitLogFileBasePath(chosen, folder, name);
        base = folder + name;
    } else {
        base = resolvePath(baseFilePath);
    }
    // True is -1 in VBScript, so a script that passes True for the format gets 1, the .htm file.
    if (format == -1)
        format = 1;
    // After the mapping only 0, 1 and 2 remain valid; -2 or 3 is reported and no new log is
    // started.
    if (format < 0 || format > 2) {
        commandError(method, kHelpStartLogging, QStringLiteral("format must be 0 (.txt), 1 (.htm) or 2 (.rtf)."));
        return;
    }
    // Only a successful start makes the log the script's own, which is what later allows
    // StopLogging or another StartLogging to close it.
    if (p.logging.startLoggingFromScript(base, appendData, representations, format, highspeed, noHeader))
        logStartedByScript = true;
    else
        commandError(method, kHelpStartLogging,
                     QStringLiteral("Failed to start logging using log file path ") + kQuote + base + kQuote);
}

// Changes the filter in the program options and then the labels that depend on it. The options are
// the only place it is stored here, so openProject can read the current filter from them.
void ScriptApp::setContentsFilter(int newContentsFilter)
{
    if (newContentsFilter < 0 || newContentsFilter > 3) {
        commandError(QStringLiteral("SetContentsFilter"), kHelpContentsFilter,
                     QStringLiteral("Illegal value for <newContentsFilter>. Valid range is from 0 to 3."));
        return;
    }
    const ScriptHost::Parts& p = m_host.parts();
    // Setting the same value again skips the label update, so a script may call this repeatedly at
    // little cost.
    if (p.options.values.ContentFilter == newContentsFilter)
        return;
    p.options.values.ContentFilter = newContentsFilter;
    // Must come after the assignment, so that the labels are set with the new filter already in
    // the options.
    p.window.setAdditionalClickLabels();
}

// Tries the program's own keywords first and the environment variables second. Values that may be
// costly are passed as functions, so expandEnvironmentKeywords can fetch them when a keyword asks
// for them. They refer to p and must not be kept beyond this call.
QString ScriptApp::getEnvironment(const QString& varName)
{
    // An empty name ends here and reaches neither the keywords nor the environment.
    if (varName.isEmpty())
        return {};
    const ScriptHost::Parts& p = m_host.parts();
    EnvironmentKeywordContext context;
    context.productName = getProductName();
    context.versionText = getVersionText();
    context.scriptDirectory = m_host.fileContext().scriptDirectory;
    context.lastDialogDirectory = m_host.fileContext().lastDialogDirectory;
    context.portLines = [&p] { return p.access.serialPortLines(); };
    context.sendSequences = [&p] {
        std::vector<EnvironmentKeywordContext::Sequence> all;
        // Each entry holds the name, the data as hexadecimal text and a third value, which is
        // fixed at 1 for send sequences.
        for (const SendSequenceRecord& r : p.lists.sendSequences())
            all.push_back({r.name, r.sequence.getSeqRepresentation(REPR_HEX, true), 1});
        return all;
    };
    context.receiveSequences = [&p] {
        std::vector<EnvironmentKeywordContext::Sequence> all;
        // Same layout as for the send sequences, but the third value is the record's own active
        // setting.
        for (const ReceiveSequenceRecord& r : p.lists.receiveSequences())
            all.push_back({r.name, r.sequence.getSeqRepresentation(REPR_HEX, true), r.active});
        return all;
    };
    const QString expanded = expandEnvironmentKeywords(varName, context);
    // A keyword hides an environment variable of the same name. A keyword whose value is empty is
    // not told apart from an unknown one, and the search goes on in the environment.
    if (!expanded.isEmpty())
        return expanded;
    // A variable that does not exist gives an empty string and no error, so scripts can't tell it
    // from one that is set but empty.
    return lookupEnvironmentVariable(m_host.environment(), varName).value_or(QString());
}

// Works out target and working folder, then either starts the program and returns at once or waits
// for it. The result comes from the runner in both cases, narrowed to the 32 bits of a VBScript
// Long.
std::int32_t ScriptApp::shellRun(const QString& operation, const QString& file, const QString& parameters,
                                 const QString& directory)
{
    // Relative names are the script folder's; a bare name that is no file there is a
    // program on the PATH.
    QString target = file;
    // Links must skip path resolution, which would treat them as file names. Anything containing
    // "://" counts, and mailto: in upper or lower case.
    const bool isLink = file.contains(QLatin1String("://")) || file.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
    if (!isLink && !file.isEmpty()) {
        const QString resolved = resolvePath(file);
        const bool bare = !file.contains(QLatin1Char('/')) && !file.contains(QLatin1Char('\\'));
        // "notepad.exe" is passed on as it stands unless the script folder has such a file, so the
        // system can search for it. With a slash or backslash, as in "tools\run.exe", the resolved
        // path is used even if nothing exists there, and a failure then concerns that exact path.
        target = bare && !QFileInfo::exists(resolved) ? file : resolved;
    }
    // Without a directory the program starts in the script's folder; a given one is resolved like
    // a file name.
    const QString folder = directory.isEmpty() ? m_host.fileContext().scriptDirectory : resolvePath(directory);
    const ShellOperation op = parseShellOperation(operation);
    ShellRunner& runner = m_host.shellRunner();
    // Only this way passes the operation text on. The waiting way below takes the timeout from the
    // parsed operation instead.
    if (!op.wait)
        return static_cast<std::int32_t>(runner.start(operation, target, parameters, folder));
    // The program runs while the main loop goes on: data keep coming in and a stop
    // ends the wait.
    return static_cast<std::int32_t>(runner.startAndWait(target, parameters, folder, op.timeoutMs, [this](int maxWaitMs) {
        // The runner calls this again and again while it waits. The step comes first and the test
        // after it, so a stop that arrives during the step is noticed at once; returning true
        // tells the runner to give up waiting.
        waitStep(maxWaitMs);
        return !mayWait();
    }));
}
