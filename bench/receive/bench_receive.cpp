// The receive path of the engine against loopback TCP peers, each figure next to a
// plain program's on the same socket in the same run:
//   throughput  the engine with all four views (colour, names, stamps) and 100 active
//               Receive Sequences, fed as fast as a peer can write; baseline: a loop
//               that reads the socket and discards;
//   latency     10,000 round trips of a request that a Receive Sequence answers;
//               baseline: a plain echo;
//   periodic    a Send Sequence every 10 ms for 10 s, intervals at the peer; baseline:
//               a thread that sleeps to the next 10 ms and writes.
// Usage: bench_receive [throughput|latency|periodic] [megabytes]
#include "comm/commengine.h"
#include "comm/headlessmainwindow.h"
#include "comm/helperlibrarybinding.h"
#include "core/representation.h"
#include "core/sequencelists.h"
#include "core/timing.h"
#include "model/loggingservices.h"
#include "model/scriptingservices.h"
#include "model/wildcarddialog.h"
#include "platform/helperlib/helperlibrary.h"
#include "support/loopback.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace benchsupport;

// ---- The engine of a project -----------------------------------------------------------

ClSequence asciiSequence(const std::string& text)
{
    // Latin-1 turns each byte into the character of the same code, so the end marker's bytes above
    // 0x7F reach the parser unchanged. The text must hold no zero byte, as c_str() ends there.
    ClSequence sequence;
    sequence.parseText(REPR_ASCII, QString::fromLatin1(text.c_str()), 4096);
    return sequence;
}

// One engine with the objects it works on, aimed at a peer on the given loopback port.
// Construction only fills in options; the engine comes into being in start(), so a benchmark can
// change options and add sequences in between.
struct Program {
    explicit Program(int port)
    {
        options.comm.CommChannelA = QStringLiteral("127.0.0.1:%1").arg(port);
        // What a user has by default, with all four windows on.
        options.textSetup.CommDisplayModeEnabled = {true, true, true, true};
        options.textSetup.plainTextDisplay = 0;
        options.textSetup.ControlCharNameInASCII = true;
        options.stamp.Date = true;
        options.stamp.Time = true;
        options.stamp.NewLine = true;
        options.stamp.MilliSeconds = true;
        library.checkHelperLibrary();
    }
    void start()
    {
        // The peer's listener must be open by now, because communication is started a few lines
        // below.
        engine = std::make_unique<CommEngine>(options, tweaks, lists, library,
                                              CommEngine::Services{window, scripting, logging, dialog});
        // The window can learn of the engine only now: the engine takes the window as one of its
        // services, so the window has to exist first.
        window.setEngine(engine.get());
        engine->applyChannelSettings(options.comm);
        engine->startCommunication(false);
        engine->refreshMainScreenStatus();
    }
    ~Program()
    {
        // The engine is null if start() was never called, and then there is nothing to stop.
        if (engine) {
            engine->requestQuit();
            engine->stopCommunication();
        }
    }
    // 100 active Receive Sequences of four to six letters, every tenth with a
    // wildcard, with comments; the data of the throughput run are made of the same
    // letters, so partial matches start and break off all the time.
    void addHundredSequences(std::mt19937& random)
    {
        for (int s = 0; s < 100; ++s) {
            std::string text;
            // Gives 4, 5 or 6 letters, so the wildcard put at index 2 below always replaces an
            // existing character.
            const int length = 4 + static_cast<int>(random() % 3);
            for (int k = 0; k < length; ++k)
                text += static_cast<char>('a' + random() % 26);
            ReceiveSequenceRecord record;
            record.name = QStringLiteral("R%1").arg(s);
            record.sequence = asciiSequence(text);
            // True for s = 9, 19, ... 99, ten sequences in all.
            if (s % 10 == 9)
                record.sequence.setCharacter(2, SEQ_WILDCARD);
            record.comment = QStringLiteral("seen %1").arg(s);
            lists.InsertEvent(record, lists.receiveSeqCount(), false);
        }
    }
    // Appends a Receive Sequence and returns its index, which stays valid here because later ones
    // are also appended. The answer is an index returned by addSend, so the Send Sequence has to
    // be added first.
    int addReceive(const std::string& text, int answer = -1)
    {
        ReceiveSequenceRecord record;
        record.name = QStringLiteral("R");
        record.sequence = asciiSequence(text);
        record.answerIndex = static_cast<qint16>(answer);
        const int index = lists.receiveSeqCount();
        lists.InsertEvent(record, index, false);
        return index;
    }
    int addSend(const std::string& text)
    {
        SendSequenceRecord record;
        record.name = QStringLiteral("S");
        record.sequence = asciiSequence(text);
        const int index = lists.sendSeqCount();
        lists.InsertAction(record, index, false);
        return index;
    }
    void step() { engine->processIdleCycle(false, true); }

