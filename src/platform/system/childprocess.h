#pragma once
// A child program started with one of the parent's descriptors at a fixed number, in a
// process group of its own (the terminal's Ctrl-C does not reach it), and its end.
#include <QString>
#include <QStringList>

#include <sys/types.h>

// Starts program with arguments; descriptor fd becomes childFd in the child. The pid,
// or -1 with the system's error number in error.
pid_t spawnChild(const QString& program, const QStringList& arguments, int fd, int childFd, int& error);
// Ends the child at once.
void killChild(pid_t pid);
// Waits up to waitMs for the child to end, then ends it; the child is gone afterwards.
void reapChild(pid_t pid, int waitMs);
