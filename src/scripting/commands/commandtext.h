#pragma once
// The outcome of a script command's logic: a value, or the message of the command
// error the caller records (and then returns the empty result).
#include "core/sequence.h"

#include <QString>
#include <QtGlobal>

#include <span>

struct CommandText {
    QString value;
    QString error; // null: no error

    bool ok() const { return error.isNull(); }

    static CommandText success(const QString& value) { return CommandText{value, QString()}; }
    static CommandText failure(const QString& message)
    {
        return CommandText{QString(), message.isNull() ? QStringLiteral("") : message};
    }
};

// The message for a representation argument that is none of "A", "H", "D", "B".
QString illegalRepresentationText(const QString& representation);

// The ASCII text form of codes that scripts read: control characters 0..31 by their
// names in angle brackets ("<CR>"), the other bytes as their Windows-1252 characters
// (128..255 included), a special character as the character in angle brackets.
QString scriptAsciiText(std::span<const qint16> codes);
// Reads that form back (at most maxSize codes): the names of the control characters
// give their codes, every other character its Windows-1252 byte. So every byte value
// read as text gives the same byte when handed back.
ClSequence parseScriptAsciiText(const QString& text, int maxSize);