    UserOptions options;
    Tweaks tweaks;
    SequenceLists lists;
    HelperLibrary helperLibrary;
    HelperLibraryBinding library{helperLibrary};
    HeadlessMainWindow window;
    HeadlessScripting scripting{window};
    LoggingServices logging;
    HeadlessWildcardDialog dialog;
    // Declared last and so destroyed first, while the options, lists and services handed to it
    // still exist.
    std::unique_ptr<CommEngine> engine;
};

// ---- Throughput ----------------------------------------------------------------------------

const char kEndMarker[] = "\xFF\xFE\xFD\xFC";

// The fixed seed gives the same bytes in every run, which keeps figures comparable. All of them
// are ASCII, so the end marker can occur only at the very end.
std::vector<char> throughputData(size_t megabytes)
{
    std::mt19937 random(5);
    std::vector<char> data(megabytes << 20);
    for (size_t i = 0; i < data.size(); ++i) {
        const unsigned r = random() % 64;
        // Of 64 values, 52 give letters (each letter twice), 10 give digits and one each gives CR
        // and LF: 27 becomes 'b', 55 becomes '3'.
        data[i] = r < 52 ? static_cast<char>('a' + r % 26) : r < 62 ? static_cast<char>('0' + r - 52) : r == 62 ? '\r' : '\n';
    }
    // Copies four bytes, leaving out the terminating zero of the array.
    std::memcpy(data.data() + data.size() - 4, kEndMarker, 4);
    return data;
}

// Accepts one connection and writes the data as fast as the reader takes them.
std::thread startWriter(int listener, const std::vector<char>& data)
{
    // The thread keeps a reference to the data, so the caller must join it before the data go out
    // of scope.
    return std::thread([listener, &data] {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0)
            return;
        writeAll(fd, data.data(), data.size());
        ::shutdown(fd, SHUT_WR);
        char drain[256];
        // Waits until the reader closes its side. Closing with unread input could reset the
        // connection and cost the reader data still on the way.
        while (::recv(fd, drain, sizeof drain, 0) > 0) {
        }
        ::close(fd);
    });
}

