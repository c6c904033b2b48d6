/*
 * Turns the raw command-line text into arguments and sorts each into a kind by its ending or exact
 * switch text. The splitter works in one pass and writes its result only at the end, the
 * classifier looks at a single argument, and the path helper puts the current folder before a bare
 * file name. The three share no state.
 */
#include "model/commandline.h"

#include "core/pathutil.h"

bool splitCommandLine(const QString& commandLine, QStringList& arguments)
{
    if (commandLine.isEmpty())
        return false;
    QStringList list{QString()};
    bool insideQuotes = false;
    bool currentEmpty = true;
    bool newPending = false;
    for (const QChar c : commandLine) {
        if (newPending) {
            // An argument opens only when the previous one got something, so a run of blanks
            // counts as one separator: a, two blanks, b gives two arguments.
            if (!currentEmpty)
                list.append(QString());
            currentEmpty = true;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (insideQuotes) {
                list.last().append(c);
                newPending = false;
            } else {
                newPending = true;
            }
            continue;
        }
        if (c == QLatin1Char('"'))
            insideQuotes = !insideQuotes;
        else
            list.last().append(c);
        // A quote counts too, which keeps "" as an empty argument.
        currentEmpty = false;
        newPending = false;
    }
    // A separator run at the end opened an argument that never got a character.
    if (currentEmpty)
        list.removeLast();
    arguments = list;
    return true;
}

CommandLineArgKind classifyCommandLineArg(const QString& argument)
{
    const QString a = argument.trimmed().toLower();
    // Shorter texts come back whole.
    const QString tail = a.right(4);
    if (tail == QLatin1String(".ptp"))
        return CMDARG_PROJECT;
    if (tail == QLatin1String(".ptn"))
        return CMDARG_DOCUMENTATION;
    if (a == QLatin1String("-m"))
        return CMDARG_MINIMIZED;
    if (tail == QLatin1String(".pts"))
        return CMDARG_SCRIPT;
    if (a == QLatin1String("-r"))
        return CMDARG_RUN;
    if (a == QLatin1String("-i"))
        return CMDARG_INVISIBLE;
    return CMDARG_UNSUPPORTED;
}

QString completeCommandLinePath(const QString& argument)
{
    if (getDirectoryFromPath(argument).isEmpty())
        return getCurrentDir() + getFileNameFromPath(argument);
    return argument;
}
