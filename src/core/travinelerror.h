#pragma once
// The error that internal-error reports and a few direct failures raise: a user
// error code above the COM base 0x80040000, the raising module as source and a
// description. It travels as a C++ exception and is caught at event boundaries.
#include <QString>

#include <cstdint>
#include <exception>
#include <string>

class TravinelError : public std::exception {
public:
    static constexpr std::int32_t kUserErrorBase = static_cast<std::int32_t>(0x80040000u);

    // Well-known user error codes; number() is kUserErrorBase plus the code.
    enum Code : int {
        ProcessingError = 1000,
        ArrayNotResizable = 1001,
        IllegalArgument = 1002,
        IndexOutOfRange = 1003,
        BadProjectFile = 1004,
        VersionNotSupported = 1005,
        ChecksumCallFailed = 1006,
        DocumentationFileError = 1007,
        ScriptCommandError = 1100,
        ScriptQuit = 1101,
    };

    TravinelError(int userCode, QString source, QString description);

    int userCode() const { return m_userCode; }
    std::int32_t number() const { return kUserErrorBase + m_userCode; }
    const QString& source() const { return m_source; }
    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    int m_userCode;
    QString m_source;
    QString m_description;
    std::string m_what;
};
