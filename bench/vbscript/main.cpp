// Interpreter speed: the same algorithms in VBScript (this engine, in process) and in
// Lua 5.4 (the Debian interpreter, which times itself), best of several runs each,
// taken in turns.
//   bench_vbscript [--repeat N] [name...]    run the benchmarks (all by default)
//   bench_vbscript --run file.vbs            run a script (print, ok) and report errors
//   bench_vbscript --list file.vbs           show the compiled code
#include "platform/vbscript/compiler.h"
#include "platform/vbscript/disassembler.h"
#include "platform/vbscript/hostobject.h"
#include "platform/vbscript/parser.h"
#include "platform/vbscript/scriptcontrol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <cstdio>

namespace {

// A file that cannot be opened gives a null string, which callers treat like empty text.
QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// Stands for the scripting host's object: the stop hook and the polls, bound early
// with their shortcuts as the host binds them; their words stay zero (nothing due,
// no events), so the engine leaves the calls out as it does in a host's idle run.
class HookObject : public vbs::HostObject {
public:
    HookObject() : HostObject(QStringLiteral("clScriptApp"))
    {
        // The lambdas capture nothing; the hook reaches its object through self, the pointer
        // handed over at registration.
        auto answer = [](void*, const std::int32_t*) { return false; };
        addEarlyMethod(
            QStringLiteral("InternalTNF_Stop"),
            {vbs::HostParam::required(QStringLiteral("nextLineNo"), vbs::ParamType::Long)},
            [](void* self, const std::int32_t* args) {
                static_cast<HookObject*>(self)->lastLine = args[0];
                return false;
            },
            this, false, vbs::EarlyShortcut{&due, &state, ~0u, &lastLine});
        // The three polls share one shortcut word, events, and take no parameters.
        for (const char* poll : {"InternalTNF_PrepareOnSend", "InternalTNF_PrepareOnReceive", "InternalTNF_PrepareOnEvents"})
            addEarlyMethod(QLatin1String(poll), {}, answer, this, false, vbs::EarlyShortcut{nullptr, &events, ~0u, nullptr});
        // Registered without a shortcut, unlike the methods above.
        addEarlyMethod(QStringLiteral("InternalTNF_LeaveEvent"), {}, answer, this, true);
    }
    // The shortcuts hold the addresses of these four members, so the object has to stay in place
    // while it is bound.
    std::int32_t lastLine = 0;
    std::atomic<std::uint32_t> due{0};
    std::uint32_t state = 0;
    std::uint32_t events = 0;
};

// A fresh Outcome counts as failed. The loop in main relies on this to tell that no good run has
// been stored yet.
struct Outcome {
    bool ok = false;
    double seconds = 0;
    QString result;
    QString error;
};

// Each run gets its own ScriptControl, so no script variables carry over from one repeat to the
// next.
Outcome runVbs(const QString& code)
{
    Outcome o;
    vbs::ScriptControl sc;
    QString result;
    // The script hands over its answer by calling report; if it does so more than once, the last
    // value stands.
    sc.addFunction(QStringLiteral("report"), [&](const vbs::Args& a) {
        result = a[0].toString();
        return vbs::Variant();
    });
    sc.addObject(QStringLiteral("TN"), vbs::makeObject<HookObject>());
    // The clock starts after the functions and objects are registered, so it covers addCode alone,
    // which takes in the source and runs it.
    const auto start = std::chrono::steady_clock::now();
    o.ok = sc.addCode(code);
    o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    o.result = result;
    if (!o.ok)
        o.error = QStringLiteral("%1 (line %2)").arg(sc.error().description).arg(sc.error().line);
    return o;
}

// The time comes from the script's own output, so starting the process is not counted.
Outcome runLua(const QString& path)
{
    Outcome o;
    QProcess p;
    p.start(QStringLiteral("lua5.4"), {path});
    // Waits up to ten minutes. A process that could not start also ends up here, with nothing on
    // its error output, hence the fallback text below.
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        o.error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        if (o.error.isEmpty())
            o.error = QStringLiteral("lua5.4 did not run");
        return o;
    }
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    // For "result=5050 time=0.0123" the captures are 5050 and 0.0123. The result may be empty but
    // cannot contain spaces.
    const auto m = QRegularExpression(QStringLiteral("result=(\\S*)\\s+time=([0-9.eE+-]+)")).match(out);
    if (!m.hasMatch()) {
        o.error = QStringLiteral("unexpected output: ") + out.trimmed();
        return o;
    }
    o.ok = true;
    o.result = m.captured(1);
    o.seconds = m.captured(2).toDouble();
    return o;
}

