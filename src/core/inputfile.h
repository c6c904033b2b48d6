#pragma once
// Sequential reader for text and binary files. Text is ANSI (Windows-1252); a line
// ends at CR, LF or CR LF, so files from Windows and from Linux read alike.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

class ClInputFile {
public:
    ClInputFile() = default;
    ~ClInputFile();
    ClInputFile(const ClInputFile&) = delete;
    ClInputFile& operator=(const ClInputFile&) = delete;

    // Both throw FileError when the file cannot be opened.
    void OpenFile(const QString& PathAndName);
    void OpenBinaryFile(const QString& PathAndName);
    void CloseFile();

    bool isOpen() const { return m_file != nullptr; }
    bool isBinary() const { return m_binary; }

    // The next line without its line break; throws FileError at the end of the file.
    // Every read, and EndOfFile (it reads ahead), throws FileError when the file
    // cannot be read.
    QString ReadInfo();
    bool EndOfFile();
    // The next byte as stored (0..255); throw FileError at the end of the file.
    int ReadCharacter();
    int ReadByteInfo();

private:
    void open(const QString& path, bool binary);
    bool fill();
    int nextByte();
    void requireOpen() const;

    std::unique_ptr<QFile> m_file;
    bool m_binary = false;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_eof = false;
};
