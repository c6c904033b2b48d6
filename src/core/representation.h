#pragma once
// The four text representations of a sequence (ASCII, HEX, Decimal, Binary): names,
// control-character names, printing of sequence arrays and the token readers that
// parsing is built on. Characters and bytes are related through the Windows-1252 table.
#include "sequence.h"

#include <QString>

#include <span>

enum Representation : int {
    REPR_ASCII = 0,
    REPR_HEX = 1,
    REPR_DECIMAL = 2,
    REPR_BINARY = 3,
};

// "ASCII", "HEX", "Decimal", "Binary"; empty for other values.
QString getRepresentationName(int representation);
// "A", "H", "D", "B" (trimmed, any case) give 0..3 and true; else 0 and false.
bool parseRepresentationLetter(int& representation, const QString& letter);
// Characters per code: 1, 2, 3, 8; 0 for other values.
int getRepresentationCharWidth(int representation);
// True when c is a digit of the representation (any character for ASCII).
bool isRepresentationDigit(QChar c, int representation);

// Short name of a control character 0..31 ("CR", or "<CR>" with brackets); empty otherwise.
QString getControlCharName(int code, bool withBrackets);
// Description of a control character 0..31; empty otherwise.
QString getControlCharDescription(int code);

// The Windows-1252 code of a character; 63 ('?') when it has none.
int charToByteValue(QChar c);
// True for blank, carriage return, tab and line feed.
bool isSeparatorChar(int code);
// Eight binary digits of the low eight bits, most significant first.
QString byteToBinaryText(int value);

// Print the codes of a sequence array up to its first -1 (the last element is never
// read), with one blank between tokens when withSeparator.
QString sequenceToAsciiText(std::span<const qint16> codes, bool withSeparator);
QString sequenceToHexText(std::span<const qint16> codes, bool withSeparator);
QString sequenceToDecimalText(std::span<const qint16> codes, bool withSeparator);
QString sequenceToBinaryText(std::span<const qint16> codes, bool withSeparator);
inline std::span<const qint16> sequenceArraySpan(const SequenceArray& a)
{
    return {a.constData(), static_cast<size_t>(a.size())};
}

// Value 0..255 of one token, or -1. An empty token is 0 in HEX, Decimal and Binary.
// Internal errors: 1002 for another representation, 1000 for an empty ASCII token.
int readCharacterValue(const QString& token, int representation);

// Finds the next code (data or special) at or after the 1-based position pos; in
// HEX, Decimal and Binary only tokens of exactly the token width between separators
// or the ends of the text count. Found: pos just behind the token, true. Otherwise
// pos = length + 1, value -1, false. Internal errors 1003 for a position outside
// 1..length, 1002 for an illegal representation.
bool GetSequenceCharacterFromString(const QString& sourceText, int& pos, qint16& value, int representation);
