#pragma once
// Locating the files of a project: the project file (.ptp), its documentation
// (.ptn) and its companion script (<name>_auto.pts) share one folder and base
// name. Files made on Windows may carry their suffix in any letter case, so a
// suffix is matched without regard to case; the base name keeps its case, as
// two names that differ only in case are two files here.
#include <QByteArray>
#include <QString>

// folder + name of a path: the folder up to and including the last separator
// (trimmed), the name without a four-character extension such as ".ptp".
void splitPathAndName(const QString& pathAndName, QString& folder, QString& name);

// The existing file folder + baseName + suffix, the suffix compared without
// regard to case (the exact spelling first). Empty when there is none.
QString findFileIgnoringSuffixCase(const QString& folder, const QString& baseName, const QString& suffix);

// Where a file is saved: the existing file of that name and suffix in any
// case, so no second file that differs only in the case of its suffix
// appears; folder + baseName + suffix when there is none.
QString fileForSaving(const QString& folder, const QString& baseName, const QString& suffix);

// Writes bytes as the whole new content of a file, atomically: the previous
// file stays untouched unless every byte reached the disk.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

// Replaces every line break (CR LF, CR or LF) by one blank, so a text written
// as one line of a file stays one line.
QString toSingleLine(const QString& text);
