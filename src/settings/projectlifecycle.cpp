/*
 * Carries projects and scripts between their files and the running program: the sequence lists,
 * the option values and the window behind ProjectHost. Opening a project reads into a detached
 * content first, then takes a snapshot, fills the lists and loads the documentation, and puts the
 * snapshot back when that fails. Saving builds the bytes from a copy of the open project and
 * commits the project file last, with the documentation already swapped in. A script is likewise
 * read in full before it replaces the loaded one. Read and write failures are shown through the
 * host and returned as false.
 */
#include "projectlifecycle.h"

#include "settings/programoptions.h"
#include "settings/projecthost.h"
#include "settings/projectpaths.h"
#include "settings/scriptfile.h"

#include "core/internalerror.h"
#include "core/pathutil.h"
#include "core/sequencelimits.h"
#include "core/sequencelists.h"
#include "platform/system/files.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cerrno>
#include <exception>
#include <vector>


namespace {

const QString kModule = QStringLiteral("ProgramSettings");
const QString kProjectSuffix = QStringLiteral(".ptp");
const QString kNotesSuffix = QStringLiteral(".ptn");
const QString kScriptSuffix = QStringLiteral(".pts");
// The tail of the script that goes with a project: for demo.ptp it is demo_auto.pts, which
// openProject can load along with the project.
const QString kAutoScriptSuffix = QStringLiteral("_auto.pts");

// Busy pointer until released or destroyed, so every way out restores it.
class BusyPointer {
public:
    explicit BusyPointer(OptionsHost& host) : m_host(host) { m_host.setBusyPointer(true); }
    ~BusyPointer() { release(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
    // May be called early and more than once: the flag lets the pointer be reset a single time, so
    // the destructor does nothing after an early release. Callers release before they show an
    // error, so the message box does not appear under a busy pointer.
    void release()
    {
        if (m_busy)
            m_host.setBusyPointer(false);
        m_busy = false;
    }

private:
    OptionsHost& m_host;
    bool m_busy = true;
};

// The existing file of that name whatever the case of its suffix, else the
// name with the suffix as given (for messages and for "no such file").
QString existingOrPlain(const QString& folder, const QString& name, const QString& suffix)
{
    const QString found = findFileIgnoringSuffixCase(folder, name, suffix);
    // The parts are joined as they are, so the folder has to bring its own trailing separator.
    return found.isEmpty() ? folder + name + suffix : found;
}

// The documentation file is replaced together with the project file: its new content
// is written beside it first, then swapped in with the old content kept under a
// second name, so that a project file that fails to commit can take the old
// documentation back. Whatever is left over goes when the object does.
class DocumentationSwap {
public:
    explicit DocumentationSwap(QString target) : m_target(std::move(target)) {}
    DocumentationSwap(const DocumentationSwap&) = delete;
    DocumentationSwap& operator=(const DocumentationSwap&) = delete;
    // After a successful save this deletes the old content under its second name; after a failure
    // it also deletes a staging file that was not swapped in. A kept file that undo could not move
    // back is spared.
    ~DocumentationSwap()
    {
        removeIfSet(m_staging);
        if (!m_keepKept)
            removeIfSet(m_kept);
    }

    // A new empty file beside the target for the documentation to be written to,
    // created exclusively with the target's permissions (the default ones when there
    // is no target); empty when it cannot be made.
    QString createStaging()
    {
        // A name that is already taken leads to another random one, up to 16 tries. Any other
        // error ends the attempt at once, as it does not come from the choice of name.
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QString path = uniqueName();
            const int error = createEmptyFileExclusively(path, m_target);
            if (error == EEXIST)
                continue;
            if (error != 0)
                return {};
            // Recorded only after the exclusive creation succeeded, so the destructor does not
            // remove a file that something else made under that name.
            m_staging = path;
            return path;
        }
        return {};
    }

    // Puts what the staging file holds in place: a written file replaces the target,
    // a staging file that was removed (no documentation) removes it, one left empty
    // (the host keeps no documentation) leaves it. False when nothing changed.
    bool swapIn()
    {
        // The state of the staging file tells what the host did with it, so this must run after
        // SaveDocumentation.
        const QFileInfo staged(m_staging);
        const bool written = staged.exists() && staged.size() > 0;
        // m_replaced stays false on this way out, so a later undo has nothing to take back.
        if (staged.exists() && !written) {
            removeIfSet(m_staging);
            return true;
        }
        const QFileInfo target(m_target);
        // exists() follows a link and is false for one whose target is gone, so the link itself is
        // asked about too.
        if (target.exists() || target.isSymLink()) {
            // The old content needs its second name before the target changes; without it undo
            // would have nothing to bring back.
            if (!keepOld())
                return false;
        }
        if (written) {
            if (renameReplacing(m_staging, m_target) != 0)
                return false;
            // The staging file now bears the target's name. Forgetting the old path leaves the
            // destructor nothing to remove.
            m_staging.clear();
            m_replaced = true;
            return true;
        }
        if (!m_kept.isEmpty() && !QFile::remove(m_target))
            return false;
        m_replaced = true;
        return true;
    }

    // After swapIn: the old target comes back (or, when there was none, the new one
    // goes again).
    bool undo()
    {
        if (!m_replaced)
            return true;
        if (m_kept.isEmpty())
            return QFile::remove(m_target);
        // Renaming the kept file over the target brings the old content back and uses up the
        // second name in one step.
        if (renameReplacing(m_kept, m_target) != 0) {
            // The only copy of the old documentation now: it stays.
            m_keepKept = true;
            return false;
        }
        m_kept.clear();
        return true;
    }
    QString keptPath() const { return m_kept; }

private:
    QString uniqueName() const
    {
        // The name extends the target's own path, so the later renames stay within one directory.
        // Eight random hex digits set it apart, as in demo.ptn.00c41f7a.tmp.
        return m_target + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    }
    // The old target under a second name: a hard link, else a copy (file systems
    // without links), so the target itself never goes missing.
    bool keepOld()
    {
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QString path = uniqueName();
            // Both names share one file after linking. The second still holds the old content
            // later, because swapIn renames over the target or removes its name and does not write
            // into the shared file.
            const int error = linkFile(m_target, path);
            if (error == 0) {
                m_kept = path;
                return true;
            }
            if (error == EEXIST)
                continue;
            // QFile::copy does not overwrite, so a file that already has this name is left alone.
            // A failed copy ends the search, and swapIn then refuses to touch the target.
            if (QFile::copy(m_target, path)) {
                m_kept = path;
                return true;
            }
            return false;
        }
        return false;
    }
    // Forgets the path even when the removal fails; the file then stays on disk and no error is
    // reported.
    static void removeIfSet(QString& path)
    {
        if (!path.isEmpty())
            QFile::remove(path);
        path.clear();
    }

