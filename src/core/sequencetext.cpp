// ClSequence members that print and parse the text representations.
#include "internalerror.h"
#include "representation.h"
#include "sequence.h"

#include "ansi.h"

namespace {

// Blanks (only blanks) off both ends; a-z upper-cased one for one, so the length and
// the positions stay those of the line.
QString trimAndUpperLine(QStringView raw)
{
    // Only ASCII blanks go; a tab stays in the line and is later seen by detectSeparator as a
    // possible separator.
    qsizetype b = 0;
    qsizetype e = raw.size();
    while (b < e && raw[b] == QLatin1Char(' '))
        ++b;
    while (e > b && raw[e - 1] == QLatin1Char(' '))
        --e;
    QString line = raw.mid(b, e - b).toString();
    for (QChar& c : line) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(char16_t(c.unicode() - 32));
    }
    return line;
}

// An unknown representation prints as an empty string here, whereas parseText raises an internal
// error for it.
QString printArray(std::span<const qint16> array, int representation, bool separator)
{
    switch (representation) {
    case REPR_ASCII:
        return sequenceToAsciiText(array, separator);
    case REPR_HEX:
        return sequenceToHexText(array, separator);
    case REPR_DECIMAL:
        return sequenceToDecimalText(array, separator);
    case REPR_BINARY:
        return sequenceToBinaryText(array, separator);
    default:
        return QString();
    }
}

} // namespace

QString ClSequence::getSeqRepresentation(int representation, bool Separator) const
{
    return printArray(std::span<const qint16>(m_codes.data(), m_codes.size()), representation, Separator);
}

QString ClSequence::getSeqPrintText(int representation) const
{
    QString out;
    for (int i = 0; i < m_size; ++i) {
        // The printers get each code as an array of its own, closed by SEQ_END, so the " | " can
        // be placed between codes; an empty sequence gives an empty text.
        const qint16 one[2] = {m_codes[static_cast<size_t>(i)], SEQ_END};
        if (i > 0)
            out.append(QStringLiteral(" | "));
        out.append(printArray(one, representation, true));
    }
    return out;
}

// ASCII goes out without separators because parseText takes every character of an ASCII text as a
// code, so a separator would come back as data.
QString ClSequence::getClipboardText(int representation) const
{
    return getSeqRepresentation(representation, representation != REPR_ASCII);
}

QString ClSequence::getRawASCII() const
{
    QString out;
    out.reserve(m_size);
    for (int i = 0; i < m_size; ++i) {
        // Codes outside 0..255 have no character and are left out, so the result can be shorter
        // than m_size.
        const qint16 c = m_codes[static_cast<size_t>(i)];
        if (c >= 0 && c <= 255)
            out.append(ansi::toChar(static_cast<unsigned char>(c)));
    }
    return out;
}

// Classifies a line in one pass. The first character that is neither letter nor digit and follows
// a digit becomes the separator, and from then on it must be that same character, once, after a
// digit. In hex, "41,42" gives Separator with a comma, "4142" gives DigitsOnly, and "41,,42" or
// "41 42,43" gives Irregular.
SeparatorScan ClSequence::detectSeparator(const QString& line, int representation)
{
    SeparatorScan scan;
    bool chosen = false;
    // Starts as true, so a separator in the very first position can be chosen too.
    bool previousDigit = true;
    const qsizetype last = line.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const QChar c = line[i];
        if (isRepresentationDigit(c, representation)) {
            previousDigit = true;
            continue;
        }
        // A letter or digit foreign to the representation does not decide the kind by itself, but
        // a separator right after it makes the line Irregular.
        if (c.isLetter() || c.isDigit()) {
            previousDigit = false;
            continue;
        }
        if (previousDigit && !chosen) {
            // A separator as the last character of the line is not chosen.
            if (i != last) {
                scan.separator = c;
                chosen = true;
            }
        } else if (!(chosen && c == scan.separator && previousDigit)) {
            scan.kind = SeparatorScan::Irregular;
            scan.separator = QChar();
            return scan;
        }
        previousDigit = false;
    }
    scan.kind = chosen ? SeparatorScan::Separator : SeparatorScan::DigitsOnly;
    return scan;
}

