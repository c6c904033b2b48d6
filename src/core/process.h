#pragma once
// Starting programs and opening documents, links and mails.
#include <QString>
#include <QStringList>

constexpr int SHELL_WAIT_TIMEDOUT = -2;

// Starts `file` with the arguments (never through a shell) in `directory` and waits
// up to timeoutMs (0: no limit; negative: returns 0 at once). A document that is not
// a program is opened with the desktop's opener. Returns 0 when the program ended in
// time, SHELL_WAIT_TIMEDOUT after terminating it, else an error code (2: not found,
// 5: not allowed, -1: other). The started process id goes to *pid when asked.
int shellExecuteAndWait(const QString& verb, const QString& file, const QStringList& parameters,
                        const QString& directory, int showCommand, int timeoutMs, qint64* pid = nullptr);

// Only processes this program started are known; any other id reads as not running.
bool isProcessRunning(qint64 pid);
void killProcess(qint64 pid);

void shellOpen(const QString& target);
void openMailClient(const QString& address, const QString& subject, const QString& body);
QString urlEncode(const QString& text);
bool initCommonControls();