    QString m_target;
    QString m_staging;
    // Second name of the old target; empty until keepOld succeeds, and again after undo has
    // renamed it back.
    QString m_kept;
    bool m_replaced = false;
    bool m_keepKept = false;
};

// Meant for a result with at least one of the two flags set; with neither, the text would end at
// its colon without a reason.
QString readNotice(const QString& name, const ProjectReadResult& result)
{
    QString text = QStringLiteral("Some sequences of project file ") + name + kProjectSuffix
                   + QStringLiteral(" could not be taken over as stored:");
    if (result.specialsRemoved)
        text += QStringLiteral("\r\n- special characters that their list cannot hold were removed");
    if (result.shortened)
        text += QStringLiteral("\r\n- sequences longer than ") + QString::number(SequenceLimits::maximumSequenceLen())
                + QStringLiteral(" characters were shortened");
    return text;
}

} // namespace

// What a read may change before it is sure to succeed.
struct ProjectLifecycle::Snapshot {
    std::vector<SendSequenceRecord> send;
    std::vector<ReceiveSequenceRecord> receive;
    int currentSendSeqIndex = 0;
    int currentReceiveSeqIndex = 0;
    CommSettings comm;
    int contentFilter = 0;
    QString projectDirectory;
    QString projectName;
};

ProjectLifecycle::ProjectLifecycle(ProgramOptions& options, SequenceLists& lists, ProjectHost& host)
    : m_options(options), m_lists(lists), m_host(host)
{
}

