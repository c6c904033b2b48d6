#pragma once
// The argument vector a spawned program gets: the program and its arguments in the
// local encoding, ended by a null pointer. Valid while the object lives.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class SpawnArguments {
public:
    SpawnArguments(const QString& program, const QStringList& arguments);
    SpawnArguments(const SpawnArguments&) = delete;
    SpawnArguments& operator=(const SpawnArguments&) = delete;

    const char* program() const { return m_texts.front().constData(); }
    char* const* argv() const { return m_argv.data(); }

private:
    std::vector<QByteArray> m_texts;
    std::vector<char*> m_argv;
};
