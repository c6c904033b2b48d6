// Turning the marked byte stream of a serial line, modem-line states and line events
// into receive records.
#include "platform/helperlib/serialrecordbuilder.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>

#include <string>
#include <vector>

namespace {

// Each decoding test feeds raw bytes to a SerialRecordBuilder, gathers what reaches the sink as
// Rec values and compares the whole list, so order, splits and status words are checked together.
// In the stream FF FF stands for one data byte FF, FF 00 00 for a break and FF 00 x for a byte x
// received with an error. The builder remembers an unfinished mark and its settings between calls,
// so each test or table row starts with a new one. Modem-line states and line events come from
// static calls that need no builder.
struct Rec {
    std::uint16_t status;
    std::vector<std::uint8_t> data;
    bool operator==(const Rec&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rec& r)
{
    // Hex mode stays on in a stream until changed, so it is switched back before the data bytes
    // are printed.
    os << "{0x" << std::hex << r.status << std::dec << ":";
    for (auto b : r.data)
        os << ' ' << int(b);
    return os << '}';
}

using Bytes = std::vector<std::uint8_t>;

// Feeds the pieces one after the other (a mark may be cut between them).
std::vector<Rec> decode(SerialRecordBuilder& builder, const std::vector<Bytes>& pieces)
{
    std::vector<Rec> out;
    // The bytes are copied during the call, so the comparison doesn't depend on how long d stays
    // valid; n may be 0, which gives a record without data.
    const SerialRecordBuilder::Sink sink = [&](std::uint16_t s, const std::uint8_t* d, std::size_t n) {
        out.push_back({s, Bytes(d, d + n)});
    };
    for (const auto& p : pieces)
        builder.feed(p.data(), p.size(), sink);
    return out;
}

} // namespace

TEST(SerialRecordBuilder, MarkedStreamsBecomeRecords)
{
    const struct {
        const char* name;
        std::vector<Bytes> pieces;
        // Replaces the byte of an error mark; 0 leaves the received byte as it is.
        std::uint8_t errorChar;
        std::vector<Rec> expected;
    } cases[] = {
        {"plain data", {{'a', 'b', 0}}, 63, {{0, {'a', 'b', 0}}}},
        {"doubled FF is one data byte", {{1, 0xFF, 0xFF, 2}}, 63, {{0, {1, 0xFF, 2}}}},
        {"break splits the data", {{'a', 0xFF, 0, 0, 'b'}}, 63, {{0, {'a'}}, {RXLS_BREAK, {}}, {0, {'b'}}}},
        {"break alone", {{0xFF, 0, 0}}, 63, {{RXLS_BREAK, {}}}},
        {"two breaks", {{0xFF, 0, 0, 0xFF, 0, 0}}, 63, {{RXLS_BREAK, {}}, {RXLS_BREAK, {}}}},
        {"error byte becomes the error character",
         {{'x', 0xFF, 0, 'q', 0xFF, 0, 'r', 'y'}},
         '?',
         {{0, {'x'}}, {RXLS_FRAME, {'?', '?'}}, {0, {'y'}}}},
        {"error character 0 keeps the byte", {{0xFF, 0, 0x41}}, 0, {{RXLS_FRAME, {0x41}}}},
        {"marked FF", {{0xFF, 0, 0xFF}}, 0, {{RXLS_FRAME, {0xFF}}}},
        {"mark cut after FF", {{'a', 0xFF}, {0xFF, 'b'}}, 63, {{0, {'a'}}, {0, {0xFF, 'b'}}}},
        {"mark cut after FF 00", {{0xFF, 0}, {0}}, 63, {{RXLS_BREAK, {}}}},
        {"error mark cut in three", {{0xFF}, {0}, {'z'}}, '#', {{RXLS_FRAME, {'#'}}}},
        {"stray FF stays data", {{0xFF, 'a'}}, 63, {{0, {0xFF, 'a'}}}},
    };
    // Neighbouring error bytes share a record but breaks don't: x, FF 00 q, FF 00 r, y gives x,
    // one framing record with two error characters, then y. Data waiting at the end of a piece is
    // delivered before the next, so a, FF | FF, b gives two records.
    for (const auto& c : cases) {
        SerialRecordBuilder builder;
        builder.setParityErrorChar(c.errorChar);
        EXPECT_EQ(decode(builder, c.pieces), c.expected) << c.name;
    }
}

TEST(SerialRecordBuilder, ErrorKindFollowsWhatTheCountersSaid)
{
    SerialRecordBuilder builder;
    builder.setMarkStatus(RXLS_PARITY);
    EXPECT_EQ(decode(builder, {{0xFF, 0, 'a'}}), (std::vector<Rec>{{RXLS_PARITY, {'?'}}}));
    // A zero byte with a framing error and no break counted is data, not a break.
    builder.setMarkStatus(RXLS_FRAME);
    // Now FF 00 00 takes the error path, and its zero byte is replaced by the default '?' like any
    // other.
    builder.setZeroMarkIsBreak(false);
    EXPECT_EQ(decode(builder, {{0xFF, 0, 0}}), (std::vector<Rec>{{RXLS_FRAME, {'?'}}}));
}

TEST(SerialRecordBuilder, LongInputIsSplitIntoFullRecords)
{
    SerialRecordBuilder builder;
    Bytes raw(kRxRecordMaxData + 10, 'k');
    // The doubled FF counts once: the second record holds the 10 remaining k and one FF, 11 bytes.
    raw.push_back(0xFF);
    raw.push_back(0xFF);
    const auto recs = decode(builder, {raw});
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].data.size(), static_cast<std::size_t>(kRxRecordMaxData));
    EXPECT_EQ(recs[1].data.size(), 11u);
    EXPECT_EQ(recs[1].data.back(), 0xFF);
}

