/*
 * Compares a source tree with the layer table in its architecture page and returns one text for
 * each breach found. The table gives a rule for each folder; the includes in the sources and the
 * links in the CMakeLists.txt files are then held against the rule of their folder. The steps add
 * to one shared list and go on after a finding, so one run can report many. A folder without a row
 * is reported once, and the include and link checks pass over it.
 */
#include "layercheck.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <map>
#include <set>

namespace {

const QString kPage = QStringLiteral("docs/architecture.md");
// The third column of a row that may include nothing but its own folder.
const QString kNothing = QString(QChar(0x2014));

// Both sets are empty for a row that permits nothing. The checks compare a folder with itself
// before they look here, so its own name need not be in the set.
struct Rule {
    QSet<QString> folders; // besides its own
    QSet<QString> qtModules;
};

using LayerTable = std::map<QString, Rule>;

// The page has to be UTF-8, because its sign for "nothing" is a dash outside ASCII. A file that
// cannot be opened gives an empty text and sets ok to false.
QString readFile(const QString& path, bool& ok)
{
    QFile file(path);
    ok = file.open(QIODevice::ReadOnly);
    return ok ? QString::fromUtf8(file.readAll()) : QString();
}

QString folderText(const QString& folder) { return QLatin1Char('`') + folder + QLatin1Char('`'); }

// The first table under "## Layers": a header, its rule, then one row a folder, from
// the bottom up. The first column is the folder in backticks, the third the folders it
// may include in backticks (each with a row above) and the Qt modules by name, separated
// by commas, or a dash for none. Only looking down, no two folders include each other.
LayerTable readLayerTable(const QString& root, QStringList& problems)
{
    LayerTable table;
    bool ok = false;
    const QStringList lines = readFile(root + QLatin1Char('/') + kPage, ok).split(QLatin1Char('\n'));
    if (!ok) {
        problems << kPage + QStringLiteral(": cannot be read");
        return table;
    }
    // indexOf gives -1 when the heading is missing, which makes i 0; otherwise i is the line after
    // the heading. The heading has to fill its line exactly.
    qsizetype i = lines.indexOf(QStringLiteral("## Layers")) + 1;
    // Stops at the next heading of the same level too, so a table in a later section is not taken
    // for this one.
    while (i > 0 && i < lines.size() && !lines[i].startsWith(QLatin1Char('|')) && !lines[i].startsWith(QLatin1String("## ")))
        ++i;
    if (i == 0 || i + 1 >= lines.size() || !lines[i].startsWith(QLatin1Char('|'))) {
        problems << kPage + QStringLiteral(": no layer table under \"## Layers\"");
        return table;
    }
    static const QRegularExpression inBackticks(QStringLiteral("^`([^`]+)`$"));
    static const QRegularExpression qtModule(QStringLiteral("^Qt[A-Za-z]+$"));
    // Starts two lines further on, past the header and its rule. The first line without a leading
    // bar ends the table.
    for (i += 2; i < lines.size() && lines[i].startsWith(QLatin1Char('|')); ++i) {
        const QString where = kPage + QLatin1Char(':') + QString::number(i + 1) + QStringLiteral(": ");
        // The outer bars have to go before the split: "| a | b | c |" would otherwise give five
        // cells, with an empty one at each end.
        QString row = lines[i].trimmed().mid(1);
        if (row.endsWith(QLatin1Char('|')))
            row.chop(1);
        const QStringList cells = row.split(QLatin1Char('|'));
        if (cells.size() != 3) {
            problems << where + QStringLiteral("a row of the layer table has three columns, this one %1").arg(cells.size());
            continue;
        }
        const QRegularExpressionMatch name = inBackticks.match(cells[0].trimmed());
        if (!name.hasMatch()) {
            problems << where + QStringLiteral("the first column names no single folder in backticks: ") +
                            cells[0].trimmed();
            continue;
        }
        const QString folder = name.captured(1);
        // The first row for a folder stands; the permissions of a second one are not read.
        if (table.count(folder)) {
            problems << where + QStringLiteral("a second row for ") + folderText(folder);
            continue;
        }
        // The row is entered before its permissions are read, so a folder may name itself, while
        // one whose row comes further down is not there yet and is reported. The reference stays
        // valid because nothing else is added to the map meanwhile.
        Rule& rule = table[folder];
        const QString allowed = cells[2].trimmed();
        // Only the em dash means nothing. A plain hyphen goes on to the loop and is reported as
        // unreadable.
        if (allowed == kNothing)
            continue;
        for (const QString& part : allowed.split(QLatin1Char(','))) {
            const QString token = part.trimmed();
            const QRegularExpressionMatch other = inBackticks.match(token);
            if (other.hasMatch()) {
                // Kept even when it is reported just below, so the mistake in the table does not
                // bring a further message for each include that relies on it.
                rule.folders.insert(other.captured(1));
                if (!table.count(other.captured(1)))
                    problems << where + QStringLiteral("%1 may include %2, which has no row above it in the layer table")
                                            .arg(folderText(folder), folderText(other.captured(1)));
            } else if (qtModule.match(token).hasMatch()) {
                rule.qtModules.insert(token);
            } else {
                problems << where + QStringLiteral("cannot read \"%1\" in the row of %2: a folder is written in "
                                                   "backticks, a Qt module by name, nothing as %3")
                                        .arg(token, folderText(folder), kNothing);
            }
        }
    }
    if (table.empty())
        problems << kPage + QStringLiteral(": the layer table has no rows");
    return table;
}

struct QtHeaders {
    QSet<QString> modules;
    QHash<QString, QString> moduleOf; // header name -> module
};

QtHeaders readQtHeaders(const QString& dir, QStringList& problems)
{
    QtHeaders qt;
    const QDir top(dir);
    for (const QString& module : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (!module.startsWith(QLatin1String("Qt")))
            continue;
        qt.modules.insert(module);
        // When two modules have a header of the same name, the later module in name order gets it,
        // since insert replaces the earlier entry.
        for (const QString& header : QDir(top.filePath(module)).entryList(QDir::Files, QDir::Name))
            qt.moduleOf.insert(header, module);
    }
    // Without the header names a Qt include looks like one of another library and would pass, so
    // an empty or wrong folder must not go unnoticed.
    if (!qt.modules.contains(QStringLiteral("QtCore")))
        problems << QStringLiteral("no Qt headers (QtCore) in ") + dir;
    return qt;
}

// The Qt module of an include in angle brackets, empty for one of another library.
QString qtModuleOf(const QtHeaders& qt, const QString& include)
{
    // <QtWidgets/QWidget> gives its module by its first part, <QWidget> through the map. <vector>
    // and <sys/stat.h> give an empty text, which the caller takes as nothing to check.
    const QString first = include.section(QLatin1Char('/'), 0, 0);
    if (include.contains(QLatin1Char('/')))
        return qt.modules.contains(first) ? first : QString();
    return qt.moduleOf.value(include);
}

struct Sources {
    std::map<QString, QSet<QString>> files; // folder under src -> its file names
    QStringList paths;                      // every .h and .cpp, relative to src
    std::set<QString> codeFolders;          // folders with sources or a CMakeLists.txt
};

// "top/b.cpp" gives "top". A deeper path keeps all its folders, "a/b/c.h" giving "a/b", and the
// table has to name it in that form. A file directly under src gives an empty name.
QString folderOf(const QString& relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relativePath.left(slash);
}

Sources readSources(const QString& src)
{
    Sources sources;
    const QDir top(src);
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("CMakeLists.txt")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = top.relativeFilePath(it.next());
        const QString folder = folderOf(path);
        if (path == QLatin1String("CMakeLists.txt"))
            continue; // the list of folders
        // Entered before the CMakeLists.txt files are left out, so a folder that has nothing else
        // still needs a row.
        sources.codeFolders.insert(folder);
        if (path.endsWith(QLatin1String("CMakeLists.txt")))
            continue;
        // Cuts off the folder and its slash: "top/b.cpp" from position 4 is "b.cpp".
        sources.files[folder].insert(path.mid(folder.isEmpty() ? 0 : folder.size() + 1));
        sources.paths << path;
    }
    // The directory iterator promises no order; sorting makes the messages come out alike on each
    // run.
    sources.paths.sort();
    return sources;
}

