/*
 * Converts character codes to the text scripts read and back, and words the error for an unknown
 * representation. Both directions take the names of control characters from getControlCharName(),
 * so the names one writes are the names the other recognises.
 */
#include "scripting/commands/commandtext.h"

#include "core/ansi.h"
#include "core/representation.h"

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
        if (code >= 0 && code <= 31) {
            text += getControlCharName(code, true);
        } else if (code >= 0 && code <= 255) {
            text += ansi::toChar(static_cast<unsigned char>(code));
        } else {
            text += QLatin1Char('<');
            // A special character is held as its negated character code: -35 comes out as "<#>",
            // as '#' is 35.
            text += QChar(char16_t(-code));
            text += QLatin1Char('>');
        }
    }
    return text;
}

ClSequence parseScriptAsciiText(const QString& text, int maxSize)
{
    ClSequence codes;
    for (qsizetype i = 0; i < text.size() && codes.size() < maxSize; ++i) {
        int code = charToByteValue(text[i]);
        if (text[i] == QLatin1Char('<')) {
            // A '<' that begins no control name keeps its own byte value. For "<CR>" i moves on by
            // 3 and the loop's ++i takes the fourth character.
            for (int c = 0; c <= 31; ++c) {
                const QString name = getControlCharName(c, true);
                if (QStringView(text).mid(i, name.size()) == name) {
                    code = c;
                    i += name.size() - 1;
                    break;
                }
            }
        }
        codes.appendCharacter(code);
    }
    return codes;
}
