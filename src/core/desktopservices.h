#pragma once
// What the core needs of the desktop: the clipboard, opening links and documents,
// and the beep. The GUI installs the real services; without one (tests, the
// channel host, hidden runs) an in-memory form answers, so nothing ever blocks.
#include <QString>
#include <QStringList>

enum ClipboardFormat : int {
    CF_PLAINTEXT = 1,
    CF_RICHTEXT = 0xBF01,
};

class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    virtual void clearClipboard() = 0;
    virtual void setClipboardText(const QString& text, int format) = 0;
    virtual QString clipboardText(int format) = 0;
    // Opens a document, folder or link with the desktop; false when nothing could open it.
    virtual bool openUrl(const QString& target) = 0;
    virtual void beep() = 0;
    // True when the program has a window the user can see (links open only then).
    virtual bool hasActiveWindow() = 0;
};

// The in-memory form: a private clipboard, opened links recorded, beeps counted.
class HeadlessDesktopServices : public DesktopServices {
public:
    void clearClipboard() override;
    void setClipboardText(const QString& text, int format) override;
    QString clipboardText(int format) override;
    bool openUrl(const QString& target) override;
    void beep() override { ++beeps; }
    bool hasActiveWindow() override { return activeWindow; }

    QString plainText;
    QString richText;
    QStringList openedUrls;
    int beeps = 0;
    bool activeWindow = true;
};

// Installs the services (caller keeps ownership); nullptr restores the in-memory form.
void setDesktopServices(DesktopServices* services);
DesktopServices& desktopServices();
HeadlessDesktopServices& headlessDesktopServices();

// Clipboard helpers; all ignore failures.
void clearClipboard();
void setClipboardText(const QString& text, int format = CF_PLAINTEXT);
QString getClipboardText(int format = CF_PLAINTEXT);
bool clipboardHasText(int format = CF_PLAINTEXT);
