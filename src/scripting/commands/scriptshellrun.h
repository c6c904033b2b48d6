#pragma once
// TN.ShellRun on Linux. A program is started directly with an argument list (the
// parameter text split as a command line is split, quotes kept together; never a
// shell); a document, a folder or a link is handed to the desktop's opener. The
// results keep the Windows meaning scripts test: above 32 a start, 2 not found,
// 3 folder not found, 5 not allowed, 31 no program for the operation; with "wait"
// 0 the program ended, -2 the time ran out (the program is ended), and an error code
// when it could not start.
#include <QString>
#include <QStringList>

#include <functional>
#include <limits>

class QProcess;

class ShellRunner {
public:
    // The results.
    static constexpr long kStarted = 42;
    static constexpr long kFileNotFound = 2;
    static constexpr long kPathNotFound = 3;
    static constexpr long kAccessDenied = 5;
    static constexpr long kNoAssociation = 31;
    static constexpr long kEnded = 0;
    static constexpr long kTimedOut = -2;
    static constexpr long kOtherError = -1;

    virtual ~ShellRunner() = default;

    // Starts and returns at once.
    virtual long start(const QString& operation, const QString& file, const QString& parameters,
                       const QString& directory) = 0;
    // Starts and waits until the program ends, timeoutMs passes (0: no limit) or
    // `step` returns true for a stop. `step` runs a main-loop step that may wait for
    // events (the program's end is one) at most the milliseconds it is given, the time
    // left (kNoTimeLimit without one); without `step` the runner waits itself. A
    // program still running then is ended.
    static constexpr int kNoTimeLimit = std::numeric_limits<int>::max();
    using WaitStep = std::function<bool(int maxWaitMs)>;
    virtual long startAndWait(const QString& file, const QString& parameters, const QString& directory, int timeoutMs,
                              const WaitStep& step) = 0;
};

// The operation of ShellRun: "wait" followed by a time-out in milliseconds.
struct ShellOperation {
    bool wait = false;
    int timeoutMs = 0; // 0: no limit
};
// "wait", "Wait 100", "wait100.6" (rounded), "wait-5" (0); any other text does not wait.
ShellOperation parseShellOperation(const QString& operation);

// Starts programs with QProcess and opens everything else with the desktop's opener.
class ProcessShellRunner : public ShellRunner {
public:
    // opener: the program that opens documents, folders and links with their programs.
    explicit ProcessShellRunner(QString opener = QStringLiteral("xdg-open"));

    long start(const QString& operation, const QString& file, const QString& parameters,
               const QString& directory) override;
    long startAndWait(const QString& file, const QString& parameters, const QString& directory, int timeoutMs,
                      const WaitStep& step) override;

private:
    struct Launch {
        QString program;
        QStringList arguments;
        QString directory;
        long error = 0; // set when nothing can be started
    };
    Launch prepare(const QString& operation, const QString& file, const QString& parameters,
                   const QString& directory) const;
    static void setUp(QProcess& process, const Launch& launch);

    QString m_opener;
};
