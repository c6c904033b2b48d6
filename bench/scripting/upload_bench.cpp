// TN.UploadFile of a 10 MB file to a loopback TCP peer, in MB/s, next to a plain
// program (this one) writing the same file to the same peer. The peer reads on its own
// thread and times the first to the last byte, so the program's start-up is not counted.
//
//   bench_upload [megabytes] [runs]
#include "settings/projectfile.h"
#include "settings/scriptfile.h"
#include "support/loopback.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Accepts one connection and reads `expected` bytes from it; the time from the first
// to the last byte in seconds (negative when they did not all come).
class Peer {
public:
    Peer() { m_listen = benchsupport::listenLocal(m_port); }
    ~Peer() { ::close(m_listen); }
    int port() const { return m_port; }

    double receive(qint64 expected, int timeoutMs)
    {
        const Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(timeoutMs);
        pollfd fd{m_listen, POLLIN, 0};
        if (::poll(&fd, 1, timeoutMs) <= 0)
            return -1;
        const int connection = ::accept(m_listen, nullptr, nullptr);
        std::vector<char> buffer(1 << 20);
        qint64 total = 0;
        Clock::time_point first{};
        Clock::time_point last{};
        while (total < expected && Clock::now() < giveUp) {
            pollfd c{connection, POLLIN, 0};
            if (::poll(&c, 1, 100) <= 0)
                continue;
            const ssize_t got = ::recv(connection, buffer.data(), buffer.size(), 0);
            if (got <= 0)
                break;
            last = Clock::now();
            if (total == 0)
                first = last;
            total += got;
        }
        ::close(connection);
        if (total < expected)
            return -1;
        return std::chrono::duration<double>(last - first).count();
    }

private:
    int m_listen = -1;
    int m_port = 0;
};

double megabytesPerSecond(qint64 bytes, double seconds) { return seconds > 0 ? bytes / seconds / 1e6 : 0; }

// The plain program: connect, write the whole file with large writes, close.
double plainWrite(const QByteArray& data, int chunk)
{
    Peer peer;
    double seconds = -1;
    std::thread reader([&] { seconds = peer.receive(data.size(), 60000); });
    const int s = benchsupport::connectLocal(peer.port());
    for (qsizetype at = 0; at < data.size() && s >= 0; at += chunk)
        if (!benchsupport::writeAll(s, data.constData() + at, size_t(std::min<qsizetype>(chunk, data.size() - at))))
            break;
    reader.join();
    ::close(s);
    return seconds;
}

double programUpload(const QTemporaryDir& dir, qint64 size)
{
    Peer peer;
    ProjectFileContent project;
    project.comm.CommChannelA = QStringLiteral("127.0.0.1:%1").arg(peer.port());
    QFile file(dir.filePath(QStringLiteral("bench.ptp")));
    file.open(QIODevice::WriteOnly);
    file.write(projectFileBytes(project, automaticProjectFileVersion(project)));
    file.close();
    writeScriptFile(dir.filePath(QStringLiteral("upload.pts")),
                    QStringLiteral("TN.UploadFile \"data.bin\", \"R\"\r\nTN.Quit\r\n"));
    double seconds = -1;
    std::thread reader([&] { seconds = peer.receive(size, 120000); });
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TRAVINEL_BIN_DIR "/TravinelStudio"),
                  {QStringLiteral("-i"), dir.filePath(QStringLiteral("bench.ptp")),
                   dir.filePath(QStringLiteral("upload.pts")), QStringLiteral("-r")});
    process.waitForFinished(180000);
    reader.join();
    if (process.exitCode() != 0)
        std::fprintf(stderr, "the upload job failed: %s\n", process.readAllStandardError().constData());
    return seconds;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    QTemporaryDir dir;
    QByteArray data(qsizetype(megabytes) * 1000 * 1000, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& b : data)
        b = static_cast<char>(generator.bounded(256));
    QFile file(dir.filePath(QStringLiteral("data.bin")));
    file.open(QIODevice::WriteOnly);
    file.write(data);
    file.close();

    std::vector<double> plain64k, plain512, program;
    for (int r = 0; r < runs; ++r) {
        plain64k.push_back(megabytesPerSecond(data.size(), plainWrite(data, 65536)));
        plain512.push_back(megabytesPerSecond(data.size(), plainWrite(data, 512)));
        program.push_back(megabytesPerSecond(data.size(), programUpload(dir, data.size())));
    }
    const double large = median(plain64k);
    const double small = median(plain512);
    const double upload = median(program);
    std::printf("file of %d MB to a loopback TCP peer, median of %d runs\n", megabytes, runs);
    std::printf("  plain program, 64 KiB writes   %9.1f MB/s\n", large);
    std::printf("  plain program, 512-byte writes %9.1f MB/s\n", small);
    // The upload hands the file over in pieces of 512 codes: both baselines count.
    std::printf("  TN.UploadFile \"R\"              %9.1f MB/s  (%.3f of 64 KiB writes, %.3f of 512-byte writes)\n",
                upload, large > 0 ? upload / large : 0.0, small > 0 ? upload / small : 0.0);
    return 0;
}
