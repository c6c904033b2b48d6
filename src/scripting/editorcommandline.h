#pragma once
// The command lines of the external editor's control text. A program line is split
// into its arguments first and the placeholders are put into each argument after,
// so a file name with blanks or quotes stays one argument, and nothing is ever
// handed to a shell.
#include <QString>
#include <QStringList>

// Splits a command into arguments. Blanks and tabs separate them; double quotes
// group (inside them \" and \\ stand for " and \), single quotes group with nothing
// special inside; the quotes themselves are dropped. A quote left open runs to the
// end. "" gives an empty argument.
QStringList splitCommandLine(const QString& command);

// What the placeholders stand for.
struct EditorPlaceholders {
    QString file; // the copy's full name
    int line = 0;
};

// Replaces %FILE%, %FILE_UNIX% (backslashes made slashes), %FILE_ESC% (backslashes
// doubled) and %LINE% (case significant) in one pass: a value that contains a
// placeholder's name is not replaced again.
QString substitutePlaceholders(const QString& text, const EditorPlaceholders& values);
