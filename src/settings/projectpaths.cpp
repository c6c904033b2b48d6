/*
 * Splits a path into folder and base name, finds or chooses the file for a suffix, and writes it
 * whole. Folder, base name and suffix are simply joined, so a folder that is not empty must end
 * with its separator. Saving looks up the existing file first, so both settle on the same
 * spelling.
 */
#include "projectpaths.h"

#include "core/pathutil.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

void splitPathAndName(const QString& pathAndName, QString& folder, QString& name)
{
    folder = getDirectoryFromPath(pathAndName);
    name = removeFileExtension(getFileNameFromPath(pathAndName));
}

QString findFileIgnoringSuffixCase(const QString& folder, const QString& baseName, const QString& suffix)
{
    const QString exact = folder + baseName + suffix;
    if (QFileInfo(exact).isFile())
        return exact;
    // An empty folder lists the current directory, yet the result is still built from the empty
    // folder and stays a relative name.
    const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& entry : names) {
        // Without the length test, "plan" with ".pts" would also accept "plan_auto.pts", 13
        // characters instead of 8.
        if (entry.size() != baseName.size() + suffix.size())
            continue;
        if (!entry.startsWith(baseName, Qt::CaseSensitive) || !entry.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        const QString path = folder + entry;
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

QString fileForSaving(const QString& folder, const QString& baseName, const QString& suffix)
{
    const QString existing = findFileIgnoringSuffixCase(folder, baseName, suffix);
    return existing.isEmpty() ? folder + baseName + suffix : existing;
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Unbuffered, so a short write (disk full, size limit) shows at once
    // instead of vanishing in the final flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    if (file.write(bytes) != bytes.size() || file.error() != QFileDevice::NoError)
        return false; // the destructor discards the temporary file
    // Only commit puts the temporary file in place of the old one, so its result decides success.
    return file.commit();
}

QString toSingleLine(const QString& text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r') {
            // Skipping the LF of a pair gives one blank for CR LF, not two.
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            out += u' ';
        } else if (c == u'\n') {
            out += u' ';
        } else {
            out += c;
        }
    }
    return out;
}
