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
    auto* data = new QMimeData;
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
    const QUrl url = t.contains(QStringLiteral("://")) || t.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)
                         ? QUrl(t)
                         : QUrl::fromLocalFile(t);
    return QDesktopServices::openUrl(url);
}

void QtDesktopServices::beep() { QApplication::beep(); }

bool QtDesktopServices::hasActiveWindow() { return QApplication::activeWindow() != nullptr; }
