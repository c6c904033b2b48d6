#pragma once
// Path and folder helpers. Paths use '/'; a '\' (from files made on Windows)
// separates too, so relative paths stored there keep working.
#include <QString>

// Special folders asked for by their Windows folder ids (CSIDL values).
enum SpecialFolder : int {
    CSIDL_DESKTOPDIRECTORY = 0x10,
    CSIDL_PERSONAL = 0x05,
    CSIDL_APPDATA = 0x1A,
    CSIDL_LOCAL_APPDATA = 0x1C,
};

QString getAppPath();
QString getCurrentDir();
QString getFileNameFromPath(const QString& path);
QString getDirectoryFromPath(const QString& path);
QString removeFileExtension(const QString& fileName);
QString getFileExtension(const QString& fileName);
// Removes trailing blanks and adds the separator unless the path ends in one.
void addTrailingBackslash(QString& path);
QString getSpecialFolderPath(int folderId, bool create);
QString getDocumentsFolder(const QString& subFolder = QString());
// A new empty file with a unique name starting with the prefix, created exclusively
// in the temporary folder; its full path, or empty on failure.
QString getTempFileName(const QString& prefix);
// Turns '\' into '/' in a relative path read from a file.
QString toNativeRelativePath(const QString& path);
