/*
 * Checks the container side of ClSequence: growth, the end marker, editing, parts, copies,
 * filtering of special characters and the queries for them, and last the shared limit for parsed
 * sequences. Codes 0 to 255 are data, small negative codes are special characters whose parameters
 * follow them, and -1 is kept for the end marker behind the last code. Illegal codes and indexes
 * have to raise an internal error with a set number and message and leave the sequence as it was.
 * Most tests build a sequence with fromCodes, change it and compare the codes.
 */
#include "core/representation.h"
#include "core/sequence.h"
#include "core/sequencelimits.h"
#include "internalerror_capture.h"
#include "sequence_testutil.h"

#include <gtest/gtest.h>

#include <functional>

using namespace sc;

namespace {
const QString kModule = QStringLiteral("ClSequence");
}

// The array is one element longer than the capacity, which leaves room for the end marker. 1024
// codes therefore fit without growing, and the 1025th doubles the capacity.
TEST(Sequence, GrowthAndSequenceArray)
{
    ClSequence s;
    EXPECT_EQ(s.size(), 0);
    EXPECT_EQ(s.capacity(), 1024);
    SequenceArray a = s.IntSequence();
    ASSERT_EQ(a.size(), 1025);
    EXPECT_EQ(a[0], -1);

    for (int i = 0; i < 1024; ++i)
        s.appendCharacter(i & 0xFF);
    EXPECT_EQ(s.capacity(), 1024);
    s.appendCharacter(0x55);
    EXPECT_EQ(s.capacity(), 2048);
    a = s.IntSequence();
    ASSERT_EQ(a.size(), 2049);
    EXPECT_EQ(a[1024], 0x55);
    EXPECT_EQ(a[1025], -1);
    EXPECT_EQ(a.indexOf(qint16(-1)), 1025);

    // 1024 more codes make 2049 in all, one above the capacity of 2048, so it doubles once more.
    for (int i = 1025; i < 2049; ++i)
        s.appendCharacter(0);
    EXPECT_EQ(s.capacity(), 4096);
    s.clear();
    EXPECT_EQ(s.size(), 0);
    EXPECT_EQ(s.capacity(), 4096); // never shrinks
    EXPECT_EQ(s.constData()[0], -1);

    // The capacity goes along twice here, first into the temporary copy and then through copyFrom,
    // although the sequence is empty.
    ClSequence copy;
    copy.copyFrom(ClSequence(s));
    EXPECT_EQ(copy.capacity(), 4096);
}

TEST(Sequence, SetSequenceFromArrays)
{
    struct Case { SequenceArray array; std::vector<int> codes; };
    // Reading stops at the first -1 or before the last element, whichever comes first. So {65, 66,
    // 67} loses its 67, {0} is empty, and {65, -1, 66, -1} ends after 65. Other negative values in
    // the table are special characters and are kept.
    const Case cases[] = {
        {{65, 66, -1}, {65, 66}},
        {{65, 66, 67}, {65, 66}},  // the last element is the end marker's place
        {{0}, {}},
        {{}, {}},
        {{65, -1, 66, -1}, {65}},
        {{-63, -35, -38, 10, -37, -33, 1, -94, 0xF0, 0x30, -126, 13, -1}, {-63, -35, -38, 10, -37, -33, 1, -94, 0xF0, 0x30, -126, 13}},
    };
    for (const auto& c : cases) {
        ClSequence s = ClSequence::fromCodes({1, 2, 3});
        s.setSequence(c.array);
        EXPECT_EQ(codesOf(s), c.codes) << c.array.size();
        EXPECT_EQ(s.constData()[s.size()], -1);
    }

    ClSequence s = ClSequence::fromCodes({7});
    // The illegal 300 comes after a valid 65, so the array has to be checked before the old
    // content is given up.
    EXPECT_TRUE(raisesInternalError([&] { s.setSequence(SequenceArray{65, 300, 66, -1}); }, 1002,
                                    QStringLiteral("Illegal character ASCII=300"), kModule));
    EXPECT_EQ(codesOf(s), std::vector<int>{7}); // nothing half-changed
    // The second argument is the lower bound of the array, and a bound of 1 is refused even though
    // the codes are legal.
    EXPECT_TRUE(raisesInternalError([&] { s.setSequence(SequenceArray{65, -1}, 1); }, 1002,
                                    QStringLiteral("New sequence must be a zero-based array"), kModule));
}