void benchThroughput(size_t megabytes)
{
    const std::vector<char> data = throughputData(megabytes);
    const double mb = double(data.size()) / (1 << 20);
    std::printf("Receive throughput, %.0f MB from a loopback TCP peer\n", mb);

    // The engine: with 100 sequences and four views, and with neither (what the
    // channel, the receive queue and the pass cost alone).
    const auto runEngine = [&](bool full) {
        int port = 0;
        const int listener = listenLocal(port);
        // The writer blocks in accept until the program connects, so it can be started first.
        std::thread writer = startWriter(listener, data);
        Program program(port);
        if (full) {
            // A fixed seed again, the same one the latency run uses, so both work with the same
            // hundred sequences.
            std::mt19937 random(3);
            program.addHundredSequences(random);
        } else {
            // Has to be set before start(), which hands the options to the new engine.
            program.options.textSetup.CommDisplayModeEnabled = {false, false, false, false};
        }
        // Appended after the others: index 100 in the full run, 0 in the bare one. Its first match
        // tells that the engine has worked through the whole stream.
        const int end = program.addReceive(std::string(kEndMarker, 4));
        program.start();
        const double start = steadyMilliseconds();
        // The second condition ends the loop if communication stops before the marker arrives;
        // otherwise it would turn forever.
        while (program.lists.receiveSequence(end).matchCount == 0 && program.engine->runFlags().commStopped == 0)
            program.step();
        const double seconds = (steadyMilliseconds() - start) / 1000.0;
        int matches = 0;
        // The sum includes the match of the end marker itself.
        for (int i = 0; i < program.lists.receiveSeqCount(); ++i)
            matches += program.lists.receiveSequence(i).matchCount;
        if (full)
            std::printf("  engine: %d Receive Sequences, %d matches, display overload %s\n",
                        program.lists.receiveSeqCount(), matches, program.engine->displayOverload() ? "yes" : "no");
        // The order matters: the writer stays in its drain loop until the connection closes, so
        // joining it before stopping would hang.
        program.engine->stopCommunication();
        writer.join();
        ::close(listener);
        return seconds;
    };
    const double engineSeconds = runEngine(true);
    const double bareSeconds = runEngine(false);

    // A plain reader of the same socket.
    double plainSeconds = 0;
    {
        int port = 0;
        const int listener = listenLocal(port);
        std::thread writer = startWriter(listener, data);
        const int fd = connectLocal(port);
        std::vector<char> buffer(1 << 16);
        size_t total = 0;
        const double start = steadyMilliseconds();
        // Counts bytes instead of looking for the marker; an early close or an error ends the loop
        // too.
        while (total < data.size()) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            total += static_cast<size_t>(n);
        }
        plainSeconds = (steadyMilliseconds() - start) / 1000.0;
        ::close(fd);
        writer.join();
        ::close(listener);
    }
    // MB here means 2^20 bytes. With 200 MB in 4 s the rate is 50 MB/s; against a plain reader at
    // 500 MB/s the ratio printed below is 0.1.
    const double engineRate = mb / engineSeconds;
    const double plainRate = mb / plainSeconds;
    std::printf("  engine (4 views, 100 sequences) %9.1f MB/s\n", engineRate);
    std::printf("  engine (no views, 1 sequence)   %9.1f MB/s\n", mb / bareSeconds);
    std::printf("  plain read-and-discard          %9.1f MB/s\n", plainRate);
    std::printf("  ratio                           %9.3f\n", engineRate / plainRate);
}

// ---- Answer latency ------------------------------------------------------------------------

// Connects or accepts, then sends the request and waits for the answer, n times.
std::vector<double> roundTrips(int fd, int n)
{
    // Set on the measuring side for both the engine and the echo, so the two runs differ only in
    // who answers.
    noDelay(fd);
    std::vector<double> times;
    times.reserve(static_cast<size_t>(n));
    char answer[4];
    for (int i = 0; i < n; ++i) {
        const double sent = steadyMilliseconds();
        // A failed write or read ends the series early, and the result then holds fewer than n
        // times.
        if (!writeAll(fd, "PING", 4) || !readExactly(fd, answer, 4))
            break;
        times.push_back(steadyMilliseconds() - sent);
    }
    return times;
}

void benchLatency(int count)
{
    std::printf("Answer latency, %d requests over loopback TCP\n", count);
    {
        int port = 0;
        const int listener = listenLocal(port);
        // Filled by the peer thread and read here only after the join, so it needs no lock; the
        // atomic flag merely ends the stepping loop.
        std::vector<double> times;
        std::atomic<bool> done{false};
        std::thread peer([&] {
            const int fd = ::accept(listener, nullptr, nullptr);
            // Let the connection settle before the first request.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            times = roundTrips(fd, count);
            ::close(fd);
            done = true;
        });
        Program program(port);
        std::mt19937 random(3);
        program.addHundredSequences(random);
        // Added before the Receive Sequence, which needs its index as the answer.
        const int pong = program.addSend("PONG");
        program.addReceive("PING", pong);
        program.start();
        // The engine is driven from this thread while the peer blocks on its answers, so a pause
        // here would show up in the measured times.
        while (!done)
            program.step();
        peer.join();
        ::close(listener);
        reportSpread("engine answers (4 views, 101 seq.)", times);
    }
    {
        int port = 0;
        const int listener = listenLocal(port);
        std::thread echo([&] {
            const int fd = ::accept(listener, nullptr, nullptr);
            noDelay(fd);
            char request[4];
            // Ends when roundTrips' socket is closed and the read fails, which is why the close
            // below comes before the join.
            while (readExactly(fd, request, 4) && writeAll(fd, "PONG", 4)) {
            }
            ::close(fd);
        });
        const int fd = connectLocal(port);
        const std::vector<double> times = roundTrips(fd, count);
        ::close(fd);
        echo.join();
        ::close(listener);
        reportSpread("plain echo", times);
    }
}

