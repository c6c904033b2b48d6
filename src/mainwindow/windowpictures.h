#pragma once
// The window's own pictures, compiled in: the toolbar pictures in a normal (16 pixel)
// and a large (20 pixel) set under the toolbar's picture keys, the ten activity
// pictures of status panel 1, and the program icon.
#include <QIcon>
#include <QPixmap>

// Picture sets of the toolbar.
constexpr int kToolbarSetNormal = 0;
constexpr int kToolbarSetLarge = 1;

// Edge in pixels of the pictures of a set.
int toolbarPictureSize(int set);
// A toolbar picture by its key ("new", "open", ... and "link", "collapsed"); null
// when the key has none.
QPixmap toolbarPicture(const QString& key, int set);
// Pictures 30 and 31 of the toolbar lists: the overload blink, on and off.
QPixmap overloadPicture(bool on, int set);
// Activity picture 1..10 of status panel 1.
QPixmap activityPicture(int index);
// The program icon in all its sizes.
QIcon applicationIcon();
