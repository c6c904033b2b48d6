// The text forms of bytes that scripts read and hand back keep all 256 byte values:
// the ASCII form is the Windows-1252 text of the bytes.
#include "scriptrig.h"

#include <gtest/gtest.h>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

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
                             "End Sub",
                             "TN.SendSequence \"All\"",
                             "TN.Pause 100"})),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    EXPECT_TRUE(rig.reports().isEmpty()) << rig.reports().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rig.peer.received.toHex(' '), allBytes().toHex(' '));
}

TEST(TextForms, ReceivedDataSentBackAsTextKeepsEveryByte)
{
    ScriptRig rig;
    rig.addReceive(QStringLiteral("Block"), QString(QStringLiteral("?? ")).repeated(256).trimmed());
    rig.peer.respond = [](TcpPeer& peer) {
        if (peer.received == "?")
            peer.send(allBytes());
    };
    ASSERT_EQ(rig.run(scriptLines({"Sub TN_OnReceive()",
                             "  TN.DirectSend 1, TN.OnReceive_GetData()",
                             "End Sub",
                             "TN.StartCommunication",
                             "TN.DirectSend 1, \"?\"",
                             "n = TN.WaitForSequence(\"Block\", 1, 3000)",
                             "TN.Pause 100"})),
              ProgramMain::kExitNormal)
        << rig.failure().toStdString();
    EXPECT_EQ(rig.peer.received.toHex(' '), (QByteArray("?") + allBytes()).toHex(' '));
}

} // namespace
