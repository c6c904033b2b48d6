#pragma once
#include <QString>

#include <stdexcept>

// A file could not be opened, read or written; callers turn it into their message.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};
