/*
 * Feeds received codes one by one to ClSequence cursors and checks after which code a pattern with
 * wildcards, masks and exclusions is complete. Patterns come from code lists or parsed text, get
 * their cursors from setNumOfCursors and then take codes through characterMatching, which keeps
 * the position between calls. Tables of short streams fix the single rules, and a plain model of
 * the same rules is compared step by step on generated patterns. A complete cursor stays complete,
 * so it has to be set back before it can match another stream.
 */
#include "core/representation.h"
#include "core/sequence.h"
#include "sequence_testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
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

// A sequence made by fromCodes has no cursors, and characterMatching raises an error for a cursor
// that does not exist, so the number is set before the sequence is handed out.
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
    // A '#' run is tried empty first and remembers one way back. For "## falls back inside the
    // run" (A # # B C), the first B matches behind the empty run and the cursor waits for C. X
    // does not fit, so the matcher goes back: the first '#' now counts as having taken B, the
    // second takes X, and the next B and C complete the pattern. With a single '#' nothing is left
    // to take X, which is the case "fallback used up".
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
        // Without the resets the first accepted value would leave the cursor complete, and it
        // would answer true for the values after it.
        mask.resetCursors();
        except.resetCursors();
        anyData.resetCursors();
        // A code fits when it equals the value in the bits set in the mask: 0x35 differs from 0x30
        // only in the low half, which 0xF0 leaves out, while 0x40 differs in the high half.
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
    // The first '%' is taken by the '#', not by the mask, so nothing is complete yet; the second
    // meets the mask, is refused and sends the cursor back to the start.
    EXPECT_EQ(feed(behindRun, 0, {PCT, PCT}), "..");
}

