/*
 * Helpers for typed or stored text: picking a colon-separated field, reading a strictly written
 * integer and filtering keys for numeric fields.
 */
#include "textutil.h"

#include "desktopservices.h"

#include <QLocale>

QString getColonField(const QString& text, int index, bool keepCase)
{
    QString t = text.trimmed();
    if (!keepCase)
        t = t.toUpper();
    const QStringList fields = t.split(u':');
    if (index < 0 || index >= fields.size())
        return {};
    return fields[index].trimmed();
}

int parseIntegerStrict(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    const int value = t.toInt(&ok);
    if (!ok || value < -1 || value > 32767)
        return -1;
    // Comparing with the printed value refuses spellings that toInt accepts, such as "+5" or
    // "007".
    return QString::number(value) == t ? value : -1;
}

bool filterNumericKey(int& keyChar)
{
    if (keyChar <= 32 || (keyChar >= '0' && keyChar <= '9'))
        return true;
    // Formatting -0.1 yields the minus sign and decimal separator of the default locale.
    const QString allowed = QLocale().toString(-0.1);
    for (QChar c : allowed)
        if (!c.isDigit() && c.unicode() == keyChar)
            return true;
    keyChar = 0;
    desktopServices().beep();
    return false;
}
