// The help pages: every context id the program passes to the help has its page, the
// ids in the sources are all in the table of help topics, the pages are well-formed
// and their links lead somewhere, and the program finds the pages beside itself.
#include "comm/headlessmainwindow.h"
#include "core/desktopservices.h"
#include "model/helptopics.h"
#include "model/productinfo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// The macro must expand to a string literal, since it is joined to its neighbour at compile time.
// The tests read pages from the source tree through this path, not the copy beside the program.
const QString kHelpFolder = QStringLiteral(TRAVINEL_SOURCE_DIR "/help");
const QString kSourceFolder = QStringLiteral(TRAVINEL_SOURCE_DIR "/src");
const char* const kHowToWrite =
    "Write it beside the others in help/ (plain HTML that is also well-formed XML, the shared "
    "style.css, a link back to 101.html), link it from 101.html, and describe what the window, "
    "dialog, message or script command does on Linux: fields, keys, messages and what to do about them.";

// Maps 101 to "101.html", the naming that NumberedPagesBelongToTopics reads in the other
// direction.
QString pageName(int contextId) { return QString::number(contextId) + QStringLiteral(".html"); }

std::string text(const QString& s) { return s.toStdString(); }

// A help context id found in a source file.
struct SourceUse {
    // Path relative to the source root, ready for failure messages.
    QString file;
    // Counted from 1, at the start of the match.
    int line = 0;
    QString excerpt;
};

