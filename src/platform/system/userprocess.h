#pragma once
// A program started for the user, such as an external editor: in a session of its own
// (the terminal's Ctrl-C and the end of this program do not reach it), with the
// default signal actions. The handle watches it through a process descriptor, so an
// ended program is never mistaken for another one that got its number, and it asks it
// to end with SIGTERM only: a program that keeps unsaved text may ask its user first.
#include <QString>
#include <QStringList>

#include <memory>

class UserProcess {
public:
    // Starts program (searched in PATH when it holds no "/") with the arguments, none
    // of them interpreted by a shell. nullptr with the system's error number in error.
    static std::unique_ptr<UserProcess> start(const QString& program, const QStringList& arguments, int& error);

    ~UserProcess();
    UserProcess(const UserProcess&) = delete;
    UserProcess& operator=(const UserProcess&) = delete;

    qint64 pid() const { return m_pid; }
    // False once the program has ended (it is then reaped).
    bool running();
    // Sends SIGTERM; false when the program has already ended.
    bool terminate();
    // Waits up to ms for the end; true when it has ended.
    bool waitEnded(int ms);

private:
    UserProcess(qint64 pid, int pidFd) : m_pid(pid), m_pidFd(pidFd) {}

    qint64 m_pid;
    int m_pidFd;
    bool m_ended = false;
};
