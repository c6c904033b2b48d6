// Importing an options XML file grows with the file, not faster: the time and the
// peak memory of loadOptionsFromXmlFile for files of 1,000 to 20,000 small elements
// (about 60 bytes each, many to a line, so the line cap does not bound them), next to
// a plain QXmlStreamReader pass over the same file as the baseline. Each measurement
// runs in a child process of its own, so its peak memory is its own.
//   bench_options [elements...]
#include "settings/programoptions.h"
#include "settings/settingsstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

namespace {

// A default export with `elements` extra elements in the Communication section,
// 32 to a line, ahead of its keys.
QByteArray optionsFile(int elements)
{
    MemorySettingsStore store;
    ProgramOptions options(store);
    options.saveAllSettings(true);
    QByteArray text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n" + options.optionsXmlText().toLatin1();
    QByteArray extra;
    for (int i = 0; i < elements; ++i) {
        extra += "<Extra" + QByteArray::number(i) + ">a small value of some forty bytes" + QByteArray::number(i) +
                 "</Extra" + QByteArray::number(i) + ">";
        if (i % 32 == 31)
            extra += "\r\n";
    }
    extra += "\r\n";
    const char* anchor = qEnvironmentVariableIsSet("AT") ? qgetenv("AT").constData() : "<Communication>";
    const qsizetype at = text.indexOf(anchor) + qsizetype(strlen(anchor));
    text.insert(at, extra);
    return text;
}

long kilobytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').value(0).toLong();
    return 0;
}

struct Figures {
    double ms = 0;
    long peakKb = 0; // peak resident memory above the start
    int ok = 0;
};

// Runs `work` in a child process and reports its time and peak memory.
Figures measure(const std::function<bool()>& work)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        Figures f;
        const long before = kilobytes("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        f.ok = work() ? 1 : 0;
        f.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        f.peakKb = kilobytes("VmHWM:") - before;
        (void)!write(pipeFds[1], &f, sizeof f);
        _exit(0);
    }
    close(pipeFds[1]);
    Figures f;
    (void)!read(pipeFds[0], &f, sizeof f);
    close(pipeFds[0]);
    waitpid(child, nullptr, 0);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes{1000, 10000, 20000};
    if (argc > 1) {
        sizes.clear();
        for (int i = 1; i < argc; ++i)
            sizes.push_back(std::stoi(argv[i]));
    }
    QTemporaryDir dir;
    std::printf("%9s %9s | %12s %10s | %12s %10s\n", "elements", "file KB", "import ms", "peak MB",
                "baseline ms", "peak MB");
    for (int n : sizes) {
        const QString path = dir.filePath(QStringLiteral("options-%1.xml").arg(n));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray bytes = optionsFile(n);
        file.write(bytes);
        file.close();

        const Figures import = measure([&] {
            MemorySettingsStore store;
            ProgramOptions options(store);
            return options.loadOptionsFromXmlFile(path) && options.values.comm.CommSpeed == 9600;
        });
        const Figures baseline = measure([&] {
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly))
                return false;
            QXmlStreamReader reader(&in);
            qsizetype elements = 0;
            while (!reader.atEnd())
                if (reader.readNext() == QXmlStreamReader::StartElement)
                    ++elements;
            return !reader.hasError() && elements > n;
        });
        std::printf("%9d %9lld | %12.1f %10.1f | %12.1f %10.1f%s\n", n, static_cast<long long>(bytes.size() / 1024),
                    import.ms, import.peakKb / 1024.0, baseline.ms, baseline.peakKb / 1024.0,
                    import.ok && baseline.ok ? "" : "   (a pass failed)");
    }
    return 0;
}