// ---- Periodic send ---------------------------------------------------------------------------

// Accepts one connection and stamps every byte that arrives until it closes. It polls
// without sleeping, so that its own wake-up does not blur the figures.
std::thread startStamper(int listener, std::vector<double>& arrivals)
{
    // The vector belongs to the caller, who may read it only after joining the thread.
    return std::thread([listener, &arrivals] {
        const int fd = ::accept(listener, nullptr, nullptr);
        char buffer[64];
        for (;;) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            // Nothing has arrived yet, so poll again. A result of 0 (closed) or another error
            // leaves the loop below.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (n <= 0)
                break;
            const double now = steadyMilliseconds();
            // Bytes received together share one stamp. Two sends that arrive as one piece
            // therefore show a gap of 0, a deviation of the full 10 ms.
            for (ssize_t i = 0; i < n; ++i)
                arrivals.push_back(now);
        }
        ::close(fd);
    });
}

std::vector<double> deviations(const std::vector<double>& arrivals, double interval)
{
    std::vector<double> result;
    for (size_t i = 1; i < arrivals.size(); ++i)
        result.push_back(std::abs(arrivals[i] - arrivals[i - 1] - interval));
    return result;
}

void benchPeriodic(double seconds)
{
    constexpr double kInterval = 10.0;
    std::printf("Periodic send every %.0f ms for %.0f s, |interval - %.0f ms| at the peer\n", kInterval, seconds,
                kInterval);
    {
        int port = 0;
        const int listener = listenLocal(port);
        std::vector<double> arrivals;
        std::thread stamper = startStamper(listener, arrivals);
        Program program(port);
        const int index = program.addSend("P");
        program.lists.sendSequence(index).repeat = 1;
        program.lists.sendSequence(index).repeatIntervalMs = static_cast<int>(kInterval);
        program.start();
        // Turns the engine for 200 ms instead of sleeping, so it can deal with the new connection
        // before the periodic send begins.
        const double settle = steadyMilliseconds() + 200;
        while (steadyMilliseconds() < settle)
            program.step();
        program.engine->sendSequenceFromList(index, SENDBUTTON_PERIODIC_PRESSED);
        const double until = steadyMilliseconds() + seconds * 1000;
        while (steadyMilliseconds() < until)
            program.step();
        // Closing the connection is what ends the stamper's loop, so it must precede the join.
        program.engine->stopCommunication();
        stamper.join();
        ::close(listener);
        reportSpread("engine periodic send", deviations(arrivals, kInterval));
        // The mean covers first to last arrival: 1001 arrivals spread over 10,000 ms give 10.0.
        // With fewer than two it prints 0.
        std::printf("  %zu sends, mean interval %.4f ms\n", arrivals.size(),
                    arrivals.size() > 1 ? (arrivals.back() - arrivals.front()) / double(arrivals.size() - 1) : 0.0);
    }
    {
        int port = 0;
        const int listener = listenLocal(port);
        std::vector<double> arrivals;
        std::thread stamper = startStamper(listener, arrivals);
        const int fd = connectLocal(port);
        noDelay(fd);
        auto next = std::chrono::steady_clock::now();
        const auto until = next + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (next < until) {
            // Counts on from the last deadline, not from the current time, so a late wake-up does
            // not shift later sends. Ten seconds give 1000 writes.
            next += std::chrono::milliseconds(static_cast<int>(kInterval));
            std::this_thread::sleep_until(next);
            writeAll(fd, "P", 1);
        }
        ::close(fd);
        stamper.join();
        ::close(listener);
        reportSpread("plain sleep-and-write thread", deviations(arrivals, kInterval));
    }
}

} // namespace

// Without arguments all three benchmarks run, with 200 MB for throughput. The second argument
// affects only throughput; the request count and the periodic duration are fixed here.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::string which = argc > 1 ? argv[1] : "all";
    const size_t megabytes = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 200;
    if (which == "all" || which == "throughput")
        benchThroughput(megabytes);
    if (which == "all" || which == "latency")
        benchLatency(10000);
    if (which == "all" || which == "periodic")
        benchPeriodic(10.0);
    return 0;
}
