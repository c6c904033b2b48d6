/*
 * Stores the codes of a sequence with an end marker after them, edits them, and matches received
 * codes against them. m_codes holds m_size codes followed by SEQ_END, and every edit restores that
 * layout, because constData and the matcher read up to the marker. Edits check indexes and codes
 * before they touch the storage, then go through insertValidated and grow or adjust m_size
 * themselves; bad arguments end in an internal error. Matching needs setNumOfCursors first; each
 * cursor then advances by itself, with matchStep handling what the inline characterMatching cannot
 * decide.
 */
#include "sequence.h"

#include "internalerror.h"
#include "representation.h"

#include <algorithm>

namespace {

const QString kModule = QStringLiteral("ClSequence");

// The callers have no return path after this call: getCharacter, for one, would go on to index
// outside the vector if it came back.
[[noreturn]] void fail(int number, const char* message)
{
    raiseInternalError(number, QString::fromLatin1(message), kModule);
}

} // namespace

QString getSendSpecialChars() { return QStringLiteral("?#&%!"); }

QString getReceiveSpecialChars() { return QStringLiteral("?#%&!^~"); }

// With the Send characters, '^' (-94) is not allowed and gives 3, so its mask and value go with
// it; '~' (-126) gives 2.
int checkSpecialCharAllowed(int code, const QString& allowed)
{
    // Parameter codes are 0..255 and so count as data here; only the special code in front of them
    // decides their fate.
    if (code >= -1)
        return 0;
    // Beyond the range of negated byte characters there is no known parameter count, so just the
    // code itself goes.
    if (code < -255)
        return 1;
    if (allowed.contains(QChar(char16_t(-code))))
        return 0;
    return 1 + specialParameterCount(code);
}

// --- construction ----------------------------------------------------------------

ClSequence::ClSequence() : m_codes(1, SEQ_END) {}

// Cursors are left out of the initializers on purpose: a copy must call setNumOfCursors before it
// can match.
ClSequence::ClSequence(const ClSequence& other)
    : m_codes(other.m_codes), m_size(other.m_size), m_capacity(other.m_capacity)
{
}

ClSequence& ClSequence::operator=(const ClSequence& other)
{
    copyFrom(other);
    return *this;
}

// The marker is set up first because the assignment swaps: other receives this storage and must
// still end in SEQ_END.
ClSequence::ClSequence(ClSequence&& other) noexcept : m_codes(1, SEQ_END)
{
    *this = std::move(other);
}

ClSequence& ClSequence::operator=(ClSequence&& other) noexcept
{
    // Unlike a copy, a move takes the cursors with their positions. The source ends up empty but
    // usable, holding the capacity and the number of cursors this object had, all reset.
    if (this != &other) {
        m_codes.swap(other.m_codes);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        m_cursors.swap(other.m_cursors);
        other.clear();
    }
    return *this;
}

ClSequence ClSequence::fromCodes(std::initializer_list<int> codes)
{
    ClSequence s;
    for (int c : codes)
        s.appendCharacter(c);
    return s;
}

// --- content ---------------------------------------------------------------------

SequenceArray ClSequence::IntSequence() const
{
    // Filling with SEQ_END first gives the padding and the terminator in one step. As m_size never
    // exceeds m_capacity, at least one -1 follows the codes; a new empty sequence gives 1025
    // elements.
    SequenceArray out(m_capacity + 1, SEQ_END);
    std::copy(m_codes.begin(), m_codes.begin() + m_size, out.begin());
    return out;
}

void ClSequence::copyFrom(const ClSequence& sourceSeq)
{
    if (this != &sourceSeq) {
        m_codes = sourceSeq.m_codes;
        m_size = sourceSeq.m_size;
        m_capacity = sourceSeq.m_capacity;
    }
    // Done for self-assignment too, so copyFrom restarts matching in every case.
    resetCursors();
}

