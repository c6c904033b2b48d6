#pragma once
// ClSequence: the one form of byte-protocol data. An ordered list of 16-bit codes:
// 0..255 are data bytes, a negative code is a special character (its character code
// negated), some of which are followed by parameter codes 0..255. The storage always
// holds -1 after the last code, so the codes can be handed out as a -1 terminated
// sequence array. Cursors let the receive path match one character at a time on
// several independent streams (one per side or channel).
#include <QList>
#include <QString>

#include <initializer_list>
#include <span>
#include <vector>

// The sequence array that crosses to the editor control and the channel host: codes,
// then -1; readers stop at the first -1.
using SequenceArray = QList<qint16>;

// Special codes: the character negated.
constexpr qint16 SpecialCharacterCode(char c) { return static_cast<qint16>(-c); }

enum SequenceCode : qint16 {
    SEQ_END = -1,            // end marker, never content
    SEQ_WILDCARD = -63,      // '?' exactly one arbitrary character
    SEQ_OPTIONAL = -35,      // '#' one arbitrary character or nothing
    SEQ_PAUSE = -38,         // '&' pause (one parameter); end of burst when received
    SEQ_BREAK = -37,         // '%' break
    SEQ_MODEMLINE = -33,     // '!' modem-line change (one parameter)
    SEQ_BITMASK = -94,       // '^' mask, value
    SEQ_EXCEPT = -126,       // '~' excluded value
};

// True for the seven special codes.
constexpr bool isSpecialCode(int code)
{
    return code == SEQ_WILDCARD || code == SEQ_OPTIONAL || code == SEQ_PAUSE || code == SEQ_BREAK ||
           code == SEQ_MODEMLINE || code == SEQ_BITMASK || code == SEQ_EXCEPT;
}

// Number of parameter codes that follow a special code (0 for anything else).
constexpr int specialParameterCount(int code)
{
    switch (code) {
    case SEQ_PAUSE:
    case SEQ_MODEMLINE:
    case SEQ_EXCEPT:
        return 1;
    case SEQ_BITMASK:
        return 2;
    default:
        return 0;
    }
}

// "?#&%!": the special characters a Send Sequence may hold.
QString getSendSpecialChars();
// "?#%&!^~": the special characters a Receive Sequence may hold.
QString getReceiveSpecialChars();
// How many codes must go at a position holding `code` so that only the special
// characters in `allowed` remain: 0 for data and allowed ones, else 1 + parameters.
int checkSpecialCharAllowed(int code, const QString& allowed);

// Outcome of looking for the token separator of one parsed line.
struct SeparatorScan {
    enum Kind { Separator, DigitsOnly, Irregular };
    Kind kind = DigitsOnly;
    QChar separator; // set for Separator
};

class ClSequence {
public:
    static constexpr int kInitialCapacity = 1024;
    static constexpr int kMaxCursors = 32767;

    ClSequence();
    // Copies take the codes and the capacity, never the cursors (a copy has none).
    ClSequence(const ClSequence& other);
    // Assignment is copyFrom: own cursors stay in number and are reset.
    ClSequence& operator=(const ClSequence& other);
    ClSequence(ClSequence&& other) noexcept;
    ClSequence& operator=(ClSequence&& other) noexcept;
    ~ClSequence() = default;

    // A sequence of the given codes, each validated as by appendCharacter.
    static ClSequence fromCodes(std::initializer_list<int> codes);

    // --- content -----------------------------------------------------------------
    // The codes, then -1, padded to capacity + 1 elements.
    SequenceArray IntSequence() const;
    int size() const { return m_size; }
    int capacity() const { return m_capacity; }
    // size() codes followed by the end marker; valid until the next change.
    const qint16* constData() const { return m_codes.data(); }
    std::span<const qint16> codes() const { return {m_codes.data(), static_cast<size_t>(m_size)}; }

    void copyFrom(const ClSequence& sourceSeq);
    // Takes the codes of a zero-based array up to its first -1; the last element is
    // never taken. lowerBound is the array's lower bound as the caller knows it (script
    // arrays); anything but 0 is refused. On a bad code nothing changes.
    void setSequence(std::span<const qint16> newSeq, int lowerBound = 0);
    void setSequence(const SequenceArray& newSeq, int lowerBound = 0);
    // One data code per character of strData from startIndex to endIndex (1-based, inclusive).
    void appendFromString(const QString& strData, int startIndex, int endIndex);
    void clear();

