/*
 * Lets a script be edited in a program outside Travinel by way of a temporary copy. Opening writes
 * the copy and runs the "open:" lines of the control text; syncing runs the "save:" lines and
 * loads the copy back if it differs from m_stamp, the state last written or read. A non-empty
 * m_tempFile marks an edit under way, and m_editor holds the process that keys, activation and
 * "endtask" are meant for. Sleeps, waits and polling block the calling thread.
 */
#include "scripting/externalscripteditor.h"

#include "core/ansi.h"
#include "model/optionvalues.h"
#include "platform/system/userprocess.h"
#include "scripting/editorcommandline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

const QString kEditorTitle = QStringLiteral("Travinel External Editor");
constexpr int kCopyPollMs = 20;

// The text as the copy holds it: Linux editors expect LF line ends and UTF-8.
QByteArray copyBytes(const QString& text)
{
    QString lf = text;
    // The pairs go first: replacing single CRs first would turn each CR LF into two line ends.
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lf.replace(u'\r', u'\n');
    return lf.toUtf8();
}

// The copy's text; a copy that is no UTF-8 was saved in the ANSI code page.
QString copyText(const QByteArray& bytes)
{
    // Stateless makes a character cut off at the end count as an error; otherwise the decoder
    // would hold it back for a further call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = ansi::toUnicode(bytes);
    return text;
}

// Used for comparing only, so that a difference in line ends alone does not count as an edit.
QString withLf(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

// "sleep [ms]": a number rounds half to even and is held to 0..max; anything else is 100.
int sleepMilliseconds(const QString& rest, int max)
{
    bool ok = false;
    const double value = rest.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return 100;
    const double rounded = std::nearbyint(value);
    // Held to the range before the cast, because casting a double that an int cannot hold is
    // undefined. 2.5 gives 2, and -5 gives 0.
    return static_cast<int>(std::clamp(rounded, 0.0, static_cast<double>(max)));
}

} // namespace

// A desktop passed in stays the caller's and must outlive this object; with null, an
// XdotoolDesktop is made and owned here.
ExternalScriptEditor::ExternalScriptEditor(const UserOptions& options, ExternalEditorHost& host,
                                           EditorDesktop* desktop)
    : m_options(options), m_host(host)
{
    if (!desktop) {
        m_ownDesktop = std::make_unique<XdotoolDesktop>();
        desktop = m_ownDesktop.get();
    }
    m_desktop = desktop;
}

// The folder with the copies goes with the program; a running editor is left running.
ExternalScriptEditor::~ExternalScriptEditor() = default;

QString ExternalScriptEditor::tempFolder() const { return m_tempDir ? m_tempDir->path() : QString(); }

// Does not check whether the process still runs, so the id may belong to an editor that has ended
// but was not yet dropped by forgetEndedEditor.
qint64 ExternalScriptEditor::externalEditorProcessId() const { return m_editor ? m_editor->pid() : 0; }

// ---- the external edit -------------------------------------------------------------------------------

bool ExternalScriptEditor::openScriptInExternalEditor()
{
    const bool fresh = m_tempFile.isEmpty();
    bool ok = true;
    // Cleared here as well as in runExternalEditorAction, because making or writing the copy can
    // fail before that is reached, and the cleanup below reads the flag.
    m_programStarted = false;
    if (fresh) {
        ok = makeCopyName();
        if (ok)
            m_host.showTempEditorFile(QFileInfo(m_tempFile).fileName());
    }
    if (ok) {
        // Stored before the action runs, as %LINE% is filled from it.
        m_lineNo = std::max(0, m_host.calcLineNoFromSelection());
        if (externalEditorRunning()) {
            // The editor holds the text already: the copy is not written again.
            ok = runExternalEditorAction(QStringLiteral("goto:"));
        } else {
            m_host.setBusyPointer(true);
            // Whether an editor still has the copy open is not known (it may have
            // handed it to another instance and ended): what it saved comes back
            // first, so writing the copy loses nothing.
            if (!fresh)
                importChangedCopy();
            ok = writeCopy(m_host.scriptEditorText());
            m_host.setBusyPointer(false);
            ok = ok && runExternalEditorAction(QStringLiteral("open:"));
        }
    }
    if (ok)
        return true;
    m_host.showMessageBox({QStringLiteral("Error trying to open script in external editor."), QString(),
                           MessageIcon::Critical, MessageButtons::Ok, false, 0});
    // A copy that an editor may hold stays, so that its changes can still come back.
    if (fresh && !m_programStarted && !externalEditorRunning())
        forgetCopy();
    return false;
}

