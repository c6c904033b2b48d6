#include "core/sequence.h"
#include "sequence_testutil.h"

#include <gtest/gtest.h>

#include <string>

using namespace sc;

namespace {

// Feeds a stream on one cursor; one letter per call: 'T' complete, '.' not.
std::string feed(ClSequence& s, int cursor, const std::vector<int>& stream)
{
    std::string out;
    for (int code : stream)
        out += s.characterMatching(cursor, static_cast<qint16>(code)) ? 'T' : '.';
    return out;
}

ClSequence matcher(std::initializer_list<int> codes, int cursors = 1)
{
    ClSequence s = ClSequence::fromCodes(codes);
    s.setNumOfCursors(cursors);
    return s;
}

} // namespace

TEST(SequenceMatching, Streams)
{
    struct Case {
        const char* what;
        std::initializer_list<int> pattern;
        std::vector<int> stream;
        const char* results;
    };
    const Case cases[] = {
        {"plain", {A, B}, {A, B}, ".T"},
        {"complete stays complete", {A, B}, {A, B, X, Y}, ".TTT"},
        {"no retest after a mismatch", {A, B}, {A, A, B}, "..."},
        {"restart after a partial match", {A, B, C}, {A, B, X, A, B, C}, ".....T"},
        {"the mismatching code does not start a new match", {A, B, C}, {A, B, A, B, C}, "....."},
        {"empty pattern", {}, {A, A}, ".."},
        {"# empty", {A, H, B, C}, {A, B, C}, "..T"},
        {"# absorbs one after trying empty", {A, H, B, C}, {A, B, B, C}, "...T"},
        {"# takes at most one", {A, H, B}, {A, X, Y, B}, "...."},
        {"# takes one", {A, H, B}, {A, X, B}, "..T"},
        {"## falls back inside the run", {A, H, H, B, C}, {A, B, X, B, C}, "....T"},
        {"## absorbs two after two empty tries", {A, H, H, B, C}, {A, B, B, B, C}, "....T"},
        {"## takes two", {A, H, H, B}, {A, X, Y, B}, "...T"},
        {"## takes no more than two", {A, H, H, B}, {A, X, Y, Z, B}, "....."},
        {"fallback used up", {A, H, B, C}, {A, B, X, B, C}, "....."},
        {"leading #", {H, A}, {X, A}, ".T"},
        {"leading # empty", {H, A}, {A}, "T"},
        {"trailing # never consumes", {A, H, H}, {A}, "T"},
        {"only #", {H, H, H}, {X, Y}, "TT"},
        {"? takes any code", {A, Q, B}, {A, PCT, B}, "..T"},
        {"% matches the break pseudo code", {A, PCT, B}, {A, PCT, B}, "..T"},
        {"! and its parameter", {EXC, 0x30}, {EXC, 0x30}, ".T"},
        {"~ after #", {A, H, NOT, 0x0D}, {A, X}, ".T"},
        {"~ refuses its value, # takes it", {A, H, NOT, 0x0D}, {A, 0x0D, X}, "..T"},
        {"~ refuses its value twice", {A, H, NOT, 0x0D}, {A, 0x0D, 0x0D}, "..."},
        {"^ after # at once", {A, H, MASK, 0xF0, 0x30}, {A, 0x35}, ".T"},
        {"^ after # took one", {A, H, MASK, 0xF0, 0x30}, {A, X, 0x35}, "..T"},
        {"^ without its value", {A, MASK, 0xF0}, {A, 0xF5, A, 0x30}, "...."},
        {"~ without its value", {A, NOT}, {A, X}, ".."},
        {"^ parameters are not codes to match", {MASK, 0xF0, 0x30, A}, {0x3F, A}, ".T"},
    };
    for (const auto& c : cases) {
        ClSequence s = matcher(c.pattern);
        EXPECT_EQ(feed(s, 0, c.stream), c.results) << c.what;
    }
}

TEST(SequenceMatching, MaskAndExceptOverAllCodes)
{
    ClSequence mask = matcher({MASK, 0xF0, 0x30});
    ClSequence except = matcher({NOT, 0x0D});
    ClSequence anyData = matcher({MASK, 0x00, 0x00});
    for (int v = 0; v <= 255; ++v) {
        mask.resetCursors();
        except.resetCursors();
        anyData.resetCursors();
        EXPECT_EQ(mask.characterMatching(0, static_cast<qint16>(v)), v >= 0x30 && v <= 0x3F) << v;
        EXPECT_EQ(except.characterMatching(0, static_cast<qint16>(v)), v != 0x0D) << v;
        EXPECT_TRUE(anyData.characterMatching(0, static_cast<qint16>(v))) << v;
    }
    // Pseudo codes: the mask compares data only; '~' takes everything but its value.
    for (int pseudo : {PCT, EXC, AMP, MASK}) {
        mask.resetCursors();
        except.resetCursors();
        anyData.resetCursors();
        EXPECT_FALSE(mask.characterMatching(0, static_cast<qint16>(pseudo))) << pseudo;
        EXPECT_FALSE(anyData.characterMatching(0, static_cast<qint16>(pseudo))) << pseudo;
        EXPECT_TRUE(except.characterMatching(0, static_cast<qint16>(pseudo))) << pseudo;
    }
    // Nor does a mask behind a '#' run take a pseudo code as the run's end.
    ClSequence behindRun = matcher({H, MASK, 0x00, 0x00});
    EXPECT_EQ(feed(behindRun, 0, {PCT, PCT}), "..");
}

TEST(SequenceMatching, CursorsAreIndependent)
{
    ClSequence s = matcher({A, H, B, C}, 3);
    struct Step { int cursor; int code; bool complete; int position; };
    const Step steps[] = {
        {0, A, false, 1}, {1, X, false, 0}, {1, A, false, 1}, {0, B, false, 3}, // cursor 0 holds an alternative
        {1, B, false, 3}, {1, B, false, 3}, {2, C, false, 0}, {0, C, true, 4},  // cursor 1 used it
        {1, C, true, 4},  {0, X, true, 4},  {2, A, false, 1},
    };
    for (const auto& st : steps) {
        EXPECT_EQ(s.characterMatching(st.cursor, static_cast<qint16>(st.code)), st.complete)
            << st.cursor << " " << st.code;
        EXPECT_EQ(s.Cursors(st.cursor), st.position) << st.cursor << " " << st.code;
    }

    // Setting a cursor drops its pending alternative; reset sets every cursor back.
    s.resetCursors();
    feed(s, 0, {A, B});
    feed(s, 1, {A, B});
    s.setCursors(0, 3);
    EXPECT_EQ(feed(s, 0, {B, C}), "..");
    EXPECT_EQ(feed(s, 1, {B, C}), ".T");
    s.resetCursors();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.Cursors(i), 0);

    // clear resets the cursors with the codes.
    feed(s, 2, {A, B});
    s.clear();
    EXPECT_EQ(s.Cursors(2), 0);
    EXPECT_FALSE(s.characterMatching(2, A));
}