// Returns 0 when all checks passed, 1 when at least one ok call failed and 2 when the script
// itself stopped with an error.
int runScript(const QString& path)
{
    vbs::ScriptControl sc;
    int failed = 0;
    sc.addFunction(QStringLiteral("print"), [](const vbs::Args& a) {
        QStringList parts;
        // Null is tested first and printed as a word instead of going through toString.
        for (int i = 0; i < a.count(); ++i)
            parts << (a[i].isNull() ? QStringLiteral("Null") : a[i].toString());
        std::printf("%s\n", qPrintable(parts.join(QLatin1Char(' '))));
        return vbs::Variant();
    });
    sc.addFunction(QStringLiteral("ok"), [&](const vbs::Args& a) {
        bool pass = false;
        // A value that cannot be turned into a Boolean counts as a failed check; the exception is
        // caught here so that the script goes on to its next check.
        try {
            pass = !a[0].isNull() && a[0].toBool();
        } catch (...) {
        }
        if (!pass) {
            ++failed;
            std::printf("FAILED: %s\n", a.count() > 1 ? qPrintable(a[1].toString()) : "");
        }
        return vbs::Variant();
    });
    if (!sc.addCode(readFile(path))) {
        const auto& e = sc.error();
        std::printf("error %d at line %d col %d: %s (%s)\n", e.number, e.line, e.column, qPrintable(e.description),
                    qPrintable(e.source));
        return 2;
    }
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 2 && args[0] == QLatin1String("--run"))
        return runScript(args[1]);
    if (args.size() == 2 && args[0] == QLatin1String("--list")) {
        // The script is parsed and compiled but not run. TN is added first so that the listing is
        // made with the same object present as in a timed run.
        vbs::ScriptControl sc;
        sc.addObject(QStringLiteral("TN"), vbs::makeObject<HookObject>());
        vbs::ast::Program program = vbs::parseProgram(readFile(args[1]));
        auto unit = vbs::compileProgram(sc.interpreter(), program, vbs::CompileMode::Global, nullptr);
        std::printf("%s\n", qPrintable(vbs::disassemble(*unit)));
        return 0;
    }
    int repeat = 3;
    // Recognised only as the first argument. Text that is not a number converts to 0 and is raised
    // to 1; what remains after the two arguments is the list of benchmark names.
    if (args.size() >= 2 && args[0] == QLatin1String("--repeat")) {
        repeat = std::max(1, args[1].toInt());
        args = args.mid(2);
    }
    const QDir dir(QStringLiteral(TRAVINEL_BENCH_SCRIPTS));
    const bool haveLua = !QStandardPaths::findExecutable(QStringLiteral("lua5.4")).isEmpty();
    std::printf("%-16s %12s %12s %8s  %s\n", "benchmark", "VBScript s", "Lua 5.4 s", "ratio", "results");
    for (const QString& file : dir.entryList({QStringLiteral("*.vbs")}, QDir::Files, QDir::Name)) {
        // Drops ".vbs", so "fib.vbs" is selected by the name fib and paired with "fib.lua".
        const QString name = file.chopped(4);
        if (!args.isEmpty() && !args.contains(name))
            continue;
        const QString code = readFile(dir.filePath(file));
        const QString luaPath = dir.filePath(name + QStringLiteral(".lua"));
        const bool withLua = haveLua && QFile::exists(luaPath);
        // The two take turns, so that a busy moment of the machine slows both alike.
        Outcome best;
        Outcome lua;
        for (int i = 0; i < repeat; ++i) {
            Outcome o = runVbs(code);
            // A failure replaces even an earlier good time and ends the repeats, so the benchmark
            // is reported as failed below.
            if (!o.ok) {
                best = o;
                break;
            }
            if (!best.ok || o.seconds < best.seconds)
                best = o;
            // Lua is tried in the first round and then only while it keeps succeeding. After a
            // failure its error is kept and it is not started again.
            if (withLua && (lua.ok || i == 0)) {
                Outcome l = runLua(luaPath);
                if (!l.ok)
                    lua = l;
                else if (!lua.ok || l.seconds < lua.seconds)
                    lua = l;
            }
        }
        // A failed benchmark gets one line and the remaining ones still run.
        if (!best.ok) {
            std::printf("%-16s failed: %s\n", qPrintable(name), qPrintable(best.error));
            continue;
        }
        // The ratio is VBScript time over Lua time: 0.30 s against 0.10 s prints 3.00, so above 1
        // means VBScript was slower. Results are compared as text, so 5 and 5.0 are marked as
        // different.
        if (lua.ok) {
            std::printf("%-16s %12.4f %12.4f %8.2f  %s / %s%s\n", qPrintable(name), best.seconds, lua.seconds,
                        best.seconds / lua.seconds, qPrintable(best.result), qPrintable(lua.result),
                        best.result == lua.result ? "" : "  (DIFFERENT)");
        } else {
            // Dashes fill the Lua columns when there is no time for it. A reason follows only if
            // Lua was started and failed.
            std::printf("%-16s %12.4f %12s %8s  %s%s\n", qPrintable(name), best.seconds, "-", "-",
                        qPrintable(best.result), lua.error.isEmpty() ? "" : qPrintable(QStringLiteral("  lua: ") + lua.error));
        }
    }
    return 0;
}
