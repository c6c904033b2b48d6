/*
 * Splits a chosen path into folder and name, and answers file requests from a queue that the
 * caller fills beforehand, one answer taken from the front per request.
 */
#include "scripting/commands/scriptfilechooser.h"

#include <QFileInfo>

#include <cstdio>

ScriptFileChooser::Choice splitChosenPath(const QString& path)
{
    const QFileInfo info(path);
    QString dir = info.absolutePath();
    // The root folder already ends in '/': "/a.txt" must give "/", not "//".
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
