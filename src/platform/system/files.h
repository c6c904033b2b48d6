#pragma once
// The file calls Qt has no form for: files kept open on a descriptor of their own (the
// text-file writer's log files), exclusive creation with given permissions, replacing
// and linking names.
#include <QString>

#include <cstddef>

// Opens path for writing, creating it (mode 0666 before the umask): emptied with
// truncate, else every write goes to its end. -1 on failure.
int openFileForWriting(const QString& path, bool truncate);
// Writes all size bytes (an interrupted write goes on); false when the system refuses,
// with errno set and an unknown part written.
bool writeAllToFile(int fd, const char* data, std::size_t size);
// Closes the descriptor; it is gone in every case. 0, or the errno of a failed close
// (an interrupted close counts as done: the descriptor is released all the same).
int closeFile(int fd);

// Creates path exclusively (it must not exist) as an empty file with the permissions of
// permissionsOf, or the default ones when that file does not exist. 0, or the errno:
// EEXIST when path exists. A file that could not take the permissions is removed again
// and gives the errno of that failure.
int createEmptyFileExclusively(const QString& path, const QString& permissionsOf);

// Gives `from` the name `to` in one step, replacing a file of that name. 0 or the errno.
int renameReplacing(const QString& from, const QString& to);
// A second name (hard link) for an existing file. 0 or the errno (EEXIST: the name is
// taken; others, e.g. EPERM or EXDEV, when the file system has no links for it).
int linkFile(const QString& existing, const QString& newName);

// The program's standard input is a terminal.
bool standardInputIsTerminal();