void ClSequence::setSequence(std::span<const qint16> newSeq, int lowerBound)
{
    if (lowerBound != 0)
        fail(INTERR_ILLEGAL_ARGUMENT, "New sequence must be a zero-based array");
    size_t n = 0;
    // The last element is the end marker of a well-formed array and never content.
    const size_t usable = newSeq.empty() ? 0 : newSeq.size() - 1;
    // All codes are validated before clear, which is what keeps the old content when one of them
    // is refused. A special code is checked by itself, not for the presence of its parameters.
    while (n < usable && newSeq[n] != SEQ_END)
        validateCode(newSeq[n++]);
    clear();
    insertValidated(0, newSeq.data(), static_cast<int>(n));
}

void ClSequence::setSequence(const SequenceArray& newSeq, int lowerBound)
{
    setSequence(std::span<const qint16>(newSeq.constData(), static_cast<size_t>(newSeq.size())), lowerBound);
}

void ClSequence::appendFromString(const QString& strData, int startIndex, int endIndex)
{
    const int len = static_cast<int>(strData.size());
    if (startIndex < 1 || startIndex > len)
        fail(INTERR_OUT_OF_RANGE, "Illegal <startIndex> value");
    if (endIndex < startIndex || endIndex > len)
        fail(INTERR_OUT_OF_RANGE, "Illegal <endIndex> value");
    const int count = endIndex - startIndex + 1;
    // grow runs first, so m_size is already the new size and m_size - count is the old end. With 3
    // codes and 2 characters, m_size becomes 5, the characters go to 3 (over the old marker) and
    // 4, and the new marker to 5.
    grow(count);
    m_codes.resize(static_cast<size_t>(m_size) + 1);
    for (int i = 0; i < count; ++i)
        m_codes[static_cast<size_t>(m_size - count + i)] =
            static_cast<qint16>(charToByteValue(strData[startIndex - 1 + i]));
    m_codes[static_cast<size_t>(m_size)] = SEQ_END;
}

void ClSequence::clear()
{
    // The capacity and the number of cursors stay; only the codes and the cursor positions are
    // lost.
    m_codes.resize(1);
    m_codes[0] = SEQ_END;
    m_size = 0;
    resetCursors();
}

qint16 ClSequence::getCharacter(int index) const
{
    if (!isValidIndex(index))
        fail(INTERR_OUT_OF_RANGE, "Illegal sequence index");
    return m_codes[static_cast<size_t>(index)];
}

void ClSequence::validateCode(int code) const
{
    if ((code >= 0 && code <= 255) || isSpecialCode(code))
        return;
    raiseInternalError(INTERR_ILLEGAL_ARGUMENT, QStringLiteral("Illegal character ASCII=") + QString::number(code),
                       kModule);
}

void ClSequence::setCharacter(int index, int newChar)
{
    if (!isValidIndex(index))
        fail(INTERR_OUT_OF_RANGE, "Illegal sequence index");
    validateCode(newChar);
    m_codes[static_cast<size_t>(index)] = static_cast<qint16>(newChar);
}

void ClSequence::grow(int added)
{
    // The capacity only doubles and never shrinks on removal: 1024 codes still fit in 1024, the
    // 1025th makes it 2048.
    m_size += added;
    while (m_size > m_capacity)
        m_capacity *= 2;
}

// Callers must have checked the position and the codes. Inserting at m_size puts the codes before
// the end marker, so the marker needs no rewriting. src must not point into m_codes, since the
// insertion may move that storage.
void ClSequence::insertValidated(int at, const qint16* src, int count)
{
    if (count <= 0)
        return;
    m_codes.insert(m_codes.begin() + at, src, src + count);
    grow(count);
}

void ClSequence::insertCharacter(int insertAtIndex, int newChar)
{
    if (insertAtIndex < 0 || insertAtIndex > m_size)
        fail(INTERR_OUT_OF_RANGE, "Illegal insert position");
    validateCode(newChar);
    const qint16 c = static_cast<qint16>(newChar);
    insertValidated(insertAtIndex, &c, 1);
}

