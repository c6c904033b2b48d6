#pragma once
// The desktop services on a real Qt GUI: system clipboard, desktop opener, beep.
#include "core/desktopservices.h"

class QtDesktopServices : public DesktopServices {
public:
    void clearClipboard() override;
    void setClipboardText(const QString& text, int format) override;
    QString clipboardText(int format) override;
    bool openUrl(const QString& target) override;
    void beep() override;
    bool hasActiveWindow() override;
};