TEST(Sequence, EndMarkerIsNeverContent)
{
    // A stored -1 would cut the sequence array short later; it is refused like any
    // other illegal code and nothing changes.
    ClSequence s = ClSequence::fromCodes({A, B});
    const QString msg = QStringLiteral("Illegal character ASCII=-1");
    EXPECT_TRUE(raisesInternalError([&] { s.setCharacter(0, -1); }, 1002, msg, kModule));
    EXPECT_TRUE(raisesInternalError([&] { s.insertCharacter(1, -1); }, 1002, msg, kModule));
    EXPECT_TRUE(raisesInternalError([&] { s.appendCharacter(-1); }, 1002, msg, kModule));
    EXPECT_EQ(codesOf(s), (std::vector<int>{A, B}));
    EXPECT_EQ(s.getSeqRepresentation(REPR_HEX, true), QStringLiteral("41 42"));
}

TEST(Sequence, IllegalCodesAndIndexes)
{
    ClSequence s = ClSequence::fromCodes({A, B, C});
    struct Case { std::function<void()> call; int number; const char* message; };
    // The calls run in order on the same three codes, and the check after the loop shows that none
    // of them changed anything. Codes are indexed from 0 to 2, but 3 is still a legal insert
    // position, so inserting fails only from 4 on. appendFromString counts characters from 1,
    // which is why 0 is refused and 4 lies behind "abc". The sequence has no cursors yet, so even
    // cursor 0 is illegal.
    const Case cases[] = {
        {[&] { s.getCharacter(3); }, 1003, "Illegal sequence index"},
        {[&] { s.getCharacter(-1); }, 1003, "Illegal sequence index"},
        {[&] { s.setCharacter(3, 65); }, 1003, "Illegal sequence index"},
        {[&] { s.setCharacter(0, 256); }, 1002, "Illegal character ASCII=256"},
        {[&] { s.setCharacter(0, -65); }, 1002, "Illegal character ASCII=-65"},
        {[&] { s.insertCharacter(4, 65); }, 1003, "Illegal insert position"},
        {[&] { s.insertCharacter(-1, 65); }, 1003, "Illegal insert position"},
        {[&] { s.insertCharacter(1, -2); }, 1002, "Illegal character ASCII=-2"},
        {[&] { s.removeCharacter(3); }, 1003, "Illegal sequence index for remove"},
        {[&] { ClSequence p; s.getPart(-1, 1, p); }, 1003, "Illegal index begin"},
        {[&] { ClSequence p; s.getPart(0, 3, p); }, 1003, "Illegal index end"},
        {[&] { s.deletePart(3, 3); }, 1003, "Illegal index begin"},
        {[&] { s.deletePart(0, -1); }, 1003, "Illegal index end"},
        {[&] { s.appendFromString(QStringLiteral("abc"), 0, 1); }, 1003, "Illegal <startIndex> value"},
        {[&] { s.appendFromString(QStringLiteral("abc"), 4, 4); }, 1003, "Illegal <startIndex> value"},
        {[&] { s.appendFromString(QStringLiteral("abc"), 2, 1); }, 1003, "Illegal <endIndex> value"},
        {[&] { s.appendFromString(QStringLiteral("abc"), 1, 4); }, 1003, "Illegal <endIndex> value"},
        {[&] { s.setNumOfCursors(0); }, 1003, "Illegal number of cursors"},
        {[&] { s.setNumOfCursors(32768); }, 1003, "Illegal number of cursors"},
        {[&] { s.Cursors(0); }, 1003, "Illegal cursor index"},
        {[&] { s.characterMatching(0, A); }, 1003, "Illegal cursor number"},
        {[&] { int a, b, c; s.findNextWildcardPosition(a, b, c, -1); }, 1003,
         "Illegal start index for findNextWildcardPosition"},
        {[&] { s.findNextFunctionCharacterPosition(-1); }, 1003,
         "Illegal start index for findnextFunctionCharacterPosition..."},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(raisesInternalError(c.call, c.number, QString::fromLatin1(c.message), kModule)) << c.message;
    EXPECT_EQ(codesOf(s), (std::vector<int>{A, B, C}));

    s.setNumOfCursors(2);
    EXPECT_TRUE(raisesInternalError([&] { s.Cursors(2); }, 1003, QStringLiteral("Illegal cursor index"), kModule));
    EXPECT_TRUE(raisesInternalError([&] { s.setCursors(-1, 0); }, 1003, QStringLiteral("Illegal cursor index"), kModule));
    EXPECT_TRUE(raisesInternalError([&] { s.setCursors(1, 4); }, 1003, QStringLiteral("Cursor outside of sequence"), kModule));
    EXPECT_TRUE(raisesInternalError([&] { s.characterMatching(2, A); }, 1003, QStringLiteral("Illegal cursor number"), kModule));
    // A cursor may stand at 3, one behind the last index, because that is the position of a
    // complete match; 4 is refused above.
    s.setCursors(1, 3);
    EXPECT_EQ(s.Cursors(1), 3);
    // 32767 is the largest number accepted; 32768 is refused in the table above.
    s.setNumOfCursors(32767);
    EXPECT_EQ(s.numOfCursors(), 32767);
}

TEST(Sequence, Editing)
{
    ClSequence s = ClSequence::fromCodes({1, 2, 3});
    s.insertCharacter(0, 0);
    // Position 4 equals the size at this moment, so this insert works like an append.
    s.insertCharacter(4, 4);
    s.insertCharacter(2, Q);
    EXPECT_EQ(codesOf(s), (std::vector<int>{0, 1, Q, 2, 3, 4}));
    EXPECT_EQ(s.removeCharacter(2), Q);
    s.setCharacter(0, 255);
    EXPECT_EQ(s.getCharacter(0), 255);
    // Both ends are included: indexes 1 and 2 go, and {255, 1, 2, 3, 4} becomes {255, 3, 4}.
    s.deletePart(1, 2);
    EXPECT_EQ(codesOf(s), (std::vector<int>{255, 3, 4}));
    s.deletePart(2, 1); // end before begin: nothing
    EXPECT_EQ(s.size(), 3);
    EXPECT_EQ(s.constData()[3], -1);

    // Inserting a sequence into itself takes its codes as they were.
    s.insertSequence(1, s);
    EXPECT_EQ(codesOf(s), (std::vector<int>{255, 255, 3, 4, 3, 4}));
    s.appendSequence(ClSequence::fromCodes({NOT, 13}));
    EXPECT_EQ(s.size(), 8);

    ClSequence part;
    s.getPart(2, 3, part);
    EXPECT_EQ(codesOf(part), (std::vector<int>{3, 4}));
    // With the end before the begin the target is emptied; it does not keep the {3, 4} of the call
    // before.
    s.getPart(3, 2, part);
    EXPECT_EQ(part.size(), 0);
    s.getPart(0, 1, s); // into itself
    EXPECT_EQ(codesOf(s), (std::vector<int>{255, 255}));

    ClSequence text;
    // Positions count from 1 and include the end, so 2 to 5 leaves out both "x" and "y". The euro
    // sign becomes 0x80 through the ANSI table, and the check mark, which has no place there,
    // becomes '?'.
    text.appendFromString(QStringLiteral("xA\u00e4\u20ac\u2713y"), 2, 5);
    EXPECT_EQ(codesOf(text), (std::vector<int>{'A', 0xE4, 0x80, '?'}));
}

TEST(Sequence, PartAlt)
{
    const ClSequence s = ClSequence::fromCodes({1, 2, 3, 4, 5});
    struct Case { int start, length; std::vector<int> codes; };
    // Start counts from 1, a negative start counts from the end, and a start before the first code
    // is moved to it. A positive length is a count, cut at the end of the sequence. A negative
    // length names the last position, counted from the end: {3, -2} runs from position 3 to the
    // second last and gives {3, 4}, while {4, -4} would end at position 2 and gives nothing.
    const Case cases[] = {
        {2, 2, {2, 3}}, {0, 2, {1, 2}}, {1, 2, {1, 2}}, {-2, -1, {4, 5}}, {3, -2, {3, 4}},
        {6, 1, {}},     {2, 10, {2, 3, 4, 5}}, {1, 0, {}}, {-9, 2, {1, 2}}, {5, -1, {5}}, {4, -4, {}},
    };
    for (const auto& c : cases) {
        ClSequence part = ClSequence::fromCodes({9});
        s.getPartAlt(part, c.start, c.length);
        EXPECT_EQ(codesOf(part), c.codes) << c.start << "," << c.length;
    }
}

TEST(Sequence, CopiesTakeCodesNotCursors)
{
    ClSequence a = ClSequence::fromCodes({A, B});
    a.setNumOfCursors(2);
    // Moves cursor 1 of the source to position 1, so a position taken over by copyFrom would show
    // in b.
    a.characterMatching(1, A);
    ClSequence b;
    b.setNumOfCursors(3);
    b.characterMatching(0, 0); // unchanged position 0 anyway
    b.copyFrom(a);
    EXPECT_TRUE(b.isEqual(a));
    EXPECT_EQ(b.numOfCursors(), 3);
    EXPECT_EQ(b.Cursors(1), 0);
    EXPECT_EQ(a.Cursors(1), 1);

    // Unlike copyFrom, which leaves the target its own three cursors, a newly constructed copy
    // starts with none.
    const ClSequence c(a);
    EXPECT_EQ(c, a);
    EXPECT_EQ(c.numOfCursors(), 0);

    // The change must stay in b; the size of a is checked to show that the two do not share codes.
    b.appendCharacter(C);
    EXPECT_FALSE(b.isEqual(a));
    EXPECT_EQ(a.size(), 2);
    EXPECT_FALSE(ClSequence::fromCodes({A, B}).isEqual(ClSequence::fromCodes({A, C})));

    ClSequence moved(std::move(b));
    EXPECT_EQ(moved.size(), 3);
    EXPECT_EQ(b.size(), 0); // NOLINT: a moved-from sequence is empty and usable
    b.appendCharacter(A);
    EXPECT_EQ(b.getSeqRepresentation(REPR_ASCII, false), QStringLiteral("A"));
}

TEST(Sequence, SpecialCharacterFilter)
{
    EXPECT_EQ(getSendSpecialChars(), QStringLiteral("?#&%!"));
    EXPECT_EQ(getReceiveSpecialChars(), QStringLiteral("?#%&!^~"));

    struct Allowed { int code; int send; int receive; };
    // The result is the number of codes to remove, with 0 for an allowed one. '^' counts 3 with
    // mask and value, '~' counts 2 with its value, and a code that is no known special character
    // counts 1.
    const Allowed counts[] = {
        {-1, 0, 0}, {0, 0, 0}, {255, 0, 0}, {Q, 0, 0}, {H, 0, 0}, {AMP, 0, 0}, {PCT, 0, 0}, {EXC, 0, 0},
        {MASK, 3, 0}, {NOT, 2, 0}, {-300, 1, 1},
    };
    for (const auto& c : counts) {
        EXPECT_EQ(checkSpecialCharAllowed(c.code, getSendSpecialChars()), c.send) << c.code;
        EXPECT_EQ(checkSpecialCharAllowed(c.code, getReceiveSpecialChars()), c.receive) << c.code;
    }
    EXPECT_EQ(checkSpecialCharAllowed(AMP, QStringLiteral("?")), 2);
    EXPECT_EQ(checkSpecialCharAllowed(Q, QString()), 1);

    const ClSequence original = ClSequence::fromCodes({Q, 0x41, MASK, 0xF0, 0x30, NOT, 0x0D, 0x42});
    ClSequence s = original;
    // True means that something was removed. '^' takes 0xF0 and 0x30 with it and '~' takes 0x0D,
    // so only the '?' and the two data codes remain.
    EXPECT_TRUE(s.filterSpecialCharacters(getSendSpecialChars()));
    EXPECT_EQ(codesOf(s), (std::vector<int>{Q, 0x41, 0x42}));
    s = original;
    EXPECT_FALSE(s.filterSpecialCharacters(getReceiveSpecialChars()));
    EXPECT_EQ(s, original);

    // Parameters go with their special character; a cut-off one takes what is left.
    s = ClSequence::fromCodes({AMP, 10, PCT, EXC, 3, 0x41, MASK, 0xF0});
    EXPECT_TRUE(s.filterSpecialCharacters(QStringLiteral("?")));
    EXPECT_EQ(codesOf(s), std::vector<int>{0x41});
}

TEST(Sequence, WildcardAndFunctionQueries)
{
    const ClSequence s = ClSequence::fromCodes({0x41, Q, H, NOT, 0x0D, Q, 0x42});
    int start = 0, len = 0, minLen = 0;
    EXPECT_TRUE(s.findNextWildcardPosition(start, len, minLen, 0));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(minLen, 3);
    EXPECT_TRUE(s.findNextWildcardPosition(start, len, minLen, 5));
    EXPECT_EQ(start, 5);
    EXPECT_EQ(len, 1);
    // From index 6 only plain data is left, so the search fails and sets the outputs to -1, 0 and
    // 0 instead of keeping the last find.
    EXPECT_FALSE(s.findNextWildcardPosition(start, len, minLen, 6));
    EXPECT_EQ(start, -1);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(minLen, 0);
    // A start behind the end is just a search without result; only a negative start raises an
    // error.
    EXPECT_FALSE(s.findNextWildcardPosition(start, len, minLen, 100));
    EXPECT_TRUE(s.containsWildcards());
    EXPECT_FALSE(ClSequence::fromCodes({MASK, 0xF0, 0x30, AMP, 5}).containsWildcards());

    // Parameter codes never count as special characters.
    const ClSequence f = ClSequence::fromCodes({0x41, MASK, 0xDE, 0xDB, AMP, 20, PCT, EXC, 1});
    // The search steps over '^' with its two parameters and finds '&' at 4. Starting at 5, on the
    // parameter of '&', it goes on to '%' at 6.
    EXPECT_EQ(f.findNextFunctionCharacterPosition(0), 4);
    EXPECT_EQ(f.findNextFunctionCharacterPosition(5), 6);
    EXPECT_EQ(f.findNextFunctionCharacterPosition(7), 7);
    EXPECT_EQ(f.findNextFunctionCharacterPosition(8), -1);
    EXPECT_TRUE(f.containsFunctionCharacters());
    EXPECT_FALSE(s.containsFunctionCharacters());
    // Unlike the searches above, this one looks at the bare codes, so the parameter 20 of '&' is
    // found too.
    EXPECT_TRUE(f.containsThisCharacter(20));
    EXPECT_TRUE(f.containsThisCharacter(PCT));
    EXPECT_FALSE(f.containsThisCharacter(-1)); // the end marker is not content
    EXPECT_FALSE(f.containsThisCharacter(Q));
}

TEST(Sequence, LimitOfParsedSequences)
{
    EXPECT_EQ(SequenceLimits::maximumSequenceLen(), 1024);
    struct Case { int set; int result; };
    // Values are held between 1024 and 4096: 100 is raised and 9999 lowered. The limit is shared
    // by the whole program, so the last case has to put back 1024 for the tests that run
    // afterwards.
    for (const Case c : {Case{2000, 2000}, Case{100, 1024}, Case{9999, 4096}, Case{1024, 1024}}) {
        SequenceLimits::setMaximumSequenceLen(c.set);
        EXPECT_EQ(SequenceLimits::maximumSequenceLen(), c.result) << c.set;
    }
}