void ClSequence::appendCharacter(int newChar)
{
    validateCode(newChar);
    // The old marker's slot takes the new code and a fresh marker follows it.
    m_codes.back() = static_cast<qint16>(newChar);
    m_codes.push_back(SEQ_END);
    grow(1);
}

qint16 ClSequence::removeCharacter(int removeAtIndex)
{
    if (!isValidIndex(removeAtIndex))
        fail(INTERR_OUT_OF_RANGE, "Illegal sequence index for remove");
    const qint16 c = m_codes[static_cast<size_t>(removeAtIndex)];
    m_codes.erase(m_codes.begin() + removeAtIndex);
    --m_size;
    return c;
}

void ClSequence::insertSequence(int insertAtIndex, const ClSequence& otherSequence)
{
    // An empty source returns before the index check, so any insertAtIndex is accepted then.
    if (otherSequence.m_size == 0)
        return;
    if (insertAtIndex < 0 || insertAtIndex > m_size)
        fail(INTERR_OUT_OF_RANGE, "Illegal insert position");
    // A copy first: the other sequence may be this one.
    const std::vector<qint16> src(otherSequence.m_codes.begin(), otherSequence.m_codes.begin() + otherSequence.m_size);
    insertValidated(insertAtIndex, src.data(), static_cast<int>(src.size()));
}

void ClSequence::appendSequence(const ClSequence& otherSequence) { insertSequence(m_size, otherSequence); }

void ClSequence::checkRange(int beginIndex, int endIndex) const
{
    // Both ends must exist, but their order is not checked here; the callers treat a reversed
    // range as empty. On an empty sequence every range is refused.
    if (!isValidIndex(beginIndex))
        fail(INTERR_OUT_OF_RANGE, "Illegal index begin");
    if (!isValidIndex(endIndex))
        fail(INTERR_OUT_OF_RANGE, "Illegal index end");
}

void ClSequence::getPart(int beginIndex, int endIndex, ClSequence& seqPart) const
{
    checkRange(beginIndex, endIndex);
    const int count = std::max(0, endIndex - beginIndex + 1);
    // The codes are copied out before seqPart is cleared, because seqPart may be this sequence.
    const std::vector<qint16> part(m_codes.begin() + beginIndex, m_codes.begin() + beginIndex + count);
    seqPart.clear();
    seqPart.insertValidated(0, part.data(), count);
}

void ClSequence::getPartAlt(ClSequence& seqPart, int start, int length) const
{
    int first;
    // For 10 codes: start 3, length 4 gives first 2 and last 5; start -3 gives first 7, and with
    // length -2 last is 8, so codes 7 and 8 are taken. Length 0 puts last before first and yields
    // nothing. Out-of-range values are clamped or give an empty part instead of an error.
    if (start < 0)
        first = std::max(0, m_size + start);
    else
        first = start <= 1 ? 0 : start - 1;
    int last;
    if (length < 0)
        last = m_size + length;
    else
        last = std::min(first + length - 1, m_size - 1);
    std::vector<qint16> part;
    if (first < m_size && last >= first)
        part.assign(m_codes.begin() + first, m_codes.begin() + last + 1);
    seqPart.clear();
    seqPart.insertValidated(0, part.data(), static_cast<int>(part.size()));
}

void ClSequence::deletePart(int beginIndex, int endIndex)
{
    checkRange(beginIndex, endIndex);
    if (endIndex < beginIndex)
        return;
    m_codes.erase(m_codes.begin() + beginIndex, m_codes.begin() + endIndex + 1);
    m_size -= endIndex - beginIndex + 1;
}

// --- matching ----------------------------------------------------------------------

void ClSequence::setNumOfCursors(int number)
{
    if (number < 1 || number > kMaxCursors)
        fail(INTERR_OUT_OF_RANGE, "Illegal number of cursors");
    // Replaces all cursors, so earlier positions and alternatives are gone even when the number
    // stays the same.
    m_cursors.assign(static_cast<size_t>(number), Cursor{});
}

