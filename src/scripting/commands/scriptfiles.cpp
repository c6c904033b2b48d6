/*
 * Carries out the file commands of a script with one reader and one buffered writer. Both get
 * their path from the same base, which resolves a given name or asks the chooser, and keeps the
 * dialog folder in the shared context so that the next dialog of another object starts there too.
 * Written bytes gather in memory and go out when the buffer is full, on close or, for text, when a
 * timer fires. A failed write is remembered and handed to the error sink by a following write or
 * close.
 */
#include "scripting/commands/scriptfiles.h"

#include "core/ansi.h"
#include "core/fileerror.h"
#include "core/pathutil.h"

#include <QDir>
#include <QFileInfo>

const QString ScriptFileBase::kAllFilesFilter = QStringLiteral("All Files (*.*)|*.*");

namespace {

const QString kUserAborted = QStringLiteral("User aborted");
const QString kNoFileOpen = QStringLiteral("No file open");
const QString kRawNotAllowed =
    QStringLiteral("Cannot be used for files opened with rawData = True (see OpenFile() documentation)");

QString alreadyOpen(const QString& path) { return QStringLiteral("File already open (") + path + QLatin1Char(')'); }

} // namespace

// ---- both kinds ---------------------------------------------------------------------

ScriptFileBase::ScriptFileBase(ScriptFileContext& context, ErrorSink errors, bool save)
    : m_context(context), m_errors(std::move(errors)), m_save(save)
{
}

QString ScriptFileBase::Dialog(const QString& caption, const QString& defaultPath, const QString& fileFilter)
{
    QString proposed;
    if (!defaultPath.isEmpty()) {
        const QString folder = getDirectoryFromPath(defaultPath);
        // A default path without a folder part leaves the remembered folder alone and only
        // proposes a name.
        if (!folder.isEmpty()) {
            QString resolved = m_context.resolve ? m_context.resolve(folder) : folder;
            addTrailingBackslash(resolved);
            // Stored before the dialog is shown, so the folder stays the starting point even after
            // a cancel.
            m_context.lastDialogDirectory = resolved;
        }
        proposed = getFileNameFromPath(defaultPath);
    }
    if (m_context.lastDialogDirectory.isEmpty())
        m_context.lastDialogDirectory = m_context.scriptDirectory;
    if (!m_context.chooser)
        return QString();
    const auto choice = m_context.chooser->choose(
        ScriptFileChooser::Request{m_save, caption, fileFilter, m_context.lastDialogDirectory, proposed});
    if (!choice)
        return QString();
    m_context.lastDialogDirectory = choice->directory;
    return choice->directory + choice->fileName;
}

