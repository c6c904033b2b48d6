/*
 * Converts between character codes and the text forms that scripts see, and fills the wildcards of
 * a sequence definition with parameter values. The representation chooses the text form, and in
 * applySequenceParameters also the separator and the filler.
 */
#include "scripting/scripteventdata.h"

#include "core/representation.h"
#include "scripting/commands/commandtext.h"

QString formatCharacterValue(int value, int representation)
{
    if (representation < REPR_ASCII || representation > REPR_BINARY)
        return {};
    // The three number formats get the code with its SEQ_END terminator; the ASCII form gets a
    // span of one code, without it.
    const qint16 codes[] = {static_cast<qint16>(value), SEQ_END};
    switch (representation) {
    case REPR_ASCII: return scriptAsciiText(std::span<const qint16>(codes, 1));
    case REPR_HEX: return sequenceToHexText(codes, false);
    case REPR_DECIMAL: return sequenceToDecimalText(codes, false);
    case REPR_BINARY: return sequenceToBinaryText(codes, false);
    default: return {};
    }
}

QString sequencePartText(const ClSequence& sequence, int representation, int start, int length)
{
    auto text = [representation](const ClSequence& s) {
        return representation == REPR_ASCII ? scriptAsciiText(s.codes()) : s.getClipboardText(representation);
    };
    // Start 1 with length -1 means the whole sequence, so no part has to be cut out.
    if (start == 1 && length == -1)
        return text(sequence);
    ClSequence part;
    sequence.getPartAlt(part, start, length);
    return text(part);
}

ClSequence applySequenceParameters(const ClSequence& definition, const QString& parameters, int representation)
{
    const QChar separator = representation == REPR_ASCII ? u' ' : u',';
    const int filler = representation == REPR_ASCII ? 32 : 0;
    ClSequence prepared;
    ClSequence part;
    QString rest = parameters;
    int copyFrom = 0;
    int start = 0;
    int length = 0;
    int minimum = 0;
    while (definition.findNextWildcardPosition(start, length, minimum, start + length)) {
        if (start > copyFrom) {
            definition.getPart(copyFrom, start - 1, part);
            prepared.appendSequence(part);
        }
        // Fixed codes from here to the next wildcard are copied in the next round, or by the tail
        // step after the loop.
        copyFrom = start + length;
        QString value = rest;
        // One value per wildcard, from left to right: "12,5" gives 12, then 5, and a third
        // wildcard gets an empty value.
        const qsizetype at = rest.indexOf(separator);
        if (at >= 0) {
            value = rest.left(at);
            rest = rest.mid(at + 1);
        } else {
            rest.clear();
        }
        part.parseText(representation, value, length);
        // A short value is padded at its end: with minimum 3, one ASCII character gets two spaces.
        while (part.size() < minimum)
            part.appendCharacter(filler);
        prepared.appendSequence(part);
    }
    if (copyFrom < definition.size()) {
        definition.getPart(copyFrom, definition.size() - 1, part);
        prepared.appendSequence(part);
    }
    return prepared;
}
