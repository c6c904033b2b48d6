#include "platform/system/systemerror.h"

#include <cstring>

QString systemErrorText(int number)
{
    char buffer[256];
    // The GNU form returns the text, which need not be in the buffer.
    return QString::fromLocal8Bit(::strerror_r(number, buffer, sizeof buffer));
}

QString systemErrorMessage(int number, const QString& text)
{
    return QStringLiteral("System error #") + QString::number(number) + QStringLiteral(" - ") + text;
}
