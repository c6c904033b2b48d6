// The help names the window's menu items as "Menu > Item"; each such item exists in
// that menu under that caption, as the window shows it after loading.
#include "windowrig.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

QString caption(QString text)
{
    text.remove(QLatin1Char('&'));
    // A key written into the caption stands apart from it.
    const qsizetype keyGap = text.indexOf(QStringLiteral("   "));
    if (keyGap >= 0)
        text.truncate(keyGap);
    return text.simplified();
}

TEST(HelpCaptions, MenuItemsNamedInTheHelpExist)
{
    WindowRig rig;
    QHash<QString, QStringList> menus;
    for (QAction* top : rig.window.menuBar()->actions()) {
        if (!top->menu())
            continue;
        QStringList& items = menus[caption(top->text())];
        for (QAction* item : top->menu()->actions())
            if (!item->isSeparator() && !item->text().isEmpty())
                items << caption(item->text());
    }
    ASSERT_TRUE(menus.contains(QStringLiteral("Tools")));

    // "Tools &gt; Project Settings..." up to the end of the phrase.
    static const QRegularExpression reference(
        QStringLiteral(R"(\b(File|Edit|Run|Tools|Scripting|Help) &gt; ([^<(),;:]+))"));
    const QDir help(QStringLiteral(TRAVINEL_SAMPLES_DIR "/../help"));
    const QStringList pages = help.entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_FALSE(pages.isEmpty());
    int references = 0;
    for (const QString& page : pages) {
        QFile file(help.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString html = QString::fromUtf8(file.readAll());
        for (auto it = reference.globalMatch(html); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString phrase = m.captured(2).simplified();
            ++references;
            // The phrase begins with the caption, or is its beginning broken off at a line end.
            const QStringList& items = menus.value(m.captured(1));
            const bool found = std::any_of(items.begin(), items.end(), [&](const QString& item) {
                return phrase.startsWith(item) || item.startsWith(phrase);
            });
            EXPECT_TRUE(found) << page.toStdString() << ": " << m.captured(1).toStdString() << " > "
                               << phrase.toStdString() << " is no item of that menu: "
                               << items.join(QStringLiteral(" | ")).toStdString();
        }
    }
    EXPECT_GT(references, 0);
}

} // namespace
