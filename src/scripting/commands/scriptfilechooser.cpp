#include "scripting/commands/scriptfilechooser.h"

#include <QFileInfo>

#include <cstdio>

QStringList toQtNameFilters(const QString& windowsFilter)
{
    QStringList filters;
    const QStringList parts = windowsFilter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        QString description = parts[i].trimmed();
        // Qt reads the patterns from the parentheses: put the real ones there.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        if (open >= 0 && description.endsWith(QLatin1Char(')')))
            description.truncate(open);
        filters << description.trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    if (filters.isEmpty())
        filters << QStringLiteral("All Files (*)");
    return filters;
}

ScriptFileChooser::Choice splitChosenPath(const QString& path)
{
    const QFileInfo info(path);
    QString dir = info.absolutePath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return ScriptFileChooser::Choice{dir, info.fileName()};
}

std::optional<ScriptFileChooser::Choice> HeadlessFileChooser::choose(const Request& request)
{
    requests.append(request);
    QString answer;
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    if (!answer.isNull())
        return splitChosenPath(answer);
    if (m_echo) {
        std::fprintf(stderr, "%s [file dialog]: cancelled, a run without a window shows no dialog\n",
                     qPrintable(request.title));
        std::fflush(stderr);
    }
    return std::nullopt;
}
