#pragma once
// The program's command line: splitting one text into arguments and telling what each
// argument is.
#include <QString>
#include <QStringList>

// Kinds of a command-line argument (or of a dropped file name). The values are the
// ones the main window compares with.
enum CommandLineArgKind : int {
    CMDARG_PROJECT = 0,       // ends in ".ptp"
    CMDARG_SCRIPT = 1,        // ends in ".pts"
    CMDARG_RUN = 2,           // "-r"
    CMDARG_DOCUMENTATION = 3, // ends in ".ptn"
    CMDARG_MINIMIZED = 5,     // "-m"
    CMDARG_INVISIBLE = 6,     // "-i"
    CMDARG_UNSUPPORTED = 7,
};

// Splits the command-line text (without the program's own path): blanks and TABs
// separate, double quotes group and are dropped; a pair of quotes with nothing between
// them is an empty argument. Blanks and TABs at the start or end give no argument.
// False (and arguments untouched) for an empty text.
bool splitCommandLine(const QString& commandLine, QStringList& arguments);

// Trimmed and lower-cased: the last four characters name the file kinds; the switches
// must match exactly.
CommandLineArgKind classifyCommandLineArg(const QString& argument);

// An argument without a folder gets the current folder in front; one with a folder is
// returned unchanged.
QString completeCommandLinePath(const QString& argument);