// True only when a changed copy was loaded. No edit under way, a failed "save:" list and an
// unchanged copy all give false.
bool ExternalScriptEditor::syncFromExternalEditor()
{
    if (m_tempFile.isEmpty())
        return false;
    if (!runExternalEditorAction(QStringLiteral("save:")))
        return false;
    // The "save:" lines may have brought the editor's window to the front.
    m_host.activateMainWindow();
    // Keys reach the editor at once, but it writes the copy a moment later.
    if (m_keysSent)
        waitForCopyChange(kSaveSettleMs);
    return importChangedCopy();
}

bool ExternalScriptEditor::closeExternalEditor()
{
    if (m_tempFile.isEmpty())
        return false;
    // The text first, then the editor is asked to end; failures change neither.
    syncFromExternalEditor();
    runExternalEditorAction(QStringLiteral("close:"));
    // Comes last, because the "close:" lines may still name the copy through %FILE%, and
    // forgetting it deletes the folder it is in.
    forgetCopy();
    return true;
}

void ExternalScriptEditor::gotoLineInExternalEditor(int lineNumber)
{
    m_lineNo = std::max(0, lineNumber);
    if (!m_tempFile.isEmpty())
        runExternalEditorAction(QStringLiteral("goto:"));
}

bool ExternalScriptEditor::externalEditorRunning()
{
    forgetEndedEditor();
    return m_editor != nullptr;
}

// ---- the copy ---------------------------------------------------------------------------------------

bool ExternalScriptEditor::makeCopyName()
{
    if (!m_tempDir) {
        m_tempDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/travinel-editor-XXXXXX"));
        if (!m_tempDir->isValid()) {
            m_tempDir.reset();
            return false;
        }
    }
    // A unique control file gives the copy a name of its own: tn_XXXXXX<script>.vbs.
    QTemporaryFile control(m_tempDir->path() + QStringLiteral("/tn_XXXXXX.tmp"));
    // The control file stays on disk so that its name remains taken; it goes when the folder is
    // removed.
    control.setAutoRemove(false);
    if (!control.open())
        return false;
    QString base = control.fileName();
    // Takes off ".tmp": tn_Ab12Cd.tmp and a script named demo give tn_Ab12Cddemo.vbs.
    base.chop(4);
    m_tempFile = base + m_options.paths.scriptName + QStringLiteral(".vbs");
    return true;
}