// Copies the records themselves, because restoreSnapshot empties the lists before it fills them
// again. The documentation is not included: LoadDocumentation has to leave it as it was when it
// returns false.
ProjectLifecycle::Snapshot ProjectLifecycle::takeSnapshot() const
{
    Snapshot s;
    s.send.assign(m_lists.sendSequences().begin(), m_lists.sendSequences().end());
    s.receive.assign(m_lists.receiveSequences().begin(), m_lists.receiveSequences().end());
    s.currentSendSeqIndex = m_lists.currentSendSeqIndex;
    s.currentReceiveSeqIndex = m_lists.currentReceiveSeqIndex;
    s.comm = m_options.values.comm;
    s.contentFilter = m_options.values.ContentFilter;
    s.projectDirectory = m_options.values.paths.projectDirectory;
    s.projectName = m_options.values.paths.projectName;
    return s;
}

// Makes room for each position with ensureIndex before writing to it, and sets the current indexes
// once the lists are filled. The channels get the old settings again because emptyProjectState has
// handed them normalised ones. The window is not refreshed here, as callers restore before they
// have refreshed the panes.
void ProjectLifecycle::restoreSnapshot(const Snapshot& s)
{
    m_lists.sendSeq_initList();
    m_lists.receiveSeq_initList();
    for (size_t i = 0; i < s.send.size(); ++i) {
        m_lists.sendSeq_ensureIndex(int(i));
        sendSeq_copyElement(m_lists.sendSequence(int(i)), s.send[i]);
    }
    for (size_t i = 0; i < s.receive.size(); ++i) {
        m_lists.receiveSeq_ensureIndex(int(i));
        receiveSeq_copyElement(m_lists.receiveSequence(int(i)), s.receive[i]);
    }
    m_lists.currentSendSeqIndex = s.currentSendSeqIndex;
    m_lists.currentReceiveSeqIndex = s.currentReceiveSeqIndex;
    m_options.values.comm = s.comm;
    m_options.values.ContentFilter = s.contentFilter;
    m_options.values.paths.projectDirectory = s.projectDirectory;
    m_options.values.paths.projectName = s.projectName;
    m_options.host().applyChannelSettings(m_options.values.comm);
}

// The part of a new project that the window does not show yet.
void ProjectLifecycle::emptyProjectState()
{
    // Comes before the lists are emptied, because the dialog stores its selections when it closes.
    m_host.closeFindDialog();
    m_lists.sendSeq_initList();
    m_lists.receiveSeq_initList();
    // The communication settings are cleaned but not reset, so a new project starts with those of
    // the previous one. Of the paths only the project name goes; the directory stays.
    m_options.normalizeCommSettings();
    m_options.values.paths.projectName.clear();
}

// The window's side of a project that was replaced.
void ProjectLifecycle::showProjectState()
{
    // To be called when the lists, the documentation and the project name are final, since the
    // caption and the panes are refreshed from here.
    m_host.resetFindDialogState();
    m_options.host().setWindowCaption();
    m_host.DisableSave();
    m_host.setSequenceVisibility(true);
    m_host.setMainScreenDisplayStatus();
    m_host.RefreshSendSeqList1();
    m_host.RefreshReceiveSeqList1();
    m_host.ResetSequenceDoc();
}

// Does not ask about unsaved changes. The documentation is emptied between the two steps, so that
// ResetSequenceDoc at the end shows the empty one.
void ProjectLifecycle::newProject()
{
    emptyProjectState();
    m_host.clearDocumentation();
    showProjectState();
}

