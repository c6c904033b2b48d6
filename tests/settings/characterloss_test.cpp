// Characters a Windows-1252 file cannot hold: which, and where, as the question before
// a save names them.
#include "settings/projectfile.h"
#include "settings/scriptfile.h"

#include <gtest/gtest.h>

namespace {

const QString kProjectHead = QStringLiteral(
    "Some characters cannot be kept in the project file, which holds Windows-1252 text; they are saved as \"?\":");

// Spreads characters outside Windows-1252 over several kinds of text, so that one content shows
// what version 9 writes and version 7 leaves out. The second send entry holds only characters the
// code page has; the test picks it out by its index 1 as the content without loss, so the order of
// the two entries matters.
ProjectFileContent projectWithForeignTexts()
{
    ProjectFileContent c;
    c.comm.CommChannelA = QStringLiteral("COM1");
    c.comm.CommChannelB = QStringLiteral("PIPE:Σensor");
    c.comm.ChannelAliasA = QStringLiteral("Meter Ω");
    ProjectSendEntry send;
    send.name = QStringLiteral("Ω → Ω"); // each character once
    send.checksumSpec = QStringLiteral("CRC→");
    c.sendSequences << send;
    ProjectSendEntry plain;
    plain.name = QStringLiteral("Grüße €"); // both in Windows-1252
    c.sendSequences << plain;
    ProjectReceiveEntry receive;
    receive.comment = QStringLiteral("ok ✓");
    c.receiveSequences << receive;
    return c;
}

} // namespace

TEST(CharacterLoss, TheProjectFileNamesEachPlaceItsVersionWrites)
{
    const ProjectFileContent c = projectWithForeignTexts();
    // The places come by kind, not by channel: the settings of channel 2 stand before the alias of
    // channel 1. Channels count from 1 in the message, sequences from 0.
    EXPECT_EQ(projectCharacterLoss(c, 9).message(QStringLiteral("project file")),
              kProjectHead + QStringLiteral("\r\n- \"Σ\" in the settings of channel 2"
                                            "\r\n- \"Ω\" in the alias of channel 1"
                                            "\r\n- \"Ω\", \"→\" in the name of Send Sequence Index 0"
                                            "\r\n- \"→\" in the checksum of Send Sequence Index 0"
                                            "\r\n- \"✓\" in the comment of Receive Sequence Index 0"));
    // Version 7 holds neither channel texts nor aliases nor checksums.
    EXPECT_EQ(projectCharacterLoss(c, 7).message(QStringLiteral("project file")),
              kProjectHead + QStringLiteral("\r\n- \"Ω\", \"→\" in the name of Send Sequence Index 0"
                                            "\r\n- \"✓\" in the comment of Receive Sequence Index 0"));
    ProjectFileContent plain;
    plain.sendSequences << c.sendSequences[1];
    EXPECT_TRUE(projectCharacterLoss(plain, 9).isEmpty());
}

TEST(CharacterLoss, TheScriptFileNamesTheFirstLinesAndCountsTheRest)
{
    // A character beyond 16 bits counts as one; line ends of every kind count lines.
    const QString text = QStringLiteral("a = \"😀\"\nb = 1\r\nc = \"→\"\rd\r\ne = \"Ω\"\r\nf = \"Ω\"\r\ng = \"Ω\"\r\n"
                                        "h = \"Ω\"\r\n");
    EXPECT_EQ(scriptCharacterLoss(text).message(QStringLiteral("script file")),
              QStringLiteral("Some characters cannot be kept in the script file, which holds Windows-1252 text; they "
                             "are saved as \"?\":"
                             "\r\n- \"😀\" in line 1"
                             "\r\n- \"→\" in line 3"
                             "\r\n- \"Ω\" in line 5"
                             "\r\n- \"Ω\" in line 6"
                             "\r\n- \"Ω\" in line 7"
                             "\r\n- and in 1 more place"));
    // A ninth line makes two places beyond the five listed, which also turns "place" into
    // "places".
    EXPECT_TRUE(scriptCharacterLoss(text + QStringLiteral("i = \"Ω\"\r\n"))
                    .message(QStringLiteral("script file"))
                    .endsWith(QStringLiteral("\r\n- and in 2 more places")));
    // The euro sign has a code in Windows-1252 but not in Latin-1, so a check against Latin-1
    // would wrongly report it here.
    EXPECT_TRUE(scriptCharacterLoss(QStringLiteral("MsgBox \"Grüße, 5 €\"\r\n")).isEmpty());
}
