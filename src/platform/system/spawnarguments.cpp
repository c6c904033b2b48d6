/*
 * Builds a null-terminated argv whose pointers lead into the byte arrays the object owns.
 */
#include "platform/system/spawnarguments.h"

SpawnArguments::SpawnArguments(const QString& program, const QStringList& arguments)
{
    m_texts.reserve(static_cast<size_t>(arguments.size()) + 1);
    m_texts.push_back(program.toLocal8Bit());
    for (const QString& argument : arguments)
        m_texts.push_back(argument.toLocal8Bit());
    // Pointers are taken only after all texts are stored, so no later push_back can disturb them.
    for (QByteArray& text : m_texts)
        m_argv.push_back(text.data());
    m_argv.push_back(nullptr);
}
