/*
 * Two independent text scanners: one cuts a command into arguments, the other swaps placeholder
 * names for values. Both walk from left to right, and neither keeps anything between calls.
 */
#include "scripting/editorcommandline.h"

#include <array>
#include <utility>

QStringList splitCommandLine(const QString& command)
{
    QStringList arguments;
    QString current;
    bool inArgument = false;
    // Null means outside quotes; otherwise it holds the mark that closes the group, so the other
    // kind of quote inside is ordinary text.
    QChar quote;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command[i];
        if (!quote.isNull()) {
            if (c == quote) {
                quote = QChar();
            } else if (quote == u'"' && c == u'\\' && i + 1 < command.size() &&
                       (command[i + 1] == u'"' || command[i + 1] == u'\\')) {
                // Steps over the backslash, so an escaped quote is added as text and does not
                // close the group.
                current += command[++i];
            } else {
                current += c;
            }
            continue;
        }
        if (c == u' ' || c == u'\t') {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
            continue;
        }
        // Set before the quote test, since a pair of quotes adds no character and would otherwise
        // leave no argument.
        inArgument = true;
        if (c == u'"' || c == u'\'')
            quote = c;
        else
            current += c;
    }
    if (inArgument)
        arguments << current;
    return arguments;
}

QString substitutePlaceholders(const QString& text, const EditorPlaceholders& values)
{
    QString unixName = values.file;
    unixName.replace(u'\\', u'/');
    QString escaped = values.file;
    escaped.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    const std::array<std::pair<QString, QString>, 4> placeholders{{
        {QStringLiteral("%FILE%"), values.file},
        {QStringLiteral("%FILE_UNIX%"), unixName},
        {QStringLiteral("%FILE_ESC%"), escaped},
        {QStringLiteral("%LINE%"), QString::number(values.line)},
    }};
    QString result;
    qsizetype i = 0;
    while (i < text.size()) {
        bool replaced = false;
        if (text[i] == u'%') {
            // The order of the names does not matter: each ends in %, so %FILE% cannot match the
            // start of %FILE_UNIX%.
            for (const auto& [name, value] : placeholders) {
                if (QStringView(text).mid(i).startsWith(name)) {
                    result += value;
                    i += name.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            result += text[i++];
    }
    return result;
}
