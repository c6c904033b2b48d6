#pragma once
// The lock icons of the list controls, drawn at run time: a closed and an open padlock.
#include <QPixmap>

QPixmap seqListLockPicture(bool locked);
