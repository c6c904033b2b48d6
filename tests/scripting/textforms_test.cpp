// The text forms of bytes that scripts read and hand back keep all 256 byte values:
// the ASCII form names the control characters ("<CR>") and gives the other bytes as
// their Windows-1252 characters, and OnSend_SetData takes both back.
#include "scriptrig.h"

#include <gtest/gtest.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// The values run upwards from 0, so the byte at script position p, counted from 1, has the value p
// - 1.
QByteArray allBytes()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    return all;
}

TEST(TextForms, SendDataReadAndWrittenBackKeepsEveryByte)
{
    ScriptRig rig;
    rig.addSend(QStringLiteral("All"), QString::fromLatin1(allBytes().toHex(' ')));
    ASSERT_EQ(rig.run(scriptLines({"Sub TN_OnSend()",
                             "  TN.OnSend_SetData TN.OnSend_GetData()",
                             "  t = TN.OnSend_GetData(\"A\", 129, 128)",
                             "  For i = 1 To 128",
                             "    If Mid(t, i, 1) <> Chr(127 + i) Or TN.OnSend_Peek(128 + i, \"A\") <> Chr(127 + i) Then"
                             " MsgBox \"differs at \" & (127 + i)",
                             "  Next",
                             "  MsgBox TN.OnSend_GetData(\"A\", 9, 6)",
                             "  MsgBox TN.OnSend_Peek(14, \"A\") & TN.OnSend_Peek(1, \"A\") & TN.OnSend_GetData(\"A\", 32, 3)",
                             "End Sub",
                             "TN.SendSequence \"All\"",
                             "TN.Pause 100"})),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    // Position 9 with length 6 covers the values 8 to 13, <BS> to <CR>. The second report joins
    // position 14 (13), position 1 (0) and positions 32 to 34 (31, space and "!"). A mismatch in
    // the loop over the values 128 to 255 would add a report of its own and fail here too.
    EXPECT_EQ(rig.reports(),
              (QStringList{QStringLiteral("<BS><HT><LF><VT><FF><CR>"), QStringLiteral("<CR><NUL><US> !")}));
    EXPECT_EQ(rig.peer.received.toHex(' '), allBytes().toHex(' '));
}

TEST(TextForms, ReceivedDataSentBackAsTextKeepsEveryByte)
{
    ScriptRig rig;
    // One placeholder for each of the 256 bytes, so the sequence matches the whole block whatever
    // its values.
    rig.addReceive(QStringLiteral("Block"), QString(QStringLiteral("?? ")).repeated(256).trimmed());
    rig.peer.respond = [](TcpPeer& peer) {
        // The comparison is with everything received so far, so the block coming back after the
        // "?" does not set off a second answer.
        if (peer.received == "?")
            peer.send(allBytes());
    };
    ASSERT_EQ(rig.run(scriptLines({"Sub TN_OnReceive()",
                             "  TN.DirectSend 1, TN.OnReceive_GetData(\"H\"), \"H\"",
                             "  MsgBox TN.OnReceive_GetData(\"A\", 1, 3) & TN.OnReceive_Peek(-1, \"A\")",
                             "End Sub",
                             "TN.StartCommunication",
                             "TN.DirectSend 1, \"?\"",
                             "n = TN.WaitForSequence(\"Block\", 1, 3000)",
                             "TN.Pause 100"})),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    EXPECT_EQ(rig.peer.received.toHex(' '), (QByteArray("?") + allBytes()).toHex(' '));
    // Peek with -1 reads the last byte, 0xFF, which is the same character in Windows-1252 and
    // Unicode. A single report also shows that the callback ran once for the block.
    EXPECT_EQ(rig.reports(), QStringList{QStringLiteral("<NUL><SOH><STX>") + QChar(0xFF)});
}

} // namespace
