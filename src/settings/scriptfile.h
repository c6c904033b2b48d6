#pragma once
// The script file (.pts), also the form of the include files of scripts:
//   TN_SCRIPTVERSION
//   1                 the format version
//   <reserved line>   written empty, never interpreted
//   <empty line>      ignored when read
//   the script text, every line ended by CR LF
// Windows-1252 text; reading takes CR LF, LF or CR alone as a line end.
#include "settings/characterloss.h"

#include <QByteArray>
#include <QString>

inline const QString kScriptFileKeyword = QStringLiteral("TN_SCRIPTVERSION");
constexpr int kScriptFileVersion = 1;

enum class ScriptFileStatus {
    Ok,
    NotAScriptFile, // wrong first line or another version
    Unreadable,     // no such file, too few lines, a version line that is no number
};

// The script text after the header, every line followed by CR LF; empty
// unless the result is Ok.
ScriptFileStatus readScriptFileText(const QString& pathAndName, QString& text);

// The text with every line end (CR LF, LF or CR alone) as CR LF, and a CR LF
// added when it does not end with one.
QString normalizeScriptText(const QString& text);

// The whole file: header and normalised text, Windows-1252.
QByteArray scriptFileBytes(const QString& text);

// The lines of the script text that hold characters Windows-1252 lacks.
CharacterLoss scriptCharacterLoss(const QString& text);

// Writes the file atomically; false, with any previous file untouched, when
// it cannot be written.
bool writeScriptFile(const QString& pathAndName, const QString& text);
