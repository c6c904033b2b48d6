/*
 * Carries out the desktop calls through Qt's application, clipboard and URL opener. It keeps no
 * state of its own: what setClipboardText adds to and clipboardText reads is the system clipboard,
 * so a call to clearClipboard must come before a new copy.
 */
#include "qtdesktopservices.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {
const QString kRtfMime = QStringLiteral("text/rtf");
}

void QtDesktopServices::clearClipboard() { QGuiApplication::clipboard()->clear(); }

void QtDesktopServices::setClipboardText(const QString& text, int format)
{
    // A format is added to what the clipboard holds, so that plain and rich text of
    // one copy stay side by side; clearClipboard starts a new copy.
    auto* data = new QMimeData;
    // The current data belongs to the clipboard, so its formats are copied into a new object,
    // which setMimeData takes over.
    if (const QMimeData* current = QGuiApplication::clipboard()->mimeData()) {
        for (const QString& mime : current->formats())
            data->setData(mime, current->data(mime));
    }
    if (format == CF_RICHTEXT)
        data->setData(kRtfMime, text.toLatin1());
    else
        data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}

QString QtDesktopServices::clipboardText(int format)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return {};
    if (format == CF_RICHTEXT)
        return QString::fromLatin1(data->data(kRtfMime));
    return data->hasText() ? data->text() : QString();
}

bool QtDesktopServices::openUrl(const QString& target)
{
    const QString t = target.trimmed();
    // A mailto link has no "://" and needs its own test; a text that fails both, such as
    // /tmp/a.pdf, is taken as a local path.
    const QUrl url = t.contains(QStringLiteral("://")) || t.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)
                         ? QUrl(t)
                         : QUrl::fromLocalFile(t);
    return QDesktopServices::openUrl(url);
}

void QtDesktopServices::beep() { QApplication::beep(); }

bool QtDesktopServices::hasActiveWindow() { return QApplication::activeWindow() != nullptr; }
