#include "pathutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

bool isSeparator(QChar c) { return c == u'/' || c == u'\\'; }

qsizetype lastSeparator(const QString& path)
{
    for (qsizetype i = path.size() - 1; i >= 0; --i)
        if (isSeparator(path[i]))
            return i;
    return -1;
}

QString withTrailingSeparator(QString path)
{
    addTrailingBackslash(path);
    return path;
}

} // namespace

QString getAppPath()
{
    return withTrailingSeparator(QCoreApplication::applicationDirPath());
}

QString getCurrentDir() { return withTrailingSeparator(QDir::currentPath()); }

QString getFileNameFromPath(const QString& path)
{
    // With no separator the index is -1 + 1 = 0 and the whole text is returned.
    return path.mid(lastSeparator(path) + 1);
}

QString getDirectoryFromPath(const QString& path)
{
    const qsizetype sep = lastSeparator(path);
    return sep < 0 ? QString() : path.left(sep + 1).trimmed();
}

QString removeFileExtension(const QString& fileName)
{
    const QString name = fileName.trimmed();
    // Matches just a dot before the last three characters with a name in front: "data.txt" becomes
    // "data", while "page.html" and ".txt" stay whole.
    if (name.size() >= 5 && name.lastIndexOf(u'.') == name.size() - 4)
        return name.left(name.size() - 4);
    return name;
}

QString getFileExtension(const QString& fileName)
{
    const QString name = fileName.trimmed();
    if (name.size() < 5)
        return {};
    // Searches only the last four characters, so "main.h" gives ".h" and "page.html" gives
    // nothing.
    const qsizetype dot = name.indexOf(u'.', name.size() - 4);
    return dot < 0 ? QString() : name.mid(dot);
}

void addTrailingBackslash(QString& path)
{
    while (!path.isEmpty() && path.back() == u' ')
        path.chop(1);
    if (path.isEmpty() || !isSeparator(path.back()))
        path += u'/';
}

QString getSpecialFolderPath(int folderId, bool create)
{
    QStandardPaths::StandardLocation location;
    switch (folderId) {
    case CSIDL_PERSONAL: location = QStandardPaths::DocumentsLocation; break;
    case CSIDL_DESKTOPDIRECTORY: location = QStandardPaths::DesktopLocation; break;
    case CSIDL_APPDATA: location = QStandardPaths::GenericConfigLocation; break;
    case CSIDL_LOCAL_APPDATA: location = QStandardPaths::GenericDataLocation; break;
    default: return {};
    }
    const QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        return {};
    if (create && !QDir().mkpath(path))
        return {};
    return path;
}

QString getDocumentsFolder(const QString& subFolder)
{
    QString path = getSpecialFolderPath(CSIDL_PERSONAL, true);
    // An empty path would become "/" in addTrailingBackslash, so the home folder stands in.
    if (path.isEmpty())
        path = QDir::homePath();
    addTrailingBackslash(path);
    path += subFolder;
    addTrailingBackslash(path);
    QDir().mkpath(path);
    return path;
}

QString getTempFileName(const QString& prefix)
{
    const QString dir = QDir::tempPath();
    if (dir.isEmpty() || dir.size() >= 512)
        return {};
    QTemporaryFile file(withTrailingSeparator(dir) + prefix + QStringLiteral("XXXXXX"));
    // The empty file stays on disk and so keeps its name taken; the caller has to delete it.
    file.setAutoRemove(false);
    if (!file.open())
        return {};
    return file.fileName();
}

QString toNativeRelativePath(const QString& path)
{
    QString out = path;
    out.replace(u'\\', u'/');
    return out;
}