bool ScriptFileBase::FileExists(const QString& filePathName) const
{
    // A blank name is no file, whatever the resolver would make of it.
    if (filePathName.trimmed().isEmpty())
        return false;
    const QString path = m_context.resolve ? m_context.resolve(filePathName) : filePathName;
    const QFileInfo info(path);
    QString name = info.fileName();
    if (!name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?')))
        return info.isFile();
    // QDir would want a dot in the name for "*.*", while on Windows it means every file, so
    // "Makefile" has to match as well.
    if (name == QLatin1String("*.*"))
        name = QStringLiteral("*");
    // A file system has no hidden or system attribute here: every ordinary file counts.
    return !QDir(info.path()).entryList({name}, QDir::Files | QDir::Hidden).isEmpty();
}

bool ScriptFileBase::namePath(const QString& method, const QString& filePathName, const QString& title,
                              QString& path)
{
    if (!filePathName.isEmpty()) {
        path = m_context.resolve ? m_context.resolve(filePathName) : filePathName;
        return true;
    }
    if (m_context.lastDialogDirectory.isEmpty())
        m_context.lastDialogDirectory = m_context.scriptDirectory;
    // Without a chooser the request counts as cancelled, and the script gets the same error as
    // after a real cancel.
    const auto choice = m_context.chooser ? m_context.chooser->choose(ScriptFileChooser::Request{
                                                m_save, title, kAllFilesFilter, m_context.lastDialogDirectory, QString()})
                                          : std::nullopt;
    if (!choice) {
        fail(method, kUserAborted);
        return false;
    }
    m_context.lastDialogDirectory = choice->directory;
    path = choice->directory + choice->fileName;
    return true;
}

// ---- FileInput --------------------------------------------------------------------

ScriptInputFile::ScriptInputFile(ScriptFileContext& context, ErrorSink errors)
    : ScriptFileBase(context, std::move(errors), false)
{
}

void ScriptInputFile::OpenFile(const QString& filePathName, bool rawData)
{
    static const QString method = QStringLiteral("OpenFile");
    if (m_open) {
        fail(method, alreadyOpen(m_path));
        return;
    }
    QString path;
    if (!namePath(method, filePathName, QStringLiteral("FileInput.OpenFile - Open File"), path))
        return;
    // Kept before the attempt, so path() also names a file that failed to open.
    m_path = path;
    try {
        // Linux can open a folder for reading and fail only at the first read. Thrown here, it
        // ends in the same message as the other open failures.
        if (QFileInfo(path).isDir())
            throw FileError(QStringLiteral("Is a directory"));
        if (rawData)
            m_file.OpenBinaryFile(path);
        else
            m_file.OpenFile(path);
    } catch (const FileError&) {
        fail(method, QStringLiteral("Failed to open file ") + quoted(path));
        return;
    }
    m_raw = rawData;
    // Set only after success: a failed open leaves the object free for another OpenFile.
    m_open = true;
}

void ScriptInputFile::CloseFile()
{
    if (!m_open)
        return;
    m_open = false;
    m_file.CloseFile();
}

int ScriptInputFile::GetByte()
{
    static const QString method = QStringLiteral("GetByte");
    if (!m_open) {
        fail(method, kNoFileOpen);
        return 0;
    }
    try {
        // A 0 past the end looks like a data byte of 0; EndOfFile() tells them apart.
        if (m_raw && m_file.EndOfFile())
            return 0;
        return m_file.ReadByteInfo();
    } catch (const FileError&) {
        fail(method, QStringLiteral("Error while reading from file ") + quoted(m_path));
        return 0;
    }
}

QString ScriptInputFile::GetLine()
{
    static const QString method = QStringLiteral("GetLine");
    if (!m_open) {
        fail(method, kNoFileOpen);
        return QString();
    }
    if (m_raw) {
        fail(method, kRawNotAllowed);
        return QString();
    }
    try {
        return m_file.ReadInfo();
    } catch (const FileError&) {
        fail(method, QStringLiteral("Error while reading from file ") + quoted(m_path));
        return QString();
    }
}

bool ScriptInputFile::EndOfFile()
{
    // True without a file, so a script loop that reads until the end stops after a failed open
    // instead of running forever.
    if (!m_open)
        return true;
    try {
        return m_file.EndOfFile();
    } catch (const FileError&) {
        // Not the end: the next read meets the failure and reports it.
        return false;
    }
}

// ---- FileOutput -------------------------------------------------------------------

ScriptOutputFile::ScriptOutputFile(ScriptFileContext& context, ErrorSink errors)
    : ScriptFileBase(context, std::move(errors), true)
{
    // Every text write restarts the timer, so a burst of writes leads to one flush after the last
    // of them. The timer needs an event loop: while no events are handled, text stays in the
    // buffer until the limit or the close.
    m_flushTimer.setSingleShot(true);
    connect(&m_flushTimer, &QTimer::timeout, this, [this] {
        if (m_open && !m_raw)
            writeOut();
    });
}

ScriptOutputFile::~ScriptOutputFile()
{
    // The host closes the files at the end of a run and reports what failed; what is
    // left here is written without anyone to tell.
    m_flushTimer.stop();
    if (m_file.isOpen()) {
        writeOut();
        m_file.close();
    }
}

void ScriptOutputFile::CreateFile(const QString& filePathName, bool rawData, bool appendData)
{
    static const QString method = QStringLiteral("CreateFile");
    if (m_open) {
        fail(method, alreadyOpen(m_path));
        return;
    }
    QString path;
    if (!namePath(method, filePathName, QStringLiteral("FileOutput.CreateFile - Save File As"), path))
        return;
    m_path = path;
    m_raw = rawData;
    if (rawData && appendData) {
        fail(method, QStringLiteral("For binary files you cannot use appendData = True"));
        return;
    }
    m_file.setFileName(path);
    // Unbuffered, so that write() reaches the system at once and a full disk shows up in
    // writeOut() instead of hiding in Qt's own buffer.
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | QIODevice::Unbuffered | (appendData ? QIODevice::Append : QIODevice::Truncate);
    if (QFileInfo(path).isDir() || !m_file.open(mode)) {
        fail(method, QStringLiteral("Failed to create file ") + quoted(path));
        return;
    }
    // A failure kept from an earlier file would make writable() refuse the first write to this
    // one.
    m_buffer.clear();
    m_failure.clear();
    m_open = true;
}

void ScriptOutputFile::CloseFile()
{
    static const QString method = QStringLiteral("CloseFile");
    if (!m_open)
        return;
    m_flushTimer.stop();
    // The object counts as closed before the last write, so it can be used again even when that
    // write fails.
    m_open = false;
    writeOut();
    m_file.close();
    // A write failure came first and is the cause worth telling, so an error at close does not
    // replace it.
    if (m_file.error() != QFileDevice::NoError && m_failure.isEmpty())
        m_failure = QStringLiteral("Error while closing file ") + quoted(m_path);
    if (!m_failure.isEmpty()) {
        const QString failure = m_failure;
        m_failure.clear();
        fail(method, failure);
    }
}

// The gate in front of both write methods. A kept failure is not cleared here: each later write
// fails with the same message until CloseFile reports it a last time.
bool ScriptOutputFile::writable(const QString& method)
{
    if (!m_open) {
        fail(method, kNoFileOpen);
        return false;
    }
    if (!m_failure.isEmpty()) {
        fail(method, m_failure);
        return false;
    }
    return true;
}

void ScriptOutputFile::WriteByte(int data)
{
    if (!writable(QStringLiteral("WriteByte")))
        return;
    // Only the low eight bits count: 256 writes 0 and -1 writes 255.
    write(QByteArray(1, static_cast<char>(data & 0xFF)));
}

void ScriptOutputFile::WriteLine(const QString& data, bool appendLineBreak)
{
    static const QString method = QStringLiteral("WriteLine");
    if (!writable(method))
        return;
    if (m_raw) {
        fail(method, kRawNotAllowed);
        return;
    }
    QByteArray bytes = ansi::fromUnicode(data);
    if (appendLineBreak)
        bytes += "\r\n";
    write(bytes);
}

void ScriptOutputFile::write(const QByteArray& bytes)
{
    m_buffer += bytes;
    if (m_buffer.size() >= kBufferLimit)
        writeOut();
    // Raw bytes get no timer and wait for the limit or the close. If the buffer has just gone out,
    // the timer later finds it empty and does nothing.
    if (!m_raw)
        m_flushTimer.start(m_flushDelayMs);
}

void ScriptOutputFile::writeOut()
{
    if (m_buffer.isEmpty() || !m_file.isOpen())
        return;
    // After a failure nothing more is written, so the file does not go on behind a gap. A short
    // count is a failure too, such as 60 of 100 bytes.
    const qint64 written = m_failure.isEmpty() ? m_file.write(m_buffer) : -1;
    if (written != m_buffer.size() && m_failure.isEmpty())
        m_failure = QStringLiteral("Error while writing to the file ") + quoted(m_path);
    // Emptied after a failure as well, since those bytes are not tried again and would only pile
    // up.
    m_buffer.clear();
}
