/*
 * Routes the free clipboard functions to the installed DesktopServices object, or to an in-memory
 * one when none is set.
 */
#include "desktopservices.h"

namespace {
HeadlessDesktopServices g_headless;
// Not owned: nothing here deletes it, so it has to outlive its use.
DesktopServices* g_services = nullptr;
} // namespace

void HeadlessDesktopServices::clearClipboard()
{
    plainText.clear();
    richText.clear();
}

void HeadlessDesktopServices::setClipboardText(const QString& text, int format)
{
    (format == CF_RICHTEXT ? richText : plainText) = text;
}

QString HeadlessDesktopServices::clipboardText(int format)
{
    // Any format other than CF_RICHTEXT means the plain text.
    return format == CF_RICHTEXT ? richText : plainText;
}

bool HeadlessDesktopServices::openUrl(const QString& target)
{
    // The target is only recorded; nothing is opened.
    openedUrls.append(target);
    return true;
}

// Passing null returns to the in-memory object.
void setDesktopServices(DesktopServices* services) { g_services = services; }
DesktopServices& desktopServices() { return g_services ? *g_services : g_headless; }
HeadlessDesktopServices& headlessDesktopServices() { return g_headless; }

void clearClipboard() { desktopServices().clearClipboard(); }
void setClipboardText(const QString& text, int format) { desktopServices().setClipboardText(text, format); }
QString getClipboardText(int format) { return desktopServices().clipboardText(format); }
bool clipboardHasText(int format) { return !desktopServices().clipboardText(format).isEmpty(); }
