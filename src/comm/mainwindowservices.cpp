#include "comm/mainwindowservices.h"

#include "comm/productinfo.h"

QString MainWindowServices::windowCaption() const { return getApplicationTitle(); }