// Puts the entries behind those already in the lists; a base of 0 goes with lists that were just
// emptied. Space is not tested here: the capacities given to the reader keep the entries within
// the lists.
void ProjectLifecycle::appendToLists(const ProjectFileContent& content, int sendBase, int receiveBase)
{
    for (qsizetype i = 0; i < content.sendSequences.size(); ++i) {
        const ProjectSendEntry& e = content.sendSequences[i];
        const int index = sendBase + int(i);
        m_lists.sendSeq_ensureIndex(index);
        SendSequenceRecord& r = m_lists.sendSequence(index);
        r.name = e.name;
        r.sequence.copyFrom(e.sequence);
        r.repeat = qint16(e.repeat);
        r.repeatIntervalMs = e.repeatIntervalMs;
        r.checksumSpec = e.checksumSpec;
    }
    for (qsizetype i = 0; i < content.receiveSequences.size(); ++i) {
        const ProjectReceiveEntry& e = content.receiveSequences[i];
        const int index = receiveBase + int(i);
        m_lists.receiveSeq_ensureIndex(index);
        ReceiveSequenceRecord& r = m_lists.receiveSequence(index);
        r.name = e.name;
        r.sequence.copyFrom(e.sequence);
        // Turns a position in the content into one in the list: with 3 Send Sequences already
        // there, answer 1 becomes 4. A negative one becomes kNoAnswer and is not shifted.
        r.answerIndex = qint16(e.answerIndex >= 0 ? sendBase + e.answerIndex : kNoAnswer);
        r.answerName.clear();
        r.active = qint16(e.active);
        r.comment = e.comment;
        r.lineBreakAfterComment = qint16(e.lineBreakAfterComment);
        r.snapshotTrigger = qint16(e.snapshotTrigger);
        r.stopCommunication = qint16(e.stopCommunication);
        r.timeStampAfterComment = qint16(e.timeStampAfterComment);
        r.checksumSpec = e.checksumSpec;
        r.checksumValidation = qint16(e.checksumValidation);
    }
}

// Replaces the open project or adds the file's sequences to it. Nothing in the lists or settings
// changes until the whole file has been read, so an unreadable file needs no restoring. True also
// when sequences were filtered or shortened, which only brings a notice.
bool ProjectLifecycle::readProjectFile(const QString& path, const QString& name, bool addToExisting)
{
    BusyPointer busy(m_options.host());
    m_host.closeFindDialog();

    // The counts before the read are the bases for everything the file brings: its list positions,
    // its answers and the indexes in its documentation.
    const int sendBase = addToExisting ? m_lists.sendSeqCount() : 0;
    const int receiveBase = addToExisting ? m_lists.receiveSeqCount() : 0;
    // One position less than the list maximum is offered. With a maximum of 100 and 40 Send
    // Sequences in place, adding could bring 59 more.
    const int listSize = m_lists.maximumSequenceListSize() - 1;
    ProjectReadRequest request;
    request.addToExisting = addToExisting;
    request.sendCapacity = listSize - sendBase;
    request.receiveCapacity = listSize - receiveBase;
    request.maximumSequenceLen = SequenceLimits::maximumSequenceLen();

    ProjectFileContent content;
    content.comm = m_options.values.comm;
    content.contentFilter = m_options.values.ContentFilter;
    const ProjectReadResult result =
        readProjectFileContent(existingOrPlain(path, name, kProjectSuffix), request, content);
    if (result.status != ProjectReadStatus::Ok) {
        busy.release();
        // A full list gets a message of its own, and the general error below follows it.
        if (result.status == ProjectReadStatus::SendListFull)
            m_host.showMessage(QStringLiteral("Maximum number of Send Sequences reached"), ListMessageIcon::Critical,
                               QStringLiteral("Send Sequence List"));
        else if (result.status == ProjectReadStatus::ReceiveListFull)
            m_host.showMessage(QStringLiteral("Maximum number of Receive Sequences reached"),
                               ListMessageIcon::Critical, QStringLiteral("Receive Sequence List"));
        QString message = QStringLiteral("Error opening project file ") + name + kProjectSuffix;
        if (result.status == ProjectReadStatus::UnknownVersion)
            message += QStringLiteral(" - unknown project file version");
        m_host.showCriticalMessage(message);
        return false;
    }

    // The documentation lands on the sequences by their list positions, so the
    // lists take the file first; should it fail, they are put back.
    const Snapshot before = takeSnapshot();
    if (!addToExisting) {
        m_lists.sendSeq_initList();
        m_lists.receiveSeq_initList();
    }
    appendToLists(content, sendBase, receiveBase);
    // These must be the bases that appendToLists used; others would attach the texts to the wrong
    // sequences.
    if (!m_host.LoadDocumentation(existingOrPlain(path, name, kNotesSuffix), addToExisting, sendBase, receiveBase)) {
        restoreSnapshot(before);
        busy.release();
        m_host.showCriticalMessage(QStringLiteral("Error opening project documentation ") + name + kNotesSuffix
                                   + QStringLiteral(" - check if file is already open in second application, e.g. Word."));
        return false;
    }

    if (addToExisting) {
        // Adding leaves the settings, the project name and the recent list alone. The project now
        // differs from its file, so Save is enabled.
        m_options.host().applyChannelSettings(m_options.values.comm);
        m_host.EnableSave();
    } else {
        // The order matters: the file's settings go into the options, are normalised and handed to
        // the channels, and only then are the channels asked whether they are network sockets.
        // Asked earlier, they would answer for the previous project.
        m_options.values.comm = content.comm;
        m_options.values.ContentFilter = content.contentFilter;
        m_host.resetFindDialogState();
        m_host.DisableSave();
        m_options.normalizeCommSettings();
        m_options.setCurrentFile(RecentProjects, path, name);
        // Channel 1 ends up first in the recent network channels.
        OptionsHost& channels = m_options.host();
        if (channels.isNetworkSocket(1) && m_options.values.comm.CommType == 1)
            m_options.addToRecentList(RecentNetworks, channels.channelSettings(1));
        if (channels.isNetworkSocket(0))
            m_options.addToRecentList(RecentNetworks, channels.channelSettings(0));
        // Comes after normalizeCommSettings, so the store receives the cleaned settings and not
        // the raw ones of the file.
        m_options.saveCommSettings();
    }
    m_host.setSequenceVisibility(true);
    m_host.setMainScreenDisplayStatus();
    m_host.RefreshSendSeqList1();
    m_host.RefreshReceiveSeqList1();
    m_host.ResetSequenceDoc();
    busy.release();
    if (result.specialsRemoved || result.shortened)
        m_host.showWarningMessage(readNotice(name, result));
    return true;
}

