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

TEST_P(Conformance, RunsWithAllChecksPassing)
{
    QFile file(QStringLiteral(TRAVINEL_TEST_DATA "/conformance/") + QString::fromStdString(GetParam()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString code = QString::fromUtf8(file.readAll());
    ScriptRun run;
    run.control.setClock([] { return QDateTime(QDate(2024, 3, 15), QTime(14, 30, 45)); });
    const bool ran = run.run(code);
    EXPECT_TRUE(ran) << run.problems().toStdString();
    EXPECT_TRUE(run.failures.isEmpty()) << run.problems().toStdString();
    EXPECT_GT(run.checks, 0) << "the script made no checks";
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