// Compares in both directions, so the table can neither lack a folder with code nor keep one that
// has gone.
void checkFolders(const LayerTable& table, const Sources& sources, QStringList& problems)
{
    for (const QString& folder : sources.codeFolders)
        if (!table.count(folder))
            problems << QStringLiteral("src/%1 holds code but has no row in the layer table of %2").arg(folder, kPage);
    for (const auto& [folder, rule] : table)
        if (!sources.codeFolders.count(folder))
            problems << kPage + QStringLiteral(": the layer table has a row for %1, which holds no code under src/")
                                    .arg(folderText(folder));
}

// Includes and links share this wording, and the tests look for its first part in the messages.
QString notAllowed(const QString& folder, const QString& what)
{
    return QStringLiteral("%1 may not include %2 (layer table of %3)").arg(folderText(folder), what, kPage);
}

// Sorts each include into one of three kinds. One in angle brackets that names no file under src
// is checked by its Qt module; a name without a folder has to lie beside the file or be generated;
// a path is checked by its folder against the rule.
void checkIncludes(const QString& src, const LayerTable& table, const Sources& sources, const QtHeaders& qt,
                   const QSet<QString>& generated, QStringList& problems)
{
    // Allows blanks around the hash, as in "  #  include <QtWidgets/QWidget>". Lines are matched
    // one by one, so an include in an inactive #if block is checked as well.
    static const QRegularExpression includeLine(QStringLiteral("^\\s*#\\s*include\\s*([<\"])([^>\"]+)[>\"]"));
    for (const QString& path : sources.paths) {
        const QString folder = folderOf(path);
        if (!table.count(folder))
            continue; // reported once for the folder
        const Rule& rule = table.at(folder);
        bool ok = false;
        const QStringList lines = readFile(src + QLatin1Char('/') + path, ok).split(QLatin1Char('\n'));
        for (qsizetype n = 0; n < lines.size(); ++n) {
            const QRegularExpressionMatch m = includeLine.match(lines[n]);
            if (!m.hasMatch())
                continue;
            const QString include = m.captured(2);
            const QString where = QStringLiteral("src/%1:%2: includes %3: ")
                                      .arg(path)
                                      .arg(n + 1)
                                      .arg(m.captured(1) == QLatin1String("<") ? QLatin1Char('<') + include + QLatin1Char('>')
                                                                               : QLatin1Char('"') + include + QLatin1Char('"'));
            // Angle brackets do not get a project header past the rules: <top/b.h> is found under
            // src and goes on to the folder check like a quoted one.
            const bool ownPath = include.contains(QLatin1Char('/')) && QFileInfo::exists(src + QLatin1Char('/') + include);
            if (m.captured(1) == QLatin1String("<") && !ownPath) {
                const QString module = qtModuleOf(qt, include);
                if (!module.isEmpty() && !rule.qtModules.contains(module))
                    problems << where + notAllowed(folder, module);
                continue;
            }
            if (!include.contains(QLatin1Char('/'))) {
                // at() finds the folder, because readSources entered this very path under it.
                if (!sources.files.at(folder).contains(include) && !generated.contains(include))
                    problems << where + QStringLiteral("a name without a folder is a header of %1 or a generated one")
                                            .arg(folderText(folder));
                continue;
            }
            const QString target = folderOf(include);
            // A file may name a header of its own folder by its full path without a permission in
            // the table.
            if (target == folder)
                continue;
            if (!table.count(target))
                problems << where + QStringLiteral("%1 is no folder of the layer table of %2").arg(folderText(target), kPage);
            else if (!rule.folders.contains(target))
                problems << where + notAllowed(folder, folderText(target));
        }
    }
}