// Keeps the list order, so an answerIndex, which is a position in the Send Sequence list, holds in
// the content without conversion. Saving then works on this copy and leaves the lists alone.
ProjectFileContent ProjectLifecycle::contentOfOpenProject() const
{
    ProjectFileContent c;
    c.comm = m_options.values.comm;
    c.contentFilter = m_options.values.ContentFilter;
    for (const SendSequenceRecord& r : m_lists.sendSequences()) {
        ProjectSendEntry e;
        e.name = r.name;
        e.sequence.copyFrom(r.sequence);
        e.repeat = r.repeat;
        e.repeatIntervalMs = r.repeatIntervalMs;
        e.checksumSpec = r.checksumSpec;
        c.sendSequences.append(std::move(e));
    }
    for (const ReceiveSequenceRecord& r : m_lists.receiveSequences()) {
        ProjectReceiveEntry e;
        e.name = r.name;
        e.sequence.copyFrom(r.sequence);
        e.answerIndex = r.answerIndex;
        e.active = r.active;
        e.comment = r.comment;
        e.lineBreakAfterComment = r.lineBreakAfterComment;
        e.snapshotTrigger = r.snapshotTrigger;
        e.stopCommunication = r.stopCommunication;
        e.timeStampAfterComment = r.timeStampAfterComment;
        e.checksumSpec = r.checksumSpec;
        e.checksumValidation = r.checksumValidation;
        c.receiveSequences.append(std::move(e));
    }
    return c;
}

