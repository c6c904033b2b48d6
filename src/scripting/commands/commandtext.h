#pragma once
// The outcome of a script command's logic: a value, or the message of the command
// error the caller records (and then returns the empty result).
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

// The ASCII text form of codes that scripts read and hand back: every byte as its
// Windows-1252 character (control characters and 128..255 included), so a text read
// from a sequence gives the same bytes when it is parsed again; a special character
// as the character in angle brackets.
QString scriptAsciiText(std::span<const qint16> codes);
