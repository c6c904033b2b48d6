// TN.UploadFile's reading of a file into pieces of at most 512 codes.
#include "scripting/commands/uploadchunker.h"

#include "core/representation.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace {

// Feeds the file in short reads, as a caller with a small buffer would. The default of 7 cuts
// tokens apart: "41 42 43" arrives as "41 42 4" and "3".
std::vector<std::vector<int>> chunks(int mode, const QByteArray& file, qsizetype feedSize = 7)
{
    std::vector<std::vector<int>> out;
    UploadChunker chunker(mode);
    const auto sink = [&](const ClSequence& seq) {
        out.emplace_back(seq.codes().begin(), seq.codes().end());
    };
    for (qsizetype i = 0; i < file.size(); i += feedSize)
        chunker.feed(file.constData() + i, std::min(feedSize, file.size() - i), sink);
    // Delivers what is still held: a last token without a separator after it, or a piece that is
    // not full.
    chunker.finish(sink);
    return out;
}

std::vector<int> joined(const std::vector<std::vector<int>>& pieces)
{
    std::vector<int> all;
    for (const auto& p : pieces)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A token counts only with its full width: two hex, three decimal or eight binary digits. Others
// are dropped whole and reading goes on, so "41 4 42" gives two codes and decimal 256 none. A
// comma does not separate, which makes "41,42" one bad token.
TEST(UploadChunker, TokensOfTheRepresentations)
{
    const struct {
        int mode;
        const char* text;
        std::vector<int> codes;
    } cases[] = {
        {REPR_HEX, "41 42 43", {0x41, 0x42, 0x43}},
        {REPR_HEX, "41 4 42", {0x41, 0x42}},
        {REPR_HEX, "414243", {}},
        {REPR_HEX, "41\r\n42\t43\n", {0x41, 0x42, 0x43}},
        {REPR_HEX, "ff 0A", {0xFF, 0x0A}},
        {REPR_HEX, "41,42 43", {0x43}},
        {REPR_HEX, "4\xC4 43", {0x43}},
        {REPR_HEX, "?? 41", {SEQ_WILDCARD, 0x41}},
        {REPR_DECIMAL, "065 066 67 256 255", {65, 66, 255}},
        {REPR_BINARY, "01000001 1000001 11111111", {0x41, 0xFF}},
        {REPR_HEX, "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(joined(chunks(c.mode, QByteArray(c.text))), c.codes);
    }
}

TEST(UploadChunker, RawAndAsciiTakeEveryByte)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    std::vector<int> expected(256);
    for (int b = 0; b < 256; ++b)
        expected[size_t(b)] = b;
    // Spaces, line ends and zero bytes are data in these modes, and bytes from 128 up must not
    // become negative codes.
    EXPECT_EQ(joined(chunks(UploadChunker::kRaw, all)), expected);
    EXPECT_EQ(joined(chunks(REPR_ASCII, all)), expected);
}

TEST(UploadChunker, PiecesHoldAtMost512Codes)
{
    const auto pieces = chunks(UploadChunker::kRaw, QByteArray(1000, 'x'), 100);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size(), 512u);
    EXPECT_EQ(pieces[1].size(), 488u);

    QByteArray hex;
    for (int i = 0; i < 1024; ++i)
        hex += "0A ";
    // The limit counts codes, not file bytes: 3072 bytes of text give 1024 codes. Reads of 1000
    // bytes also split tokens, as 1000 is no multiple of 3.
    const auto hexPieces = chunks(REPR_HEX, hex, 1000);
    ASSERT_EQ(hexPieces.size(), 2u);
    EXPECT_EQ(hexPieces[0].size(), 512u);
    EXPECT_EQ(hexPieces[1].size(), 512u);
    EXPECT_TRUE(chunks(UploadChunker::kRaw, QByteArray()).empty());
    // A file of whole pieces ends with the last full piece, whatever the reads' sizes.
    for (const qsizetype feed : {qsizetype(1), qsizetype(512), qsizetype(700), qsizetype(4096)}) {
        const auto whole = chunks(REPR_ASCII, QByteArray(1024, 'y'), feed);
        // Two pieces exactly: finish() must not add an empty third one when the last piece was
        // just filled.
        ASSERT_EQ(whole.size(), 2u) << feed;
        EXPECT_EQ(whole[1].size(), 512u);
    }
}

} // namespace