bool ExternalScriptEditor::writeCopy(const QString& text)
{
    QFile file(m_tempFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = copyBytes(text);
    const bool written = file.write(bytes) == bytes.size();
    // Closing writes out what is still buffered, so the error state is looked at only afterwards.
    // Reading the copy back then sets m_stamp; without that, this write would later look like a
    // change made by the editor.
    file.close();
    return written && file.error() == QFileDevice::NoError && readCopy(m_stamp);
}

// On false the stamp may be partly filled. Time and size are taken while the file is open, next to
// the content they belong to.
bool ExternalScriptEditor::readCopy(CopyStamp& stamp) const
{
    QFile file(m_tempFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo info(file);
    stamp.modified = info.lastModified();
    stamp.size = info.size();
    stamp.content = file.readAll();
    return file.error() == QFileDevice::NoError;
}

bool ExternalScriptEditor::importChangedCopy()
{
    CopyStamp now;
    // A copy that cannot be read is treated like an unchanged one, so the script's text stays as
    // it is.
    if (!readCopy(now) || now == m_stamp)
        return false;
    m_host.setBusyPointer(true);
    // Fetched before the load replaces it, for the comparison below.
    const QString before = m_host.scriptEditorText();
    const QString text = copyText(now.content);
    m_host.loadScriptEditorText(text);
    m_host.setBusyPointer(false);
    if (withLf(text) != withLf(before))
        m_host.EnableScriptSave();
    m_host.setScriptEditorLock();
    // The stamp compared above is kept, not a newly read one, so a save made by the editor in the
    // meantime still shows as a change next time.
    m_stamp = now;
    return true;
}

// Returns as soon as a readable copy differs from m_stamp. Running out of time is no failure: the
// import that follows finds nothing new.
void ExternalScriptEditor::waitForCopyChange(int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    CopyStamp now;
    while (std::chrono::steady_clock::now() < deadline) {
        if (readCopy(now) && !(now == m_stamp))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(kCopyPollMs));
    }
}

// Ends the edit: the folder is deleted with the copy in it, and the empty name makes the next
// opening start afresh.
void ExternalScriptEditor::forgetCopy()
{
    m_tempFile.clear();
    m_stamp = CopyStamp();
    m_tempDir.reset();
    m_host.showTempEditorFile(QString());
}

// ---- action lists ------------------------------------------------------------------------------------

QString ExternalScriptEditor::getExternalEditorPath() const
{
    const QString& text = m_options.scripting.applicationControlText;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    // The first "path=" line decides, even when it is empty; later ones are not looked at.
    for (const QString& rawLine : text.split(lineEnd)) {
        const QString line = rawLine.trimmed();
        if (!line.startsWith(QStringLiteral("path="), Qt::CaseInsensitive))
            continue;
        QString folder = line.mid(5).trimmed();
        // Returned without a slash, because "/" in front of a bare program name would point to the
        // root folder.
        if (folder.isEmpty())
            return folder;
        // A folder written for Windows ends with a backslash.
        if (folder.endsWith(u'\\'))
            folder.chop(1);
        // The program name is appended directly, so both "/opt/ed" and "/opt/ed\" end up as
        // "/opt/ed/".
        if (!folder.endsWith(u'/'))
            folder += u'/';
        return folder;
    }
    return QString();
}

bool ExternalScriptEditor::runExternalEditorAction(const QString& actionPrefix)
{
    // Both flags describe this list alone. Callers read them afterwards: one to decide whether to
    // wait for the copy, the other whether an editor may hold it.
    m_keysSent = false;
    m_programStarted = false;
    const QString folder = getExternalEditorPath();
    const QString& text = m_options.scripting.applicationControlText;
    // Without a control text there is nothing to run, which counts as success.
    if (text.trimmed().isEmpty())
        return true;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    bool ok = true;
    bool startAttempted = false;
    int failuresAfterStart = 0;
    auto activityError = [&actionPrefix](const QString& line) {
        return QStringLiteral("Error executing the following external editor activity: \r\n") + actionPrefix +
               QStringLiteral(": ") + line;
    };
    for (const QString& rawLine : text.split(lineEnd)) {
        // Repeated for each line, since the editor may end during a sleep; keys must then go
        // nowhere, and a program started next becomes the editor.
        forgetEndedEditor();
        const QString line = rawLine.trimmed();
        if (!line.startsWith(actionPrefix, Qt::CaseInsensitive))
            continue;
        const QString command = line.mid(actionPrefix.size()).trimmed();
        switch (runCommand(command, folder)) {
        case CommandResult::Done:
            break;
        case CommandResult::StartFailed:
            // The remaining lines still run after a failed start, but the list as a whole reports
            // false.
            startAttempted = true;
            showActionError(QStringLiteral("Error executing the following external editor call:\r\n") + folder +
                            command);
            ok = false;
            break;
        case CommandResult::BadKeys:
            // Written wrong, the line can never work: said at once, even after a start.
            showActionError(activityError(line) + QStringLiteral("\r\n") + m_keysProblem);
            return false;
        case CommandResult::Failed:
            if (!startAttempted) {
                showActionError(activityError(line));
                return false;
            }
            // After a program start a single failure is passed over (the program
            // may still be coming up); a second one ends the list.
            if (++failuresAfterStart >= 2)
                return false;
            break;
        }
        // Set after the line was handled, so the tolerance for failures begins with the line after
        // the start.
        if (m_programStarted)
            startAttempted = true;
    }
    return ok;
}

// The words are compared as prefixes in any case, and a command that matches none is started as a
// program.
ExternalScriptEditor::CommandResult ExternalScriptEditor::runCommand(const QString& command, const QString& folder)
{
    const EditorPlaceholders values{m_tempFile, m_lineNo};
    if (command.startsWith(QStringLiteral("sendkeys "), Qt::CaseInsensitive)) {
        // Without an editor the keys would land in whatever window is active, so the line is
        // passed over as done.
        if (!m_editor)
            return CommandResult::Done;
        // sendKeys types into the active window, so the editor's window has to be in front first.
        const EditorDesktop::Result activated = m_desktop->activate(m_editor->pid());
        if (activated != EditorDesktop::Result::Done)
            return desktopResult(activated);
        QList<KeyChord> chords;
        if (!parseSendKeys(substitutePlaceholders(command.mid(9).trimmed(), values), chords, &m_keysProblem))
            return CommandResult::BadKeys;
        const EditorDesktop::Result sent = m_desktop->sendKeys(chords);
        if (sent == EditorDesktop::Result::Done)
            m_keysSent = true;
        return desktopResult(sent);
    }
    if (command.startsWith(QStringLiteral("sleep"), Qt::CaseInsensitive)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(sleepMilliseconds(command.mid(5), kMaxSleepMs)));
        return CommandResult::Done;
    }
    if (command.startsWith(QStringLiteral("endtask"), Qt::CaseInsensitive)) {
        endEditor();
        return CommandResult::Done;
    }
    if (command.startsWith(QStringLiteral("activate"), Qt::CaseInsensitive))
        return m_editor ? desktopResult(m_desktop->activate(m_editor->pid())) : CommandResult::Done;
    return startProgram(command, folder);
}