TEST(SequenceMatching, CursorsAreIndependent)
{
    ClSequence s = matcher({A, H, B, C}, 3);
    struct Step { int cursor; int code; bool complete; int position; };
    // After A and B a cursor stands at 3, not 2: the '#' at index 1 is tried empty, so B at index
    // 2 matches at once. The calls are interleaved so that a position or alternative shared
    // between cursors would show up.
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
    // The cursor already stood at 3, so only the dropped alternative makes the difference: cursor
    // 0 fails on the second B, while cursor 1 lets '#' take the first B and goes on to C.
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

namespace {

// The matching rules step by step, without shortcuts, as a model for the fast paths.
struct ModelCursor {
    // p is the index of the next code to match, and the pattern length once complete. f is where
    // matching resumes after a mismatch, valid only while k is above zero. Each further match
    // moves f on by one '#' and lowers k, so the way back ends when the run could not have taken
    // the codes received since.
    int p = 0, f = 0, k = 0;
};

bool modelStep(const std::vector<int>& s, ModelCursor& c, int x)
{
    const int n = static_cast<int>(s.size());
    auto at = [&](int j) { return j < n ? s[j] : -1; };
    auto fits = [&](int j) {
        if (at(j) == MASK)
            return j < n - 2 && x >= 0 && x <= 255 && ((x ^ s[j + 2]) & s[j + 1]) == 0;
        if (at(j) == NOT)
            return j < n - 1 && x != s[j + 1];
        return false;
    };
    // A '^' in the pattern is matched through its mask only; a received '^' pseudo code must not
    // pass by being equal to it.
    auto equal = [&](int j) { return at(j) == x && at(j) != MASK; };
    // Returns the first index behind a '#' run. If the run reaches the end it also sets p to the
    // end, because trailing '#' may stay empty and the pattern is then complete.
    auto skip = [&](int from) {
        int i = from;
        while (i < n && s[i] == H)
            ++i;
        if (i >= n)
            c.p = n;
        return i;
    };
    // Two rounds are enough: falling back clears k, so the second round either matches or starts
    // over.
    for (int round = 0; round < 2; ++round) {
        const int i = skip(c.p);
        if (i != c.p && i < n && (equal(i) || at(i) == Q || fits(i))) {
            c.f = c.p;
            c.k = i - c.p + 1;
            c.p = i;
        }
        if (c.p >= n)
            break;
        if (equal(c.p) || at(c.p) == Q || at(c.p) == H || fits(c.p)) {
            c.p = std::min(n, c.p + (at(c.p) == MASK ? 3 : at(c.p) == NOT ? 2 : 1));
            if (c.k > 0) {
                --c.k;
                ++c.f;
            }
            skip(c.p);
            break;
        }
        if (c.k > 0) {
            c.p = c.f;
            c.k = 0;
            continue;
        }
        // The code that failed is not tried against the start of the pattern, so A B A B C does
        // not complete A B C.
        c.p = 0;
        break;
    }
    return n > 0 && c.p == n;
}

} // namespace

TEST(SequenceMatching, AgreesWithTheRulesOnRandomPatterns)
{
    std::uint32_t seed = 12345;
    auto next = [&](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short periods, so they are shifted out.
        // The fixed seed makes a failing trial and step come up again on the next run.
        return (seed >> 8) % range;
    };
    // The codes are chosen to reach both outcomes of the generated elements: 0x30 and 0x3F fit the
    // mask, 0x0D is the value '~' refuses, and the two pseudo codes must not pass a mask.
    const int stream[] = {A, B, C, 0x30, 0x3F, 0x0D, PCT, EXC};
    for (int trial = 0; trial < 3000; ++trial) {
        std::vector<int> codes;
        const int len = static_cast<int>(next(7));
        for (int i = 0; i < len; ++i) {
            switch (next(8)) {
            case 0: codes.push_back(Q); break;
            case 1: case 2: codes.push_back(H); break;
            case 3: codes.insert(codes.end(), {MASK, 0xF0, 0x30}); break;
            case 4: codes.insert(codes.end(), {NOT, 0x0D}); break;
            case 5: codes.push_back(PCT); break;
            default: codes.push_back(stream[next(3)]); break;
            }
        }
        if (next(4) == 0 && !codes.empty())
            codes.pop_back(); // may cut a mask or exclusion short
        ClSequence s;
        for (int c : codes)
            s.appendCharacter(c);
        s.setNumOfCursors(1);
        ModelCursor model;
        for (int step = 0; step < 40; ++step) {
            const int x = stream[next(8)];
            const bool expected = modelStep(codes, model, x);
            ASSERT_EQ(s.characterMatching(0, static_cast<qint16>(x)), expected) << "trial " << trial << " step " << step;
            ASSERT_EQ(s.Cursors(0), model.p) << "trial " << trial << " step " << step;
            // Only some completions are set back, so the remaining steps also check that a
            // complete cursor stays complete.
            if (expected && next(2) == 0) {
                s.setCursors(0, 0);
                model.p = 0; // and no pending alternative
                model.k = 0;
            }
        }
    }
}

// A line of varying length, as the Receive Sequences help explains it with NMEA. A run
// of '#' keeps one way back: with "??" right after the run, the wildcards take the
// characters after the comma first, and on a mismatch the run gives way by two, so the
// end of the line is found only for some lengths. With the literal '*' between the run
// and the checksum, the run takes the fields and '*' ends it, whatever their length.
TEST(SequenceMatching, AnNmeaSentenceOfAnyLengthWithALiteralAfterTheRun)
{
    // In HEX text "##" is one '#', so this is the seven codes of "$GPGGA," and a run that takes up
    // to 70 characters.
    const QString gga = QStringLiteral("24 47 50 47 47 41 2C") + QStringLiteral(" ##").repeated(70);
    ClSequence works;
    ASSERT_FALSE(works.parseText(REPR_HEX, gga + QStringLiteral(" 2A ?? ?? 0D 0A"), 1024));
    ClSequence first;
    ASSERT_FALSE(first.parseText(REPR_HEX, gga + QStringLiteral(" ?? ?? 0D 0A"), 1024));
    works.setNumOfCursors(1);
    first.setNumOfCursors(1);
    const auto stream = [](const std::string& text) { return std::vector<int>(text.begin(), text.end()); };
    const std::string fields70(70, '9');
    struct Case {
        const char* what;
        std::string received;
        bool matches;      // at the last byte, and not before
        bool firstMatches; // the pattern without '*'
    };
    // Without '*' the two '?' take the characters behind the comma in pairs, so CR is met only
    // after an even number of them. The fix has 58 characters between the comma and CR and
    // matches; the empty sentence has 17 and the full run 73, and both fail. With '*' only the 70
    // characters of the run set a limit, and a 71st field character breaks the match.
    const Case cases[] = {
        {"a fix", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n", true, true},
        {"no fix, empty fields", "$GPGGA,,,,,,0,,,,,,,,*66\r\n", true, false},
        {"another sentence before", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
                                    "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n",
         true, true},
        {"fields as long as the run", "$GPGGA," + fields70 + "*47\r\n", true, false},
        {"fields longer than the run", "$GPGGA," + fields70 + "9*47\r\n", false, false},
        {"another sentence only", "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n", false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto expected = [&](bool matches) {
            return matches ? std::string(c.received.size() - 1, '.') + 'T' : std::string(c.received.size(), '.');
        };
        works.resetCursors();
        first.resetCursors();
        EXPECT_EQ(feed(works, 0, stream(c.received)), expected(c.matches));
        EXPECT_EQ(feed(first, 0, stream(c.received)), expected(c.firstMatches));
    }
}
