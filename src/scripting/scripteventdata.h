#pragma once
// Text forms of event data for the OnSend_ and OnReceive_ members of TN, and the
// filling of a Send Sequence's wildcards from a script's parameter text.
#include "core/sequence.h"

#include <QString>

// One code (a byte or a special character) in a representation, without separators;
// empty for a representation that is none of the four. ASCII gives a control character
// by its name and another byte as its Windows-1252 character (scriptAsciiText), which
// OnSend_SetData takes back.
QString formatCharacterValue(int value, int representation);

// The sequence, or the part that start and length select (start from 1, 0 as 1,
// negative from the end; length a count, negative: up to size + length + 1), as text
// in the representation.
QString sequencePartText(const ClSequence& sequence, int representation, int start, int length);

// The 1-based position a script's character number names: negative numbers count
// from the end (-1 is the last character). Not checked against the size.
inline int characterPosition(int charNo, int size)
{
    return charNo < 0 ? charNo + size + 1 : charNo;
}

// The definition with its wildcard runs filled in order from the parameter text:
// values separated by blanks (ASCII) or commas, each parsed in the representation to
// at most the run's length and padded to the run's minimum length with blanks (ASCII)
// or zeros; the rest of the definition is copied.
ClSequence applySequenceParameters(const ClSequence& definition, const QString& parameters, int representation);