// In the commands collected here the first argument is the target that is made or linked; line is
// where the command starts.
struct CMakeCommand {
    QString name; // lower case
    QStringList args;
    int line = 0;
};

// The commands of a CMakeLists.txt that make a target or link one, with their
// arguments (comments dropped, quotes removed). Such commands hold no parentheses.
QList<CMakeCommand> parseCMake(const QString& text)
{
    static const QRegularExpression comment(QStringLiteral("#[^\n]*"));
    // The arguments run to the first closing parenthesis and may span lines. A command with
    // parentheses inside its arguments does not match.
    static const QRegularExpression command(
        QStringLiteral("\\b(travinel_library|add_library|add_executable|target_link_libraries)\\s*\\(([^()]*)\\)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString code = text;
    // Removes a comment up to its line break but not the break itself, so the line numbers counted
    // below still fit the file.
    code.replace(comment, QString());
    QList<CMakeCommand> commands;
    for (auto it = command.globalMatch(code); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString args = m.captured(2).remove(QLatin1Char('"'));
        commands << CMakeCommand{m.captured(1).toLower(), args.split(space, Qt::SkipEmptyParts),
                                 static_cast<int>(QStringView(code).left(m.capturedStart()).count(QLatin1Char('\n'))) + 1};
    }
    return commands;
}

struct Link {
    QString file; // relative to src
    int line = 0;
    QString target; // one no CMakeLists.txt here makes counts as of the file's folder
    QStringList libraries;
};

// Works in two passes, because a link may name a target that a later file makes. With the files
// sorted, src/base is read before src/top, so a link from `base` to top_lib could not be traced to
// `top` in a single pass.
void checkLinks(const QString& src, const LayerTable& table, QStringList& problems)
{
    QHash<QString, QString> folderOfTarget;
    QList<Link> links;
    QDirIterator it(src, {QStringLiteral("CMakeLists.txt")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << QDir(src).relativeFilePath(it.next());
    files.sort();
    for (const QString& file : files) {
        bool ok = false;
        const QString folder = folderOf(file);
        for (const CMakeCommand& c : parseCMake(readFile(src + QLatin1Char('/') + file, ok))) {
            if (c.args.isEmpty())
                continue;
            if (c.name == QLatin1String("travinel_library") || c.name == QLatin1String("add_library") ||
                c.name == QLatin1String("add_executable"))
                folderOfTarget.insert(c.args[0], folder);
            if (c.name == QLatin1String("travinel_library")) {
                // What follows LIBS, up to the end of the arguments, counts as a library; a call
                // without it links nothing here.
                const qsizetype libs = c.args.indexOf(QStringLiteral("LIBS"));
                if (libs >= 0)
                    links << Link{file, c.line, c.args[0], c.args.mid(libs + 1)};
            } else if (c.name == QLatin1String("target_link_libraries")) {
                // Keywords such as PUBLIC stay in the list. They are neither a known target nor a
                // Qt name, so the check below passes over them.
                links << Link{file, c.line, c.args[0], c.args.mid(1)};
            }
        }
    }
    // Takes both spellings: Qt::Widgets and Qt6::Widgets each become QtWidgets, the name the table
    // uses.
    static const QRegularExpression qtTarget(QStringLiteral("^Qt6?::(\\w+)$"));
    for (const Link& link : links) {
        // The rule is that of the folder that makes the target, even when the link command stands
        // in another folder's file.
        const QString folder = folderOfTarget.value(link.target, folderOf(link.file));
        if (!table.count(folder))
            continue; // reported once for the folder
        const Rule& rule = table.at(folder);
        const QString where = QStringLiteral("src/%1:%2: links ").arg(link.file).arg(link.line);
        for (const QString& library : link.libraries) {
            if (folderOfTarget.contains(library)) {
                const QString other = folderOfTarget.value(library);
                if (other != folder && !rule.folders.contains(other))
                    problems << where + library + QStringLiteral(" of ") + folderText(other) + QStringLiteral(": ") +
                                    notAllowed(folder, folderText(other));
                continue;
            }
            const QRegularExpressionMatch qt = qtTarget.match(library);
            // A library that is neither a target of this tree nor a Qt one has no place in the
            // table and is not reported.
            if (qt.hasMatch() && !rule.qtModules.contains(QStringLiteral("Qt") + qt.captured(1)))
                problems << where + library + QStringLiteral(": ") + notAllowed(folder, QStringLiteral("Qt") + qt.captured(1));
        }
    }
}

QSet<QString> generatedHeaders(const QString& root)
{
    QSet<QString> names;
    for (QString in : QDir(root + QStringLiteral("/cmake")).entryList({QStringLiteral("*.h.in")}, QDir::Files)) {
        // Takes off ".in": "gen.h.in" becomes "gen.h". The names carry no folder, so they serve
        // only includes written without one.
        in.chop(3);
        names.insert(in);
    }
    return names;
}

} // namespace

// An empty result means that no breach was found. The table comes first, as the other checks need
// it. If the page cannot be read, the table is empty: each folder with code is then reported as
// having no row, and the includes and links bring no messages of their own.
QStringList checkLayers(const QString& root, const QString& qtHeaders)
{
    QStringList problems;
    const LayerTable table = readLayerTable(root, problems);
    const QString src = root + QStringLiteral("/src");
    const Sources sources = readSources(src);
    checkFolders(table, sources, problems);
    const QtHeaders qt = readQtHeaders(qtHeaders, problems);
    checkIncludes(src, table, sources, qt, generatedHeaders(root), problems);
    checkLinks(src, table, problems);
    return problems;
}