// A version of 0 lets the content decide between 8 and 9, and the caller gets the choice back
// through the reference. False means that the user declined a loss of characters, with no further
// message, or that writing failed, with an error shown.
bool ProjectLifecycle::saveProjectFile(const QString& path, const QString& name, int& version)
{
    const ProjectFileContent content = contentOfOpenProject();
    if (version == 0)
        version = automaticProjectFileVersion(content);
    if (version < kOldestWritableProjectFileVersion || version > kCurrentProjectFileVersion)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("Illegal project file version"), kModule);
    // Asked before a file is opened or the busy pointer is set, so declining leaves nothing to
    // undo.
    if (const CharacterLoss loss = projectCharacterLoss(content, version);
        !loss.isEmpty() && !m_host.confirmCharacterLoss(loss.message(QStringLiteral("project file"))))
        return false;

    BusyPointer busy(m_options.host());
    // Frees the pointer before the message box. The file objects clean up when the function
    // returns: an uncommitted QSaveFile discards its data, and DocumentationSwap removes its
    // leftovers.
    const auto failed = [&] {
        busy.release();
        m_host.showCriticalMessage(QStringLiteral("Error while saving the project"));
        return false;
    };
    // Called only after the project file is committed. Done earlier, the caption and the recent
    // list could name a file that was not written, and Save would be disabled with changes still
    // unsaved.
    const auto saved = [&] {
        m_options.setCurrentFile(RecentProjects, path, name);
        m_host.DisableSave();
        return true;
    };
    const QByteArray bytes = projectFileBytes(content, version);
    // Both files are written in full before either is committed, and the project file
    // commits last: should it fail, the previous documentation is put back, so a
    // failed save leaves both files as they were.
    QSaveFile file(fileForSaving(path, name, kProjectSuffix));
    // Unbuffered, so that a failing disk shows in write() and not in a later flush. Until commit()
    // the bytes lie in a temporary file, and the previous project file is untouched.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed();
    if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError)
        return failed();
    // Version 6 is saved without documentation, so a documentation file beside it stays as it is.
    if (version < 7)
        return file.commit() ? saved() : failed();
    DocumentationSwap documentation(fileForSaving(path, name, kNotesSuffix));
    const QString staging = documentation.createStaging();
    // Each step needs the one before: the host writes into the staging file, and swapIn judges
    // what it finds there. The first failure skips the rest, while the project file is still
    // uncommitted.
    if (staging.isEmpty() || !m_host.SaveDocumentation(staging) || !documentation.swapIn())
        return failed();
    if (!file.commit()) {
        // When the old documentation cannot be renamed back, its second name stays on disk, and
        // the user learns that name before the general error appears.
        if (!documentation.undo())
            m_host.showCriticalMessage(QStringLiteral("The previous project documentation is kept as ") +
                                       documentation.keptPath());
        return failed();
    }
    return saved();
}

// Without a script to load, the result is that of the project file. Once the script is opened, the
// result is the script's: false then can also mean that the project is open and its script could
// not be read.
bool ProjectLifecycle::openProject(const QString& pathAndName, bool autoOpenScript, bool addToExisting)
{
    QString folder, name;
    splitPathAndName(pathAndName, folder, name);
    // Looked for beforehand so that a missing file gets its own message; readProjectFile would
    // report it as a general error on opening.
    if (findFileIgnoringSuffixCase(folder, name, kProjectSuffix).isEmpty()) {
        m_host.showCriticalMessage(QStringLiteral("Could not find project file ") + pathAndName);
        return false;
    }
    try {
        const bool read = readProjectFile(folder, name, addToExisting);
        if (!read || !autoOpenScript)
            return read;
        const QString script = findFileIgnoringSuffixCase(folder, name, kAutoScriptSuffix);
        if (script.isEmpty())
            return read;
        // Taken from the file that was found and without its suffix, so demo_auto.pts gives
        // demo_auto.
        const QString scriptName = removeFileExtension(getFileNameFromPath(script));
        // A script of that name already loaded is not read again, and a user who cancels keeps the
        // current one. The project has been opened either way, so the result stays true.
        if (scriptName == m_options.values.paths.scriptName || !m_host.VerifyIfSaveActualScript(true))
            return read;
        // With documentation present the script is loaded without bringing up its pane.
        const bool showScript = m_host.documentationIsEmpty();
        return openScriptFile(folder, scriptName, showScript);
    } catch (const std::exception&) {
        m_host.showCriticalMessage(QStringLiteral("Error while trying to open project ") + pathAndName);
        return false;
    }
}

