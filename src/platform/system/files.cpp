/*
 * Thin wrappers over the POSIX file calls that turn Qt paths into the file system's encoding and
 * report failure by errno. The descriptor from openFileForWriting() belongs to the caller, who
 * passes it to writeAllToFile() and finally to closeFile().
 */
#include "platform/system/files.h"

#include <QFile>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int openFileForWriting(const QString& path, bool truncate)
{
    const QByteArray name = QFile::encodeName(path);
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
    int fd;
    do {
        fd = ::open(name.constData(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool writeAllToFile(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write may take only part: if 4 of 10 bytes went out, the next round offers the
        // remaining 6.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int closeFile(int fd)
{
    // Not retried after EINTR: the number is already free and another thread may have got it for a
    // new file.
    if (::close(fd) == 0 || errno == EINTR)
        return 0;
    return errno;
}

int createEmptyFileExclusively(const QString& path, const QString& permissionsOf)
{
    struct stat old {};
    const bool hasOld = ::stat(QFile::encodeName(permissionsOf).constData(), &old) == 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    int error = 0;
    // The mode given to open() is cut by the umask, so the old permissions are set afterwards: for
    // an old 0664 and a umask of 022, open() gives 0644 and fchmod() restores 0664. The mask drops
    // the file type bits from st_mode.
    if (hasOld && ::fchmod(fd, old.st_mode & 07777) != 0)
        error = errno;
    // Nothing was written: a failed close loses nothing.
    (void)::close(fd);
    // The errno was saved above because close() and unlink() may overwrite it.
    if (error != 0)
        (void)::unlink(QFile::encodeName(path).constData()); // ours, empty: nothing to keep
    return error;
}

int renameReplacing(const QString& from, const QString& to)
{
    // Both names must be on the same file system; otherwise rename() fails with EXDEV.
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0 ? 0 : errno;
}

int linkFile(const QString& existing, const QString& newName)
{
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(newName).constData()) == 0 ? 0 : errno;
}

bool standardInputIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
