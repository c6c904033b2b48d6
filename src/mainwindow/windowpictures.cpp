/*
 * Builds the paths of compiled-in pictures from key, set or index and loads the pixmaps through
 * Qt's application-wide cache, so that repeated requests, such as those of a blinking picture, can
 * skip the decoding.
 */
#include "mainwindow/windowpictures.h"

#include <QPixmapCache>

namespace {
QPixmap cached(const QString& path)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(path, &pixmap)) {
        pixmap.load(path);
        QPixmapCache::insert(path, pixmap);
    }
    return pixmap;
}
} // namespace

// A set number other than kToolbarSetLarge counts as the normal set.
int toolbarPictureSize(int set) { return set == kToolbarSetLarge ? 20 : 16; }

QPixmap toolbarPicture(const QString& key, int set)
{
    // Key "open" in the large set gives ":/pictures/20/open.png".
    return cached(QStringLiteral(":/pictures/%1/%2.png").arg(toolbarPictureSize(set)).arg(key));
}

QPixmap overloadPicture(bool on, int set)
{
    return toolbarPicture(on ? QStringLiteral("overload1") : QStringLiteral("overload2"), set);
}

QPixmap activityPicture(int index)
{
    return cached(QStringLiteral(":/pictures/activity/%1.png").arg(index));
}

QIcon applicationIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48})
        icon.addFile(QStringLiteral(":/pictures/app%1.png").arg(size), QSize(size, size));
    return icon;
}