TEST(SerialRecordBuilder, ResetForgetsAHalfReadMark)
{
    SerialRecordBuilder builder;
    // FF 00 gives no record yet, as the third byte decides between break and error.
    decode(builder, {{0xFF, 0}});
    builder.reset();
    // Had the mark survived, this zero would complete a break.
    EXPECT_EQ(decode(builder, {{0}}), (std::vector<Rec>{{0, {0}}}));
}

TEST(SerialRecordBuilder, ModemLinesAndLineEvents)
{
    const struct {
        int tiocm;
        std::uint16_t status;
    } cases[] = {
        {0, RXLS_MODEM_CHANGE},
        {TIOCM_CTS, RXLS_MODEM_CHANGE | 0x200},
        {TIOCM_DSR, RXLS_MODEM_CHANGE | 0x400},
        {TIOCM_CAR, RXLS_MODEM_CHANGE | 0x800},
        {TIOCM_RNG, RXLS_MODEM_CHANGE | 0x1000},
        {TIOCM_CTS | TIOCM_DSR | TIOCM_CAR | TIOCM_RNG | TIOCM_RTS | TIOCM_DTR, RXLS_MODEM_CHANGE | 0x1E00},
    };
    // RTS and DTR are outputs and add no bit, so the last row is 0x200 + 0x400 + 0x800 + 0x1000 =
    // 0x1E00.
    for (const auto& c : cases) {
        std::vector<Rec> out;
        SerialRecordBuilder::modemChange(c.tiocm, [&](std::uint16_t s, const std::uint8_t* d, std::size_t n) {
            out.push_back({s, Bytes(d, d + n)});
        });
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], (Rec{c.status, {}})) << "tiocm " << c.tiocm;
    }
    std::vector<std::uint16_t> events;
    const SerialRecordBuilder::Sink sink = [&](std::uint16_t s, const std::uint8_t*, std::size_t n) {
        EXPECT_EQ(n, 0u);
        events.push_back(s);
    };
    SerialRecordBuilder::overrun(sink);
    SerialRecordBuilder::inputOverflow(sink);
    SerialRecordBuilder::ioError(sink);
    EXPECT_EQ(events, (std::vector<std::uint16_t>{0x02, 0x01, 0x20}));
}