    bool isValidIndex(int index) const { return index >= 0 && index < m_size; }
    qint16 getCharacter(int index) const;
    // newChar: 0..255 or one of the seven special codes; -1 is refused like any other value.
    void setCharacter(int index, int newChar);
    void insertCharacter(int insertAtIndex, int newChar);
    void appendCharacter(int newChar);
    qint16 removeCharacter(int removeAtIndex);
    void insertSequence(int insertAtIndex, const ClSequence& otherSequence);
    void appendSequence(const ClSequence& otherSequence);
    // seqPart := codes beginIndex..endIndex (inclusive; none when endIndex < beginIndex).
    void getPart(int beginIndex, int endIndex, ClSequence& seqPart) const;
    // Text-style excerpt: start counts from 1 (0 = 1, negative from the end); length a
    // count, or negative: up to size + length.
    void getPartAlt(ClSequence& seqPart, int start, int length) const;
    void deletePart(int beginIndex, int endIndex);

    // --- text (see representation.h) ---------------------------------------------
    QString getSeqRepresentation(int representation, bool Separator) const;
    // Every code by itself, joined by " | ".
    QString getSeqPrintText(int representation) const;
    // Separated tokens in HEX, Decimal and Binary; none in ASCII.
    QString getClipboardText(int representation) const;
    // One character per code 0..255 (parameter codes included), special codes left out.
    QString getRawASCII() const;
    // Replaces the content by the codes read from the text, at most maxSequenceSize of
    // them. True when codes were dropped: at the limit, or discarded by a line with an
    // unreadable token.
    bool parseText(int representation, const QString& sourceText, int maxSequenceSize);
    // The separator of one trimmed, upper-cased line.
    static SeparatorScan detectSeparator(const QString& line, int representation);

    // --- matching ------------------------------------------------------------------
    int numOfCursors() const { return static_cast<int>(m_cursors.size()); }
    void setNumOfCursors(int number);
    int Cursors(int index) const;
    // Moves a cursor and drops its pending alternative.
    void setCursors(int index, int newValue);
    void resetCursors();
    // Advances one cursor by one received code (data byte or pseudo character); true
    // while the whole sequence has matched. Allocation-free.
    bool characterMatching(int cursorNo, qint16 nextCharacter)
    {
        if (static_cast<unsigned>(cursorNo) < m_cursors.size()) {
            // Fast path: the cursor stands on a data code without a pending alternative.
            Cursor& cur = m_cursors[static_cast<size_t>(cursorNo)];
            const qint16 code = m_codes[static_cast<size_t>(cur.pos)];
            if (code >= 0 && cur.fallbackCount == 0) {
                if (code != nextCharacter) {
                    cur.pos = 0;
                    return false;
                }
                size_t i = static_cast<size_t>(++cur.pos);
                // A '#' run reaching the end completes the match at once.
                while (m_codes[i] == SEQ_OPTIONAL)
                    ++i;
                if (m_codes[i] != SEQ_END)
                    return false;
                cur.pos = m_size;
                return true;
            }
        }
        return matchStep(cursorNo, nextCharacter);
    }

    // --- queries ---------------------------------------------------------------------
    bool findNextWildcardPosition(int& nextWildcardStart, int& nextWildcardLen, int& minimumLength,
                                  int startIndex) const;
    bool containsWildcards() const;
    // Index of the first '&', '%' or '!' at or after startIndex, or -1.
    int findNextFunctionCharacterPosition(int startIndex) const;
    bool containsFunctionCharacters() const;
    bool containsThisCharacter(int characterCode) const;
    bool isEqual(const ClSequence& otherSequence) const;
    bool operator==(const ClSequence& other) const { return isEqual(other); }
    // Removes every special character not in the allowed text, with its parameters.
    bool filterSpecialCharacters(const QString& specialCharactersAllowedStr);

private:
    struct Cursor {
        int pos = 0;
        int fallbackPos = 0;
        int fallbackCount = 0;
    };

    bool matchStep(int cursorNo, qint16 nextCharacter);
    void validateCode(int code) const;
    void insertValidated(int at, const qint16* src, int count);
    void grow(int added);
    void checkRange(int beginIndex, int endIndex) const;

    // m_size codes, then -1. Storage grows as needed; m_capacity is the doubling
    // capacity the sequence array reports.
    std::vector<qint16> m_codes;
    int m_size = 0;
    int m_capacity = kInitialCapacity;
    std::vector<Cursor> m_cursors;
};