ExternalScriptEditor::CommandResult ExternalScriptEditor::startProgram(const QString& command, const QString& folder)
{
    QStringList arguments = splitCommandLine(command);
    // An action prefix with nothing after it counts as done.
    if (arguments.isEmpty())
        return CommandResult::Done;
    const EditorPlaceholders values{m_tempFile, m_lineNo};
    for (QString& argument : arguments)
        argument = substitutePlaceholders(argument, values);
    const QString program = folder + arguments.takeFirst();
    int error = 0;
    std::unique_ptr<UserProcess> process = UserProcess::start(program, arguments, error);
    if (!process)
        return CommandResult::StartFailed;
    m_programStarted = true;
    // The first program started becomes the editor; further ones are only kept in m_others until
    // they end.
    if (!m_editor)
        m_editor = std::move(process);
    else
        m_others.push_back(std::move(process));
    return CommandResult::Done;
}

ExternalScriptEditor::CommandResult ExternalScriptEditor::desktopResult(EditorDesktop::Result result)
{
    switch (result) {
    case EditorDesktop::Result::Done:
        return CommandResult::Done;
    case EditorDesktop::Result::Failed:
        return CommandResult::Failed;
    case EditorDesktop::Result::Unavailable:
        break;
    }
    // Keys and activation do nothing here; the user learns it once.
    if (!m_unavailableNoticeShown) {
        m_unavailableNoticeShown = true;
        m_host.showNotice(m_desktop->unavailableReason());
    }
    // Done, not Failed, so that program calls later in the list still run on a desktop without
    // keys.
    return CommandResult::Done;
}

void ExternalScriptEditor::forgetEndedEditor()
{
    if (m_editor && !m_editor->running())
        m_editor.reset();
    std::erase_if(m_others, [](const std::unique_ptr<UserProcess>& p) { return !p->running(); });
}

void ExternalScriptEditor::endEditor()
{
    if (!m_editor)
        return;
    // SIGTERM only: an editor with unsaved text may still ask its user.
    m_editor->terminate();
    // An editor that has not ended in time moves to m_others, where it is kept until it does.
    // m_editor is empty either way, so the next opening starts a new one.
    if (!m_editor->waitEnded(kEndWaitMs))
        m_others.push_back(std::move(m_editor));
    m_editor.reset();
}

void ExternalScriptEditor::showActionError(const QString& text)
{
    m_host.showMessageBox({text, kEditorTitle, MessageIcon::Critical, MessageButtons::Ok, false, kHelpContext});
}
