#pragma once
// The outcome of a script command's logic: a value, or the message of the command
// error the caller records (and then returns the empty result).
#include <QString>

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
