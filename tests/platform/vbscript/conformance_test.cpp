// Each file under data/conformance is a VBScript program that checks its own results
// with ok(condition, message); it must run to its end with every check passing.
#include "scripthelper.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> scriptFiles()
{
    std::vector<std::string> files;
    const QDir dir(QStringLiteral(TRAVINEL_TEST_DATA "/conformance"));
    for (const QString& name : dir.entryList({QStringLiteral("*.vbs")}, QDir::Files, QDir::Name))
        files.push_back(name.toStdString());
    return files;
}

class Conformance : public ::testing::TestWithParam<std::string> {};

// Runs one program in a fresh engine on a stack of `stack` bytes (0: this thread's).
void runProgram(const std::string& file, size_t stack)
{
    QFile f(QStringLiteral(TRAVINEL_TEST_DATA "/conformance/") + QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString code = QString::fromUtf8(f.readAll());
    onStackOf(stack, [&] {
        ScriptRun run;
        run.control.setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(14, 30, 45)); });
        const bool ran = run.run(code);
        EXPECT_TRUE(ran) << run.problems().toStdString();
        EXPECT_TRUE(run.failures.isEmpty()) << run.problems().toStdString();
        EXPECT_GT(run.checks, 0) << "the script made no checks";
    });
}

TEST_P(Conformance, RunsWithAllChecksPassing)
{
    runProgram(GetParam(), 0);
}

// A host may run scripts on a thread with a small stack; deep recursion is then
// error 28 sooner, and everything else is the same.
TEST_P(Conformance, RunsOnASmallStack)
{
    runProgram(GetParam(), 256 * 1024);
}

std::string testName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string n = info.param.substr(0, info.param.find('.'));
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Scripts, Conformance, ::testing::ValuesIn(scriptFiles()), testName);

} // namespace