int ClSequence::Cursors(int index) const
{
    if (index < 0 || index >= numOfCursors())
        fail(INTERR_OUT_OF_RANGE, "Illegal cursor index");
    return m_cursors[static_cast<size_t>(index)].pos;
}

void ClSequence::setCursors(int index, int newValue)
{
    if (index < 0 || index >= numOfCursors())
        fail(INTERR_OUT_OF_RANGE, "Illegal cursor index");
    if (newValue < 0 || newValue > m_size)
        fail(INTERR_OUT_OF_RANGE, "Cursor outside of sequence");
    Cursor& c = m_cursors[static_cast<size_t>(index)];
    c.pos = newValue;
    // fallbackPos can stay as it is: it is read only while fallbackCount is above 0.
    c.fallbackCount = 0;
}

void ClSequence::resetCursors()
{
    for (Cursor& c : m_cursors) {
        c.pos = 0;
        c.fallbackCount = 0;
    }
}

// The general step: '#' runs with their one alternative, wildcards, masks, exclusions.
bool ClSequence::matchStep(int cursorNo, qint16 x)
{
    if (cursorNo < 0 || cursorNo >= numOfCursors())
        fail(INTERR_OUT_OF_RANGE, "Illegal cursor number");
    Cursor& cur = m_cursors[static_cast<size_t>(cursorNo)];
    const qint16* s = m_codes.data();
    const int n = m_size;
    int p = cur.pos;
    int f = cur.fallbackPos;
    int k = cur.fallbackCount;

    // Whether the element at j takes x by a test other than plain equality. The mask
    // compares data codes only: a break, modem-line change or end of burst never fits.
    auto fitsParam = [&](int j) {
        const qint16 c = s[j];
        // With mask 15 and value 5, x = 53 fits (53 ^ 5 = 48, and 48 & 15 = 0) but 54 does not (51
        // & 15 = 3). The bounds on j keep a special code without its parameters from reading past
        // the content. An exclusion, unlike a mask, also takes a break or other pseudo character.
        if (c == SEQ_BITMASK)
            return j < n - 2 && x >= 0 && x <= 255 && ((x ^ s[j + 2]) & s[j + 1]) == 0;
        if (c == SEQ_EXCEPT)
            return j < n - 1 && x != s[j + 1];
        return false;
    };
    // Skips a run of '#'; a run reaching the end completes the cursor.
    auto skipOptional = [&](int from) {
        int i = from;
        while (s[i] == SEQ_OPTIONAL) // s[n] is the end marker
            ++i;
        if (i >= n)
            p = n;
        return i;
    };

    // The first attempt uses the current position, the second the stored alternative. A new
    // alternative is only set where the element after the '#' run takes x, so that attempt always
    // hits and no third one is needed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int i = skipOptional(p);
        // Codes '#', A, B receiving A, A, B: the first A skips the '#' with f = 0 and k = 2, and
        // the hit leaves p = 2, f = 1, k = 1. The second A fails at B, so matching resumes at f =
        // 1, as if '#' had absorbed the first A, and takes A there. B then completes the sequence.
        if (i != p && i < n && ((s[i] == x && s[i] != SEQ_BITMASK) || s[i] == SEQ_WILDCARD || fitsParam(i))) {
            // Try the '#' run as empty first; keep absorbing it as the one alternative.
            f = p;
            k = i - p + 1;
            p = i;
        }
        if (p >= n)
            break;
        const qint16 c = s[p];
        const bool hit = (c == x && c != SEQ_BITMASK) || c == SEQ_WILDCARD || c == SEQ_OPTIONAL || fitsParam(p);
        if (hit) {
            p += c == SEQ_BITMASK ? 3 : c == SEQ_EXCEPT ? 2 : 1;
            if (p > n)
                p = n;
            // The alternative advances one '#' per code taken, and lapses when k reaches 0.
            if (k > 0) {
                --k;
                ++f;
            }
            // Called for its effect on p: with only '#' left, the match is complete now, without
            // waiting for another code.
            skipOptional(p);
            break;
        }
        if (k > 0) {
            p = f;
            k = 0;
            continue;
        }
        // The failing code is not tried again at position 0, the same as in the fast path of
        // characterMatching.
        p = 0;
        break;
    }
    cur.pos = p;
    cur.fallbackPos = f;
    cur.fallbackCount = k;
    // An empty sequence never matches. A completed cursor stays at n and keeps returning true
    // until it is reset or moved.
    return n > 0 && p == n;
}