// Numbers in places where the sources give a help context: a name with "help" in it
// (not "helper") assigned, initialised or called with numbers; showHelp with the
// context command; the script commands' error and guard calls with their help id.
std::multimap<int, SourceUse> helpContextIdsInSources()
{
    // "helpIds{5, 6}" yields the name "helpIds" and the number list "5, 6", while "helperCount =
    // 3" is rejected by the lookahead. A closing sign must follow the numbers, so "helpId = 5 + n"
    // does not match either.
    static const QRegularExpression named(
        QStringLiteral(R"(\b(\w*help(?!er)\w*)\s*(?:=|\{|\()\s*(\d+(?:\s*,\s*\d+)*)\s*[;,)}])"),
        QRegularExpression::CaseInsensitiveOption);
    // Takes the id only when it is written as digits: showHelp(HH_HELP_CONTEXT, 42) yields 42, but
    // a variable in that place yields nothing.
    static const QRegularExpression showHelp(QStringLiteral(R"(\bshowHelp\w*\s*\(\s*(?:HH_HELP_CONTEXT|15)\s*,\s*(\d+))"));
    // The id is the number right after a literal message: setError(QStringLiteral("Bad port"), 31)
    // yields 31. The message may be bare, have a u prefix or be wrapped in QStringLiteral, but a
    // quote inside it ends the match.
    static const QRegularExpression commandError(QStringLiteral(
        R"(\b(?:set\w*Error|ensureCommunicationStarted|check(?:Not)?Inside\w*|resolveInputFile)\s*\(\s*)"
        R"((?:QStringLiteral\s*\(\s*)?(?:u)?"[^"]*"\s*\)?\s*,\s*(\d+)\s*[,)])"));
    // A multimap, because one id can be used in several places and each use is reported with its
    // own position.
    std::multimap<int, SourceUse> found;
    QDirIterator it(kSourceFolder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The VBScript engine's Err.HelpContext is the script's own business, and the
        // table itself is what the uses are checked against.
        if (path.contains(QStringLiteral("/platform/vbscript/")) || path.endsWith(QStringLiteral("/model/helptopics.cpp")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString content = QString::fromUtf8(file.readAll());
        const QString relative = QDir(QStringLiteral(TRAVINEL_SOURCE_DIR)).relativeFilePath(path);
        auto note = [&](qsizetype at, const QString& numbers) {
            const int line = static_cast<int>(content.left(at).count(QLatin1Char('\n'))) + 1;
            const QString excerpt = content.mid(at, 80).section(QLatin1Char('\n'), 0, 0).trimmed();
            for (const QString& n : numbers.split(QLatin1Char(','))) {
                // toInt() gives 0 for text it cannot convert, including a number too large for
                // int, so the test below drops these together with a literal 0.
                const int id = n.trimmed().toInt();
                if (id > 0)
                    found.insert({id, SourceUse{relative, line, excerpt}});
            }
        };
        for (auto m = named.globalMatch(content); m.hasNext();) {
            const auto match = m.next();
            // The help commands themselves (HH_HELP_CONTEXT = 15) are no context ids.
            if (!match.captured(1).startsWith(QStringLiteral("HH_")))
                note(match.capturedStart(), match.captured(2));
        }
        // Both patterns hold the id in their first group and can share a loop; the named pattern
        // has the name there and its numbers in the second.
        for (const QRegularExpression* re : {&showHelp, &commandError})
            for (auto m = re->globalMatch(content); m.hasNext();) {
                const auto match = m.next();
                note(match.capturedStart(), match.captured(1));
            }
    }
    return found;
}

QStringList helpFiles(const QString& pattern)
{
    // Returns bare file names sorted by name, without subfolders; callers join them with
    // kHelpFolder again.
    return QDir(kHelpFolder).entryList({pattern}, QDir::Files, QDir::Name);
}

// A page read as XML: its links, its ids, its title and the stylesheet it uses.
struct Page {
    QString name;
    QString error; // empty when the page is well-formed
    QString title;
    // The href and src values as written, fragments included, in document order and with repeats.
    QStringList links;
    // Values of id attributes without a leading '#', so they compare directly with the part of a
    // link after it.
    QSet<QString> anchors;
    bool hasStyleSheet = false;
    int h1Count = 0;
};

Page readPage(const QString& name)
{
    Page page;
    page.name = name;
    QFile file(QDir(kHelpFolder).filePath(name));
    // An unreadable page is returned with its error set and everything else empty, so the page
    // checks report it instead of the reader stopping the run.
    if (!file.open(QIODevice::ReadOnly)) {
        page.error = QStringLiteral("cannot be read");
        return page;
    }
    QXmlStreamReader xml(&file);
    bool inTitle = false;
    // atEnd() is also true after a parse error, which ends the loop at the first fault. Links and
    // anchors collected up to there stay in the page.
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement: {
            const auto attrs = xml.attributes();
            if (attrs.hasAttribute(QStringLiteral("id")))
                page.anchors.insert(attrs.value(QStringLiteral("id")).toString());
            // Not limited to <a>: the href of a <link> is collected too, so the stylesheet passes
            // through the same existence check as ordinary links.
            if (attrs.hasAttribute(QStringLiteral("href")))
                page.links << attrs.value(QStringLiteral("href")).toString();
            if (attrs.hasAttribute(QStringLiteral("src")))
                page.links << attrs.value(QStringLiteral("src")).toString();
            // All three conditions must hold exactly; a stylesheet of another name, or style.css
            // given with a path, does not count.
            if (xml.name() == QLatin1String("link") &&
                attrs.value(QStringLiteral("rel")) == QLatin1String("stylesheet") &&
                attrs.value(QStringLiteral("href")) == QLatin1String("style.css"))
                page.hasStyleSheet = true;
            if (xml.name() == QLatin1String("h1"))
                ++page.h1Count;
            // Reassigned at each start element, so text inside an element nested in the title is
            // not added to it.
            inTitle = xml.name() == QLatin1String("title");
            break;
        }
        case QXmlStreamReader::Characters:
            // The reader may deliver text in several pieces, for instance around entities, hence
            // the appending. Text outside the title is ignored.
            if (inTitle)
                page.title += xml.text().toString();
            break;
        case QXmlStreamReader::EndElement:
            inTitle = false;
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        page.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return page;
}

QHash<QString, Page> readAllPages()
{
    // Keyed by file name, the form link targets have, so a target can be looked up directly. The
    // hash has no fixed order, so failures may be listed in any order.
    QHash<QString, Page> pages;
    for (const QString& name : helpFiles(QStringLiteral("*.html")))
        pages.insert(name, readPage(name));
    return pages;
}

TEST(HelpPages, EveryTopicOfTheProgramHasItsPage)
{
    ASSERT_TRUE(QFileInfo(kHelpFolder).isDir()) << text(kHelpFolder);
    // Starting at 0 requires the first id to be positive. The strict comparison also rejects
    // duplicates: 5 followed by 5 fails just as 6 followed by 5 does.
    int previous = 0;
    for (const HelpTopic& topic : helpTopics()) {
        EXPECT_LT(previous, topic.contextId) << "helpTopics() must stay in ascending order of context ids";
        previous = topic.contextId;
        EXPECT_TRUE(QFileInfo(QDir(kHelpFolder).filePath(pageName(topic.contextId))).isFile())
            << "help/" << text(pageName(topic.contextId)) << " is missing: the page of context id "
            << topic.contextId << " (" << topic.subject << "). " << kHowToWrite;
    }
}

TEST(HelpPages, EveryContextIdInTheSourcesIsATopic)
{
    const auto uses = helpContextIdsInSources();
    // Without this check an empty scan would let the loop below pass with nothing examined.
    ASSERT_FALSE(uses.empty()) << "the scan of src/ for help context ids finds nothing: is its pattern still right?";
    for (const auto& [id, use] : uses) {
        if (findHelpTopic(id))
            continue;
        // A non-fatal failure, so one run lists every use that lacks a topic.
        ADD_FAILURE() << text(use.file) << ":" << use.line << " passes help context id " << id << " ("
                      << text(use.excerpt) << "), which has no help topic. Add HelpTopic{" << id
                      << ", \"<what it is about>\"} to helpTopics() in src/model/helptopics.cpp and write help/"
                      << text(pageName(id)) << ". " << kHowToWrite;
    }
}

TEST(HelpPages, TheScanFindsTheIdsAsTheyAreWrittenToday)
{
    // The forms the sources use; if one of them changes, the scan above must follow.
    const auto uses = helpContextIdsInSources();
    // A sample of ids, not the full set. An id counts as found if any one of its uses still
    // matches.
    for (int id : {5, 6, 7, 8, 16, 17, 18, 19, 22, 24, 31, 42, 80, 101})
        EXPECT_TRUE(uses.count(id) > 0)
            << "context id " << id << " is no longer found in src/: when it is now written in another form, teach "
            << "helpContextIdsInSources() that form; when the program no longer uses it, drop it from this list";
}

TEST(HelpPages, NumberedPagesBelongToTopics)
{
    // Anchored at both ends: "42.html" is checked against the topics, while "index.html" and
    // "42a.html" are skipped as pages without a number.
    static const QRegularExpression numbered(QStringLiteral(R"(^(\d+)\.html$)"));
    for (const QString& name : helpFiles(QStringLiteral("*.html"))) {
        const auto match = numbered.match(name);
        if (!match.hasMatch())
            continue;
        EXPECT_NE(findHelpTopic(match.captured(1).toInt()), nullptr)
            << "help/" << text(name) << " is the page of no context id of the program: add its topic to "
            << "helpTopics() in src/model/helptopics.cpp, or give the page a name instead of a number";
    }
}

TEST(HelpPages, PagesAreWellFormedAndShareTheStyle)
{
    // The pages are only checked for a reference to style.css, so the existence of the file is
    // established first.
    ASSERT_TRUE(QFileInfo(QDir(kHelpFolder).filePath(QStringLiteral("style.css"))).isFile());
    const auto pages = readAllPages();
    for (const Page& page : pages) {
        SCOPED_TRACE(text(page.name));
        EXPECT_TRUE(page.error.isEmpty()) << "help/" << text(page.name) << " is not well-formed: " << text(page.error);
        EXPECT_FALSE(page.title.trimmed().isEmpty()) << "help/" << text(page.name) << " needs a <title>";
        EXPECT_EQ(page.h1Count, 1) << "help/" << text(page.name) << " needs one <h1>";
        EXPECT_TRUE(page.hasStyleSheet)
            << "help/" << text(page.name) << " needs <link rel=\"stylesheet\" href=\"style.css\"/>";
        // The contents page need not link to itself. For other pages the link must be exactly
        // "101.html"; one with a fragment after it does not satisfy this check.
        EXPECT_TRUE(page.name == QLatin1String("101.html") || page.links.contains(QStringLiteral("101.html")))
            << "help/" << text(page.name) << " needs a link back to the contents, 101.html";
    }
}

TEST(HelpPages, LinksLeadToPagesAndPlacesThatExist)
{
    const auto pages = readAllPages();
    for (const Page& page : pages) {
        for (const QString& link : page.links) {
            // Outside targets are not looked up. Plain http links are not exempt, and their
            // slashes make the folder check below fail.
            if (link.startsWith(QStringLiteral("https://")) || link.startsWith(QStringLiteral("mailto:")))
                continue;
            // "42.html#keys" splits into target "42.html" and anchor "keys"; a link without '#'
            // gets an empty anchor. For "#keys" the target is empty, and the page itself is
            // searched.
            const QString target = link.section(QLatin1Char('#'), 0, 0);
            const QString anchor = link.section(QLatin1Char('#'), 1);
            const QString targetName = target.isEmpty() ? page.name : target;
            EXPECT_FALSE(target.contains(QLatin1Char('/')) || target.contains(QStringLiteral("..")))
                << "help/" << text(page.name) << " links outside the help folder: " << text(link);
            const bool exists = QFileInfo(QDir(kHelpFolder).filePath(targetName)).isFile();
            EXPECT_TRUE(exists) << "help/" << text(page.name) << " links to " << text(link)
                                << ", which does not exist: write help/" << text(targetName)
                                << " or correct the link";
            // A missing target counts as found here, so a dead link is reported once, not twice. A
            // target that is not an HTML page has no entry in pages; value() then gives an empty
            // page, and any anchor into it fails.
            const bool anchorFound = !exists || anchor.isEmpty() || pages.value(targetName).anchors.contains(anchor);
            EXPECT_TRUE(anchorFound) << "help/" << text(page.name) << " links to " << text(link) << ", but help/"
                                     << text(targetName) << " has no id=\"" << text(anchor) << "\"";
        }
    }
}

TEST(HelpPages, EveryPageCanBeReachedFromTheContents)
{
    const auto pages = readAllPages();
    // Pages are marked as reached when they are queued, not when they are read. That way each
    // enters the queue at most once, and the walk ends although pages link back to 101.html and to
    // each other.
    QSet<QString> reached{QStringLiteral("101.html")};
    QStringList todo{QStringLiteral("101.html")};
    while (!todo.isEmpty()) {
        // If 101.html were missing, value() would give a page without links, and every other page
        // would be reported as unreachable.
        const Page page = pages.value(todo.takeFirst());
        for (const QString& link : page.links) {
            // The fragment is cut off so that links to different places in a page count as the
            // same page.
            const QString target = link.section(QLatin1Char('#'), 0, 0);
            if (target.endsWith(QStringLiteral(".html")) && pages.contains(target) && !reached.contains(target)) {
                reached.insert(target);
                todo << target;
            }
        }
    }
    for (const QString& name : pages.keys())
        EXPECT_TRUE(reached.contains(name))
            << "help/" << text(name) << " cannot be reached from the contents: link it from 101.html or a page it links";
}

// The pages stand beside the program (the build copies them), and its help finds and
// opens every topic there, through the desktop, without a word to the user.
TEST(HelpPages, TheProgramOpensEveryTopicFromBesideItself)
{
    HeadlessMainWindow window;
    ProductServices product(window);
    ASSERT_EQ(product.helpFile(), getDefaultHelpFile());
    ASSERT_TRUE(QFileInfo(product.helpFile()).isDir())
        << text(product.helpFile()) << " is missing: the build copies help/ beside the program (target travinel_help)";
    for (const HelpTopic& topic : helpTopics()) {
        // The list of opened addresses outlives a single call, so it is emptied for each topic;
        // the size check below then counts this topic's opening alone.
        headlessDesktopServices().openedUrls.clear();
        product.showHelp(HH_HELP_CONTEXT, topic.contextId);
        EXPECT_TRUE(window.messages.isEmpty())
            << "context id " << topic.contextId << ": " << text(window.messages.value(0).text);
        // Cleared so that a message shown for one topic does not also fail the topics after it.
        window.messages.clear();
        // Fatal, because the next line reads the first entry.
        ASSERT_EQ(headlessDesktopServices().openedUrls.size(), 1) << topic.contextId;
        // An address that is not a local file gives an empty path here, which then fails the file
        // name comparison.
        const QString opened = QUrl(headlessDesktopServices().openedUrls[0]).toLocalFile();
        EXPECT_EQ(QFileInfo(opened).fileName(), pageName(topic.contextId));
        QFile copy(opened), source(QDir(kHelpFolder).filePath(pageName(topic.contextId)));
        // Both files must open before the comparison: two failed reads would both return empty
        // data and look equal.
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && source.open(QIODevice::ReadOnly)) << text(opened);
        EXPECT_EQ(copy.readAll(), source.readAll()) << text(opened) << " is an old copy: rebuild target travinel_help";
    }
}

} // namespace
