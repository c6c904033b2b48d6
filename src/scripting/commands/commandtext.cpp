#include "scripting/commands/commandtext.h"

#include "core/ansi.h"

QString illegalRepresentationText(const QString& representation)
{
    return QStringLiteral("Illegal value for <representation>: \"") + representation +
           QStringLiteral("\" is not a valid parameter format");
}

QString scriptAsciiText(std::span<const qint16> codes)
{
    QString text;
    text.reserve(static_cast<qsizetype>(codes.size()));
    for (const qint16 code : codes) {
        if (code >= 0 && code <= 255) {
            text += ansi::toChar(static_cast<unsigned char>(code));
        } else {
            text += QLatin1Char('<');
            text += QChar(char16_t(-code));
            text += QLatin1Char('>');
        }
    }
    return text;
}