// Replaces the codes with those read from the text and returns true when codes were lost, through
// the size limit or through a discard. Apart from ASCII, each line is classified on its own by
// detectSeparator, so lines of different layout can be mixed in one text.
bool ClSequence::parseText(int representation, const QString& sourceText, int maxSequenceSize)
{
    // Checked ahead of clear(), so an exception raised here leaves the old codes in place.
    if (getRepresentationCharWidth(representation) == 0)
        raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("parseText: Illegal representation"),
                           QStringLiteral("ClSequence"));
    clear();
    bool truncated = false; // the limit was reached; ends the walk of a line
    bool discarded = false; // an unreadable token threw away codes already read
    // The limit counts as passed only when a code finds no room: with a maximum of 3, three codes
    // leave truncated false and the fourth sets it.
    auto add = [&](int value) {
        if (m_size < maxSequenceSize)
            appendCharacter(value);
        else
            truncated = true;
    };

    // ASCII text is taken as it stands: blanks, case and line breaks all become codes.
    if (representation == REPR_ASCII) {
        for (QChar c : sourceText)
            add(charToByteValue(c));
        return truncated;
    }

    const int width = getRepresentationCharWidth(representation);
    // Reads token by token and stops at the first one that cannot be read, keeping the codes
    // before it. Positions count from 1, and the loop relies on the call moving pos past the
    // token.
    auto readIrregular = [&](const QString& line) {
        const int len = static_cast<int>(line.size());
        int pos = 1;
        while (pos <= len && !truncated) {
            qint16 value;
            if (!GetSequenceCharacterFromString(line, pos, value, representation))
                break;
            add(value);
            if (pos > len)
                break;
            ++pos; // over the separator after the token
        }
    };

    const QStringView text(sourceText);
    qsizetype lineStart = 0;
    // The start may equal the text size, which gives one last empty line; lineStart grows by at
    // least 1 per round, so the loop ends.
    while (lineStart <= text.size()) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < text.size() && text[lineEnd] != QLatin1Char('\r') && text[lineEnd] != QLatin1Char('\n'))
            ++lineEnd;
        const QStringView raw = text.mid(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // The empty line between the CR and LF of a pair is dropped here. The length is taken
        // before blanks are trimmed.
        if (raw.size() < 2)
            continue;
        const QString line = trimAndUpperLine(raw);
        if (line.isEmpty())
            continue;

        const SeparatorScan scan = detectSeparator(line, representation);
        if (scan.kind == SeparatorScan::DigitsOnly) {
            // Without separators the tokens are cut by width alone, so a line that does not divide
            // evenly adds nothing: at width 2, "4142" gives "41" and "42", while "414" is skipped.
            if (line.size() % width != 0)
                continue;
            bool unreadable = false;
            for (qsizetype t = 0; t < line.size(); t += width) {
                const int value = readCharacterValue(line.mid(t, width), representation);
                if (value == -1) {
                    unreadable = true;
                    break;
                }
                add(value);
            }
            if (unreadable) {
                if (m_size > 0)
                    discarded = true;
                // This drops the codes of earlier lines as well, not just those of this line,
                // before the line is read again from its start.
                clear();
                readIrregular(line);
            }
        } else if (scan.kind == SeparatorScan::Separator) {
            const qsizetype last = line.size() - 1;
            qsizetype tokenStart = 0;
            for (qsizetype p = 0; p <= last && !truncated; ++p) {
                int value;
                // A token ends before a separator or with the last character, which belongs to it,
                // hence the + 1 below. In "41 42", p = 2 cuts positions 0 to 1 and p = 4 cuts 3 to
                // 4.
                if (line[p] == scan.separator) {
                    value = readCharacterValue(line.mid(tokenStart, p - tokenStart), representation);
                    tokenStart = p + 1;
                } else if (p == last) {
                    value = readCharacterValue(line.mid(tokenStart, p - tokenStart + 1), representation);
                } else {
                    continue;
                }
                // An unreadable token is passed over here and its neighbours are kept, unlike in a
                // line of digits only.
                if (value != -1)
                    add(value);
            }
        } else {
            readIrregular(line);
        }
    }
    return truncated || discarded;
}
