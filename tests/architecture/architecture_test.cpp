/*
 * Runs checkLayers on the real source tree, then tests the checker itself on small trees written
 * to a temporary directory. cleanTree() gives a set of files that keeps its own table; the last
 * test changes or removes a few of them for each case and looks for the message this must cause.
 * checkTree() writes such a set to disk, runs the checker and returns its messages without the
 * temporary path.
 */
#include "layercheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

TEST(Architecture, IncludesAndLinksKeepTheLayerTable)
{
    // Both macros have to come from the build as string literals, because QStringLiteral puts a
    // prefix in front of them.
    const QStringList problems = checkLayers(QStringLiteral(TRAVINEL_SOURCE_DIR), QStringLiteral(TRAVINEL_QT_HEADERS));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

// A small tree that keeps its table: `top` over `base`, a generated header, and Qt
// headers of two modules.
using Files = std::map<QString, QString>;

// Puts the given rows into a page around them. Each row brings its own line break, so the blank
// line after the last one ends the table. The second table below "## Next" would cause problems if
// it were read, as `z` has no row; a checker that reads too far is noticed that way.
QString page(const QString& rows)
{
    return QStringLiteral("# Map\n\n## Layers\n\nText.\n\n| layer (folder) | holds | may include |\n|---|---|---|\n") +
           rows + QStringLiteral("\n## Next\n\n| not | the | table |\n|---|---|---|\n| `x` | y | `z` |\n");
}

// `base` has to come first: a row may permit only folders that have a row above it.
const QString kRows = QStringLiteral("| `base` | the bottom | QtCore |\n"
                                     "| `top` | the top | `base`, QtCore, QtWidgets |\n");

// The files under qt may be empty, as the checker uses only their names. Some entries cover forms
// that must pass: gen.h exists only as cmake/gen.h.in, <vector> belongs to no Qt module, one
// include has blanks around its hash, and one link command runs over two lines.
Files cleanTree()
{
    return {
        {"docs/architecture.md", page(kRows)},
        {"cmake/gen.h.in", "#define GEN 1\n"},
        {"qt/QtCore/QString", ""},
        {"qt/QtWidgets/QWidget", ""},
        {"src/CMakeLists.txt", "travinel_subdirectories(base top)\n"},
        {"src/base/CMakeLists.txt", "# the base (links nothing of top)\ntravinel_library(base_lib LIBS Qt6::Core)\n"},
        {"src/base/a.h", "#pragma once\n#include <QString>\n#include <vector>\n#include \"gen.h\"\n"},
        {"src/base/a.cpp", "#include \"base/a.h\"\n#include \"a.h\"\n"},
        {"src/top/CMakeLists.txt", "add_library(top_lib STATIC b.cpp)\n"
                                   "target_link_libraries(top_lib PUBLIC base_lib\n  Qt6::Widgets)\n"
                                   "file(WRITE x \"(a \\\" ) # b\")\n"},
        {"src/top/b.h", "#pragma once\n"},
        {"src/top/b.cpp", "#include \"top/b.h\"\n#include \"base/a.h\"\n  #  include <QtWidgets/QWidget>\n"},
    };
}

QStringList checkTree(const Files& files)
{
    // Removes the directory with its files when the function returns, after the checker has read
    // them.
    QTemporaryDir dir;
    for (const auto& [path, text] : files) {
        const QString full = dir.filePath(path);
        QDir().mkpath(QFileInfo(full).path());
        // Closed at the end of each pass, which puts the text on disk before checkLayers opens the
        // file.
        QFile file(full);
        // Returned like a problem, so a tree that could not be written fails the test and the
        // reason is printed.
        if (!file.open(QIODevice::WriteOnly))
            return {QStringLiteral("cannot write ") + full};
        file.write(text.toUtf8());
    }
    QStringList problems = checkLayers(dir.path(), dir.filePath(QStringLiteral("qt")));
    // The message on missing Qt headers holds the full path of their folder, which differs from
    // run to run; after this it ends in "qt".
    problems.replaceInStrings(dir.path() + QLatin1Char('/'), QString());
    return problems;
}

// The cases below depend on this: if the unchanged tree had problems of its own, a case could find
// its text without its change having caused it.
TEST(Architecture, ASmallTreeThatKeepsItsTableHasNoProblem)
{
    const QStringList problems = checkTree(cleanTree());
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

TEST(Architecture, ReportsWhatBreaksTheTable)
{
    struct Case {
        const char* what;
        Files changes;
        QString expected;
        QStringList removed{};
    };
    const std::vector<Case> cases{
        {"an upward include", {{"src/base/c.cpp", "#include \"top/b.h\"\n"}},
         "src/base/c.cpp:1: includes \"top/b.h\": `base` may not include `top`"},
        {"an upward include in angle brackets", {{"src/base/c.cpp", "\n#include <top/b.h>\n"}},
         "src/base/c.cpp:2: includes <top/b.h>: `base` may not include `top`"},
        {"an include of a folder the table does not know", {{"src/top/c.cpp", "#include \"extra/e.h\"\n"}},
         "src/top/c.cpp:1: includes \"extra/e.h\": `extra` is no folder of the layer table"},
        {"a folder missing from the table", {{"src/extra/e.cpp", "#include \"base/a.h\"\n"}},
         "src/extra holds code but has no row in the layer table"},
        {"a folder with only a CMakeLists.txt missing from the table", {{"src/extra/CMakeLists.txt", "\n"}},
         "src/extra holds code but has no row in the layer table"},
        {"a page without the table", {{"docs/architecture.md", "# Map\n\n## Layers\n\nNone yet.\n"}},
         "docs/architecture.md: no layer table under \"## Layers\""},
        {"a row for a folder that holds no code",
         {{"docs/architecture.md", page(kRows + QStringLiteral("| `gone` | nothing | `base` |\n"))}},
         "the layer table has a row for `gone`, which holds no code under src/"},
        {"a permission for a folder without a row",
         {{"docs/architecture.md", page(QStringLiteral("| `base` | the bottom | `lost`, QtCore |\n"
                                                       "| `top` | the top | `base`, QtCore, QtWidgets |\n"))}},
         "`base` may include `lost`, which has no row above it in the layer table"},
        {"a permission the table cannot read",
         {{"docs/architecture.md", page(QStringLiteral("| `base` | the bottom | QtCore |\n"
                                                       "| `top` | the top | base and below, QtWidgets |\n"))}},
         "cannot read \"base and below\" in the row of `top`"},
        {"a row for two folders",
         {{"docs/architecture.md", page(kRows + QStringLiteral("| `top`, `base` | both | QtCore |\n"))}},
         "the first column names no single folder in backticks: `top`, `base`"},
        {"folders that may include each other",
         {{"docs/architecture.md", page(QStringLiteral("| `base` | the bottom | `top`, QtCore |\n"
                                                       "| `top` | the top | `base`, QtCore, QtWidgets |\n"))}},
         "`base` may include `top`, which has no row above it in the layer table"},
        {"a name without a folder that is not beside the file", {{"src/top/c.cpp", "#include \"a.h\"\n"}},
         "src/top/c.cpp:1: includes \"a.h\": a name without a folder is a header of `top` or a generated one"},
        {"a Qt module the table does not allow", {{"src/base/c.cpp", "#include <QWidget>\n"}},
         "src/base/c.cpp:1: includes <QWidget>: `base` may not include QtWidgets"},
        {"a link upwards", {{"src/base/CMakeLists.txt", "travinel_library(base_lib\n  LIBS top_lib Qt6::Core)\n"}},
         "src/base/CMakeLists.txt:1: links top_lib of `top`: `base` may not include `top`"},
        {"a link of a Qt module the table does not allow",
         {{"src/base/CMakeLists.txt", "travinel_library(base_lib LIBS Qt6::Core)\n"
                                      "target_link_libraries(base_lib PRIVATE Qt6::Widgets)\n"}},
         "src/base/CMakeLists.txt:2: links Qt6::Widgets: `base` may not include QtWidgets"},
        {"no Qt headers where they are looked for", {}, "no Qt headers (QtCore) in ", {"qt/QtCore/QString"}},
    };
    for (const Case& c : cases) {
        Files files = cleanTree();
        // Replaces a file of the clean tree when the path is known and adds a new one otherwise.
        for (const auto& [path, text] : c.changes)
            files[path] = text;
        for (const QString& path : c.removed)
            files.erase(path);
        const QStringList problems = checkTree(files);
        const QString all = problems.join(QLatin1Char('\n'));
        // Looks for the text among all messages, since one change can cause several: without the
        // layer table, both `base` and `top` are also reported as folders without a row.
        EXPECT_TRUE(all.contains(c.expected)) << c.what << ":\n" << all.toStdString();
    }
}

} // namespace