// --- queries -----------------------------------------------------------------------

bool ClSequence::findNextWildcardPosition(int& nextWildcardStart, int& nextWildcardLen, int& minimumLength,
                                          int startIndex) const
{
    if (startIndex < 0)
        fail(INTERR_OUT_OF_RANGE, "Illegal start index for findNextWildcardPosition");
    nextWildcardStart = -1;
    nextWildcardLen = 0;
    minimumLength = 0;
    int i = startIndex;
    while (i < m_size && m_codes[i] != SEQ_WILDCARD && m_codes[i] != SEQ_OPTIONAL && m_codes[i] != SEQ_EXCEPT)
        ++i;
    if (i >= m_size)
        return false;
    nextWildcardStart = i;
    // Measures the run from its first wildcard. For A ? ? # B the start is 1, the length 3 and the
    // minimum 2, since '#' may stand for nothing. '~' advances by 2 to step over its excluded
    // value; a data code or '^' ends the run.
    while (i < m_size) {
        const qint16 c = m_codes[i];
        if (c == SEQ_WILDCARD) {
            ++nextWildcardLen;
            ++minimumLength;
            ++i;
        } else if (c == SEQ_OPTIONAL) {
            ++nextWildcardLen;
            ++i;
        } else if (c == SEQ_EXCEPT) {
            ++minimumLength;
            i += 2;
        } else {
            break;
        }
    }
    return true;
}

bool ClSequence::containsWildcards() const
{
    int start, len, minLen;
    return findNextWildcardPosition(start, len, minLen, 0);
}

int ClSequence::findNextFunctionCharacterPosition(int startIndex) const
{
    if (startIndex < 0)
        fail(INTERR_OUT_OF_RANGE, "Illegal start index for findnextFunctionCharacterPosition...");
    for (int i = startIndex; i < m_size; ++i) {
        const qint16 c = m_codes[i];
        if (c == SEQ_PAUSE || c == SEQ_BREAK || c == SEQ_MODEMLINE)
            return i;
    }
    return -1;
}

bool ClSequence::containsFunctionCharacters() const { return findNextFunctionCharacterPosition(0) != -1; }

bool ClSequence::containsThisCharacter(int characterCode) const
{
    // Parameter codes are found as well as data bytes; the end marker lies outside the searched
    // range.
    return std::find(m_codes.begin(), m_codes.begin() + m_size, characterCode) != m_codes.begin() + m_size;
}

bool ClSequence::isEqual(const ClSequence& otherSequence) const
{
    // Capacity and cursors do not count; equal sizes are checked first, so the other range is long
    // enough.
    return m_size == otherSequence.m_size &&
           std::equal(m_codes.begin(), m_codes.begin() + m_size, otherSequence.m_codes.begin());
}

bool ClSequence::filterSpecialCharacters(const QString& specialCharactersAllowedStr)
{
    bool removed = false;
    int i = 0;
    while (i < m_size) {
        const int count = checkSpecialCharAllowed(m_codes[i], specialCharactersAllowedStr);
        if (count == 0) {
            ++i;
            continue;
        }
        // The limit protects the end marker when parameters are missing at the end. i stays put
        // after the erase because the next code has moved there: A ^ 15 5 B without '^' allowed
        // loses three codes at 1 and goes on with B at 1.
        const int end = std::min(m_size, i + count);
        m_codes.erase(m_codes.begin() + i, m_codes.begin() + end);
        m_size -= end - i;
        removed = true;
    }
    return removed;
}
