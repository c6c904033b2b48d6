/*
 * Collects encoded text in m_buffer and writes it to a file descriptor when the buffer fills, at a
 * timer tick or at the close. OpenFile() picks truncation or appending, and for an RTF name runs
 * PrepareRtfAppend() before it opens the descriptor. WriteInFile() and NextLine() both go through
 * append(), which also re-arms the flush timer. A failure sets m_broken and keeps its error
 * number, so that the writer still counts as open and later writes raise the same error until
 * CloseFile() or the next OpenFile() resets it.
 */
#include "output/outputfile.h"

#include "core/ansi.h"
#include "core/timing.h"
#include "platform/system/files.h"

#include <QFile>
#include <QScopeGuard>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

bool endsWithRtfExtension(const QString& path) { return path.trimmed().endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive); }

// A narrower set than the "Bad file name or number" group in describeFileError(): EBADF gets that
// text too, but it concerns the descriptor and not the path, so badFileName() stays false for it.
bool isBadNameError(int number) { return number == EISDIR || number == ENAMETOOLONG || number == EINVAL; }

[[noreturn]] void raiseError(int number)
{
    throw OutputFileError(number, describeFileError(number), isBadNameError(number));
}

// The bytes of a line without its line end (CR LF, LF or CR).
QByteArray withoutLineEnd(QByteArray line)
{
    // LF has to go first, because the CR of a CR LF pair is last only after that: "abc\r\n"
    // becomes "abc\r" and then "abc". At most one of each is removed, so blank lines and inner CRs
    // survive.
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

QString describeFileError(int number)
{
    switch (number) {
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Path not found");
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return QStringLiteral("Permission denied");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return QStringLiteral("Disk full");
    case EIO:
        return QStringLiteral("Device I/O error");
    case EISDIR:
    case ENAMETOOLONG:
    case EINVAL:
    case EBADF:
        return QStringLiteral("Bad file name or number");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Too many files");
    default:
        return QString::fromLocal8Bit(std::strerror(number));
    }
}

frmOutputFile::frmOutputFile()
{
    Timer1.setInterval(kDefaultIntervalMs);
    connect(&Timer1, &QTimer::timeout, this, &frmOutputFile::evTimer);
}

ClOutputFile::ClOutputFile()
{
    // A monotonic clock: the time of day costs a look at the time zone at every write.
    m_clock = [] { return steadyMilliseconds() / 1000.0; };
}

ClOutputFile::~ClOutputFile()
{
    // isOpen() is also true for a broken writer without a descriptor. Errors are ignored because a
    // destructor must not throw.
    if (isOpen())
        CloseFile(true);
    releaseTimerForm();
}

double ClOutputFile::now() const { return m_clock(); }

int ClOutputFile::openDescriptor(const QString& path, bool truncate)
{
    // An empty path is reported as EINVAL without asking the system, which makes badFileName()
    // true for it.
    if (path.isEmpty())
        raiseError(EINVAL);
    const int fd = openFileForWriting(path, truncate);
    // errno is read directly after the failed call, before another library call can change it.
    if (fd < 0)
        raiseError(errno);
    return fd;
}

void ClOutputFile::PrepareRtfAppend(const QString& PathAndName, bool ignoreErrors)
{
    try {
        if (!QFileInfo::exists(PathAndName)) {
            // Appending to a missing file starts it empty.
            // Nothing was written to it: a failed close loses nothing.
            (void)closeFile(openDescriptor(PathAndName, true));
            return;
        }
        QFile source(PathAndName);
        if (!source.open(QIODevice::ReadOnly))
            raiseError(EACCES);
        QSaveFile target(PathAndName);
        target.setDirectWriteFallback(true);
        if (!target.open(QIODevice::WriteOnly))
            raiseError(EACCES);
        bool closingLine = false;
        while (!source.atEnd()) {
            // readLine() splits at LF only, so a file with bare CR line ends arrives as one long
            // line and takes the second way below.
            const QByteArray line = withoutLineEnd(source.readLine());
            if (line.contains("{\\rtf1"))
                m_hasRtfHeader = true;
            // The comparison is exact: " }" or "}}" does not count. The first matching line ends
            // the copy, so "{\rtf1 a", "b", "}" leaves the first two lines, each ended with CR LF
            // whatever it had before.
            if (line == "}") {
                closingLine = true;
                break;
            }
            if (target.write(line + kCrLf) < 0)
                raiseError(ENOSPC);
        }
        // A read error can end the loop just as the end of the file does; this check keeps a
        // partial copy from reaching commit().
        if (source.error() != QFileDevice::NoError)
            raiseError(EIO);
        if (!closingLine) {
            // No line of its own holds the closing brace: the last "}" of the file
            // goes, everything else stays as it was.
            target.cancelWriting();
            // The loop above has read to the end, so the file is read again from the start. This
            // time the bytes are kept as they are, without the change to CR LF.
            source.seek(0);
            QByteArray all = source.readAll();
            const qsizetype brace = all.lastIndexOf('}');
            // Without a brace there is nothing to take off, and the text is later appended to the
            // unchanged file.
            if (brace < 0)
                return;
            // Only one brace goes: "a}}" followed by CR LF becomes "a}" followed by CR LF.
            all.remove(brace, 1);
            QSaveFile rewrite(PathAndName);
            rewrite.setDirectWriteFallback(true);
            if (!rewrite.open(QIODevice::WriteOnly) || rewrite.write(all) != all.size() || !rewrite.commit())
                raiseError(ENOSPC);
            return;
        }
        if (!target.commit())
            raiseError(ENOSPC);
    } catch (const OutputFileError&) {
        if (!ignoreErrors)
            throw;
    }
}

void ClOutputFile::OpenFile(const QString& PathAndName, int mode)
{
    if (isOpen())
        CloseFile(true);
    m_path = PathAndName;
    m_hasRtfHeader = false;
    m_delayedFlush = false;
    m_broken = false;
    m_buffer.clear();
    // Either of the two low bits is enough: mode 5 (1 + 4) empties the file and flushes with
    // delay, mode 4 appends with delay.
    if (mode & kNewFile) {
        m_fd = openDescriptor(PathAndName, true);
    } else {
        // This must come before the descriptor is opened, because the preparation can put a new
        // file under the same name and an earlier descriptor would still write to the old one. Its
        // errors are ignored, so the appending goes on without it.
        if (endsWithRtfExtension(PathAndName))
            PrepareRtfAppend(PathAndName, true);
        m_fd = openDescriptor(PathAndName, false);
    }
    // Set only after the file is open: if openDescriptor() throws, the flag is still false and no
    // timer exists.
    m_delayedFlush = (mode & kDelayedFlush) != 0;
    if (m_delayedFlush) {
        m_lastArming = now();
        m_ctlForm = std::make_unique<frmOutputFile>();
        // The form is also the context object, so the connection ends with the form.
        QObject::connect(m_ctlForm.get(), &frmOutputFile::evTimer, m_ctlForm.get(), [this] { ctlForm_evTimer(); });
    }
}

void ClOutputFile::releaseTimerForm()
{
    if (!m_ctlForm)
        return;
    m_ctlForm->Timer1.stop();
    // Inside its own event the form goes once that event returns.
    if (m_inTimerEvent)
        m_ctlForm.release()->deleteLater();
    else
        m_ctlForm.reset();
}

void ClOutputFile::writeBuffer()
{
    if (m_broken)
        raiseError(m_brokenError);
    // On failure the buffered bytes are dropped, and m_broken makes the next call raise at once
    // instead of trying the file again.
    if (!writeAllToFile(m_fd, m_buffer.constData(), static_cast<std::size_t>(m_buffer.size()))) {
        m_broken = true;
        // errno is saved before clear(), which could change it.
        m_brokenError = errno;
        m_buffer.clear();
        raiseError(m_brokenError);
    }
    m_buffer.clear();
}

void ClOutputFile::CloseFile(bool ignoreErrors)
{
    // The timer goes first, so that no tick can reopen the file after the close.
    m_delayedFlush = false;
    releaseTimerForm();
    try {
        if (!isOpen())
            raiseError(EBADF);
        // With ignoreErrors false an exception leaves from here before the descriptor is closed;
        // that is why a CloseFile(true) has to follow.
        writeBuffer();
    } catch (const OutputFileError&) {
        if (!ignoreErrors)
            throw;
    }
    if (m_fd >= 0) {
        const int error = closeFile(m_fd);
        // The number is given up whether or not the close succeeded, since the system may hand it
        // out again and a second close would hit another file.
        m_fd = -1;
        if (error != 0 && !ignoreErrors) {
            // The descriptor is gone; what remains is a writer that a second close
            // ends.
            m_broken = true;
            m_brokenError = error;
            raiseError(error);
        }
    }
    m_broken = false;
    m_buffer.clear();
}

void ClOutputFile::append(const QByteArray& bytes, bool ignoreErrors)
{
    if (isOpen()) {
        try {
            // Checked before the bytes are added, so a broken writer does not pile up data.
            if (m_broken)
                raiseError(m_brokenError);
            m_buffer += bytes;
            // The size is tested after adding: 32760 bytes held plus 10 new ones make 32770, and
            // all of them go out in one write.
            if (m_buffer.size() >= kBufferSize)
                writeBuffer();
        } catch (const OutputFileError&) {
            if (!ignoreErrors)
                throw;
        }
    }
    rearmFlushTimer();
}

void ClOutputFile::WriteInFile(const QString& Info, bool ignoreErrors) { append(ansi::fromUnicode(Info), ignoreErrors); }

void ClOutputFile::NextLine(bool ignoreErrors) { append(kCrLf, ignoreErrors); }

void ClOutputFile::rearmFlushTimer()
{
    if (!m_delayedFlush || !m_ctlForm)
        return;
    const double t = now();
    // A step over midnight counts as more than a second.
    if (std::fabs(t - m_lastArming) <= 1.0)
        return;
    m_lastArming = t;
    m_ctlForm->Timer1.stop();
    m_ctlForm->Timer1.setInterval(m_flushIntervalMs);
    m_ctlForm->Timer1.start();
}

void ClOutputFile::ctlForm_evTimer()
{
    // Tells releaseTimerForm() that the form is still sending its signal and may not be deleted
    // yet. The guard clears the flag on every way out.
    m_inTimerEvent = true;
    const auto done = qScopeGuard([this] { m_inTimerEvent = false; });
    if (m_ctlForm)
        m_ctlForm->Timer1.stop();
    if (!isOpen() || !m_delayedFlush)
        return;
    try {
        // Order matters: the buffer goes into the old descriptor, then that is closed, then the
        // file is reopened.
        writeBuffer();
        const int error = closeFile(m_fd);
        m_fd = -1;
        if (error != 0) {
            m_broken = true;
            m_brokenError = error;
            raiseError(m_brokenError);
        }
        try {
            // Opened without truncation, or each tick would empty what was written before it.
            m_fd = openDescriptor(m_path, false);
        } catch (const OutputFileError& e) {
            m_broken = true;
            m_brokenError = e.number();
            throw;
        }
    } catch (const OutputFileError&) {
        // Nothing is reported here: the next write fails and its caller reports it.
        m_delayedFlush = false;
        releaseTimerForm();
    }
}