// When a project file lies beside the notes, the whole project is opened and brings its
// documentation along. True is returned only on that way; notes opened alone give false even when
// they load.
bool ProjectLifecycle::openProjectNotes(const QString& pathAndName)
{
    QString folder, name;
    splitPathAndName(pathAndName, folder, name);
    const QString notes = findFileIgnoringSuffixCase(folder, name, kNotesSuffix);
    if (notes.isEmpty()) {
        m_host.showCriticalMessage(QStringLiteral("Could not find notepad file ") + pathAndName);
        return false;
    }
    try {
        if (!findFileIgnoringSuffixCase(folder, name, kProjectSuffix).isEmpty())
            return readProjectFile(folder, name, false);

        // A project of its documentation alone; the open one stays should the
        // documentation fail to load.
        const Snapshot before = takeSnapshot();
        // The lists are emptied before loading because the documentation attaches to list
        // positions. The project name goes with them, so a failed load needs the snapshot to bring
        // both back.
        emptyProjectState();
        if (!m_host.LoadDocumentation(notes, false, 0, 0)) {
            restoreSnapshot(before);
            m_host.showCriticalMessage(QStringLiteral("Error while trying to open notepad file ") + pathAndName);
            return false;
        }
        // Sets the name that emptyProjectState cleared, before showProjectState renews the
        // caption.
        m_options.setCurrentFile(RecentProjects, folder, name);
        showProjectState();
        // No project file was read.
        return false;
    } catch (const std::exception&) {
        m_host.showCriticalMessage(QStringLiteral("Error while trying to open notepad file ") + pathAndName);
        return false;
    }
}

void ProjectLifecycle::newScript()
{
    // Closing takes over the external editor's text, so it has to happen before the text is
    // emptied; afterwards it would bring the old script back.
    if (m_options.values.scripting.externalEditorInUse)
        m_host.closeExternalEditor();
    m_host.setScriptEditorText(QString());
    m_host.clearUserOutput();
    // The name goes first, so the caption no longer shows it.
    m_options.values.paths.scriptName.clear();
    m_options.host().setWindowCaption();
    m_host.DisableScriptSave();
    m_host.setScriptEditorLock();
    m_host.setMainScreenDisplayStatus();
}

// The text is for use only when the result is true. The pointer is freed before the status is
// judged, since two of the outcomes show a message box.
bool ProjectLifecycle::readScriptFile(const QString& pathAndName, QString& text)
{
    BusyPointer busy(m_options.host());
    const ScriptFileStatus status = readScriptFileText(pathAndName, text);
    busy.release();
    switch (status) {
    case ScriptFileStatus::Ok:
        return true;
    case ScriptFileStatus::NotAScriptFile:
        m_host.showCriticalMessage(QStringLiteral("Not a valid Travinel script file \r\n") + pathAndName);
        return false;
    case ScriptFileStatus::Unreadable:
        // Leaves the switch for the general message below. There is no default case, so a status
        // without a case of its own would end there as well.
        break;
    }
    m_host.showCriticalMessage(QStringLiteral("Error while opening the script file\r\n") + pathAndName);
    return false;
}

// Reads into a local text, so a file that cannot be read leaves the loaded script, its name and
// the external editor alone. The pane is shown on request and the lock and status are refreshed in
// either case.
bool ProjectLifecycle::openScriptFile(const QString& path, const QString& name, bool showScript)
{
    QString text;
    const bool read = readScriptFile(existingOrPlain(path, name, kScriptSuffix), text);
    if (read) {
        // Must come before the new text and name are set, because it empties both.
        newScript();
        m_host.setScriptEditorText(text);
        m_options.setCurrentFile(RecentScripts, path, name);
    }
    if (showScript)
        m_host.showScript();
    m_host.setScriptEditorLock();
    m_host.setMainScreenDisplayStatus();
    return read;
}

// Follows the order of saveProjectFile: settle the loss of characters, write, then record the file
// as current and disable Save. A declined question returns false without an error message, and on
// success the destructor frees the busy pointer.
bool ProjectLifecycle::saveScriptFile(const QString& path, const QString& name, int version)
{
    if (version != kScriptFileVersion)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("Illegal script file version"), kModule);
    if (const CharacterLoss loss = scriptCharacterLoss(m_host.scriptEditorText());
        !loss.isEmpty() && !m_host.confirmCharacterLoss(loss.message(QStringLiteral("script file"))))
        return false;
    BusyPointer busy(m_options.host());
    if (!writeScriptFile(fileForSaving(path, name, kScriptSuffix), m_host.scriptEditorText())) {
        busy.release();
        m_host.showCriticalMessage(QStringLiteral("Error while saving the script"));
        return false;
    }
    m_options.setCurrentFile(RecentScripts, path, name);
    m_host.DisableScriptSave();
    m_host.setScriptEditorLock();
    return true;
}
