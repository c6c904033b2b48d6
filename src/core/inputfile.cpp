/*
 * Reads a file forward through one buffer of up to 64 KB that byte reads, line reads and the end
 * test share. Each of them calls fill first, which loads the next chunk only when the buffer is
 * used up, so byte and line reads can be mixed without losing data. A file must be opened before
 * reading; opening another or closing discards what was buffered.
 */
#include "inputfile.h"

#include "ansi.h"
#include "fileerror.h"

namespace {
constexpr qint64 kChunk = 64 * 1024;
}

ClInputFile::~ClInputFile() { CloseFile(); }

void ClInputFile::open(const QString& path, bool binary)
{
    CloseFile();
    // m_file is set only after a successful open; after a failure the reader is left closed, as
    // the previous file is already gone.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open file %1: %2").arg(path, file->errorString()));
    m_file = std::move(file);
    m_binary = binary;
    m_buffer.clear();
    m_pos = 0;
    m_eof = false;
}

void ClInputFile::OpenFile(const QString& PathAndName) { open(PathAndName, false); }
void ClInputFile::OpenBinaryFile(const QString& PathAndName) { open(PathAndName, true); }

void ClInputFile::CloseFile()
{
    if (m_file)
        m_file->close();
    m_file.reset();
    m_buffer.clear();
    m_pos = 0;
    m_eof = false;
}

void ClInputFile::requireOpen() const
{
    if (!m_file)
        throw FileError(QStringLiteral("No file is open"));
}

bool ClInputFile::fill()
{
    if (m_pos < m_buffer.size())
        return true;
    m_buffer = m_file->read(kChunk);
    m_pos = 0;
    if (m_buffer.isEmpty()) {
        // A failing read is no end of the file.
        if (m_file->error() != QFileDevice::NoError)
            throw FileError(QStringLiteral("Cannot read file %1: %2").arg(m_file->fileName(), m_file->errorString()));
        m_eof = true;
        return false;
    }
    return true;
}

int ClInputFile::nextByte()
{
    requireOpen();
    if (!fill())
        throw FileError(QStringLiteral("Input past end of file %1").arg(m_file->fileName()));
    // Without the cast a byte such as 0xFF could come out negative.
    return static_cast<unsigned char>(m_buffer[m_pos++]);
}

bool ClInputFile::EndOfFile()
{
    if (!m_file)
        return true;
    return !fill();
}

QString ClInputFile::ReadInfo()
{
    requireOpen();
    if (!fill())
        throw FileError(QStringLiteral("Input past end of file %1").arg(m_file->fileName()));
    QByteArray line;
    while (fill()) {
        const char* data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        qsizetype end = m_pos;
        while (end < size && data[end] != '\r' && data[end] != '\n')
            ++end;
        line.append(data + m_pos, end - m_pos);
        m_pos = end;
        // The line goes on in the next chunk; at the end of the file the loop ends, so the last
        // line needs no break.
        if (end == size)
            continue;
        // The CR may be the last byte of a chunk, so fill() loads the next one before the LF is
        // looked for; brk is a copy because the buffer may be replaced.
        const char brk = data[m_pos++];
        if (brk == '\r' && fill() && m_buffer[m_pos] == '\n')
            ++m_pos;
        break;
    }
    return ansi::toUnicode(line);
}

int ClInputFile::ReadCharacter() { return nextByte(); }
int ClInputFile::ReadByteInfo() { return nextByte(); }
