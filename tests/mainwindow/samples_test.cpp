// The samples of the Welcome dialog: they lie beside the program, the project reads
// with its commands and answers and talks to a modem on a local peer in the window,
// and the script runs on the VBScript interpreter against a modem that answers from a
// table.
#include "windowrig.h"

#include "controls/common/seqlistcontrol.h"
#include "controls/common/seqlistview.h"
#include <QTest>

#include "core/pathutil.h"
#include "platform/vbscript/dialoghost.h"
#include "platform/vbscript/hostobject.h"
#include "platform/vbscript/scriptcontrol.h"
#include "settings/projectfile.h"
#include "settings/scriptfile.h"

#include "core/representation.h"

#include <QFileInfo>
#include <QHash>

#include <gtest/gtest.h>

namespace {

// TRAVINEL_SAMPLES_DIR must be a string literal, because the compiler joins it to the rest of the
// path inside the macro. The tests that use these two constants read from that folder, while the
// others look for their samples under getAppPath().
const QString kSampleProject = QStringLiteral(TRAVINEL_SAMPLES_DIR "/ScriptSamples/ModemATCommands.ptp");
const QString kSampleScript = QStringLiteral(TRAVINEL_SAMPLES_DIR "/ScriptSamples/ModemScript.pts");

// The bytes of a sequence as text (HEX compared, so control characters need no shortcuts).
QString bytesOf(const ClSequence& sequence) { return sequence.getSeqRepresentation(REPR_HEX, true); }
// Builds the same spaced upper-case HEX form as the overload above, so that both sides of a
// comparison are plain text: "AT\r" becomes "41 54 0D". Two digits are a minimum width, so
// expected texts have to stay within one byte per character.
QString bytesOf(const QString& text)
{
    QStringList hex;
    for (QChar c : text)
        hex << QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    return hex.join(QLatin1Char(' '));
}

TEST(Samples, LieBesideTheProgramWhereTheWelcomeDialogLooks)
{
    // The names are appended without a separator, so getAppPath() has to end in one.
    for (const QString& file : {QStringLiteral("ScriptSamples/ModemATCommands.ptp"),
                                QStringLiteral("ScriptSamples/ModemScript.pts"), QStringLiteral("Samples/demo.ptp")})
        EXPECT_TRUE(QFileInfo(getAppPath() + file).isFile()) << file.toStdString();
}

TEST(Samples, TheModemProjectHoldsTheCommandsAndTheAnswers)
{
    ProjectReadRequest request;
    // Both capacities lie well above the five send and three receive sequences expected below, so
    // the limits do not decide the counts.
    request.sendCapacity = 100;
    request.receiveCapacity = 100;
    ProjectFileContent content;
    ASSERT_EQ(readProjectFileContent(kSampleProject, request, content).status, ProjectReadStatus::Ok);
    EXPECT_EQ(content.comm.CommType, 0);
    EXPECT_EQ(content.comm.CommChannelA, QStringLiteral("127.0.0.1:50505"));
    const QStringList sendNames = {QStringLiteral("Attention"), QStringLiteral("Echo off"),
                                   QStringLiteral("Identification"), QStringLiteral("Manufacturer"),
                                   QStringLiteral("Hang up")};
    const QStringList sendTexts = {QStringLiteral("AT\r"), QStringLiteral("ATE0\r"), QStringLiteral("ATI\r"),
                                   QStringLiteral("AT+GMI\r"), QStringLiteral("ATH0\r")};
    // The loop indexes the read list by the expected one, so a difference in length has to end the
    // test here.
    ASSERT_EQ(content.sendSequences.size(), sendNames.size());
    for (int i = 0; i < sendNames.size(); ++i) {
        EXPECT_EQ(content.sendSequences[i].name, sendNames[i]);
        EXPECT_EQ(bytesOf(content.sendSequences[i].sequence), bytesOf(sendTexts[i]));
    }
    ASSERT_EQ(content.receiveSequences.size(), 3);
    // The order matters as well as the texts: the peer test below reads the OK counter at index 0
    // and the ERROR counter at index 1.
    const QStringList receiveTexts = {QStringLiteral("OK\r\n"), QStringLiteral("ERROR\r\n"), QStringLiteral("RING\r\n")};
    for (int i = 0; i < receiveTexts.size(); ++i) {
        EXPECT_EQ(bytesOf(content.receiveSequences[i].sequence), bytesOf(receiveTexts[i]));
        EXPECT_EQ(content.receiveSequences[i].active, 1);
        EXPECT_FALSE(content.receiveSequences[i].comment.isEmpty());
    }
    EXPECT_EQ(content.receiveSequences[0].name, QStringLiteral("OK"));
    EXPECT_EQ(content.receiveSequences[1].name, QStringLiteral("ERROR"));
}

TEST(Samples, TheModemProjectTalksToAModemOnALocalPeer)
{
    // Declared before the rig and so destroyed after it: the window goes down while its peer still
    // exists.
    TcpPeer modem;
    WindowRig rig;
    rig.enableAllWindows();
    ASSERT_TRUE(rig.lifecycle->openProject(getAppPath() + QStringLiteral("ScriptSamples/ModemATCommands.ptp"), false,
                                           false));
    // The sample's peer is at 127.0.0.1:50505; this one has a port of its own.
    rig.useChannel(QStringLiteral("127.0.0.1:%1").arg(modem.port()));
    // Starting and connecting are checked apart. commRunning() has to hold at once, whereas the
    // peer notices the connection only while rig.steps() runs.
    rig.engine->startCommunication(true);
    ASSERT_TRUE(rig.engine->commRunning()) << rig.engine->runFlags().lastCommErrorText.toStdString();
    ASSERT_TRUE(rig.steps(3000, [&] { return modem.connected(); }));

    auto* sendList = rig.child<SeqListControl>("SendSeqList1");
    const QByteArray commands[] = {"AT\r", "ATE0\r", "ATI\r", "AT+GMI\r", "ATH0\r"};
    QByteArray expected;
    // Each round finishes before the next click: the modem has the command, its answer is sent,
    // and the OK counter has moved. Without the last wait a late match could be credited to the
    // following command.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The row's Send button.
        QTest::mouseClick(sendList->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          sendList->stateControlRect(i).center());
        // modem.received is not emptied between the rounds, so the expected bytes grow with it:
        // after the second row they are "AT\rATE0\r". Comparing the whole also catches a command
        // that is sent twice.
        expected += commands[i];
        ASSERT_TRUE(rig.steps(3000, [&] { return modem.received == expected; })) << modem.received.toStdString();
        // A modem with verbose answers; ATI names itself first.
        modem.send(i == 2 ? QByteArray("\r\nTravinel test modem\r\n\r\nOK\r\n") : QByteArray("\r\nOK\r\n"));
        // One more match per round, so the count is 3 after ATI (i == 2): its longer answer still
        // holds a single "OK\r\n".
        ASSERT_TRUE(rig.steps(3000, [&] { return rig.lists.receiveSequence(0).matchCount == i + 1; }));
    }
    modem.send("\r\nERROR\r\n");
    ASSERT_TRUE(rig.steps(3000, [&] { return rig.lists.receiveSequence(1).matchCount == 1; }));
    // The counter has already been reached; these extra steps give the window time to show the
    // text before it is read.
    rig.steps(100);
    const QString text = rig.windowText(0);
    // Exactly one line per command. The ERROR answer sent after the loop must not add a sixth.
    EXPECT_EQ(text.count(QStringLiteral("Modem answered OK")), 5) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Modem reported an error")));
}

// The TN members the sample uses, on a modem that answers each command from a table
// (no entry: no answer). Names are found without regard to case, as TN does.
class ModemTn : public vbs::HostObject {
public:
    using Variant = vbs::Variant;
    using P = vbs::HostParam;
    using T = vbs::ParamType;

    // The handlers capture this and share the fields below: SendSequence stores an answer, Pause
    // turns it into a count, and GetReceiveCounter reads the count. That imitates a modem without
    // a real connection.
    ModemTn() : HostObject(QStringLiteral("clScriptApp"))
    {
        addMethod(QStringLiteral("StartCommunication"), {}, [this](vbs::HostCall&) {
            running = true;
            log << QStringLiteral("start");
            return Variant();
        });
        addMethod(QStringLiteral("StopCommunication"), {}, [this](vbs::HostCall&) {
            running = false;
            log << QStringLiteral("stop");
            return Variant();
        });
        addMethod(QStringLiteral("ResetReceiveCounter"),
                  {P::optionalParam(QStringLiteral("nameOrIndex"), T::String, Variant(QString()))},
                  [this](vbs::HostCall& c) {
                      // An empty name, which is also the default, resets all counters. Otherwise
                      // the key is trimmed and lower-cased just as GetReceiveCounter does it, and
                      // a removed counter reads as 0 again.
                      if (c.string(0).isEmpty())
                          counters.clear();
                      else
                          counters.remove(c.string(0).trimmed().toLower());
                      return Variant();
                  });
        addMethod(QStringLiteral("SendSequence"),
                  {P::required(QStringLiteral("nameOrIndex"), T::String),
                   P::optionalParam(QStringLiteral("parameters"), T::String, Variant(QString())),
                   P::optionalParam(QStringLiteral("representation"), T::String, Variant(QStringLiteral("A")))},
                  [this](vbs::HostCall& c) {
                      // A failed EXPECT marks the test as failed but lets the script run on.
                      EXPECT_TRUE(running) << "sent while communication is stopped";
                      log << QStringLiteral("send ") + c.string(0);
                      // A name missing from the table gives an empty string, which Pause takes as
                      // no answer. The name is looked up as written, so the keys of the table need
                      // the script's spelling.
                      pendingAnswer = answers.value(c.string(0));
                      return Variant();
                  });
        addMethod(QStringLiteral("GetReceiveCounter"), {P::required(QStringLiteral("nameOrIndex"), T::String)},
                  [this](vbs::HostCall& c) { return Variant(counters.value(c.string(0).trimmed().toLower())); });
        // The answer arrives during the first pause after the command.
        addMethod(QStringLiteral("Pause"), {P::optionalParam(QStringLiteral("milliSeconds"), T::Long, Variant(1))},
                  [this](vbs::HostCall& c) {
                      pausedMs += c.longValue(0);
                      // An answer counts once: after "Attention" with the answer "OK" the first
                      // Pause sets counters["ok"] to 1, and clearing pendingAnswer keeps it at 1
                      // through further pauses.
                      if (!pendingAnswer.isEmpty())
                          ++counters[pendingAnswer.toLower()];
                      pendingAnswer.clear();
                      return Variant();
                  });
    }

    QHash<QString, QString> answers; // command name -> receive sequence name
    // Keys are lower-case receive sequence names; a missing key means 0.
    QHash<QString, int> counters;
    QString pendingAnswer;
    QStringList log;
    bool running = false;
    int pausedMs = 0;
};

// Holds copies of what a run left behind, since the interpreter, the dialog host and the TN object
// are local to runSample().
struct ScriptResult {
    bool ran = false;
    QString error;
    QStringList log;
    QList<vbs::HeadlessDialogHost::Question> boxes;
};

ScriptResult runSample(const QHash<QString, QString>& answers)
{
    QString text;
    // EXPECT instead of ASSERT, because ASSERT needs a function that returns void.
    EXPECT_EQ(readScriptFileText(kSampleScript, text), ScriptFileStatus::Ok);
    vbs::ScriptControl control;
    vbs::HeadlessDialogHost dialogs;
    control.setDialogHost(&dialogs);
    auto tn = vbs::makeObject<ModemTn>();
    tn->answers = answers;
    // The dialog host and TN have to be in place before addCode(), which already runs the script.
    EXPECT_TRUE(control.addObject(QStringLiteral("TN"), tn));
    ScriptResult result;
    result.ran = control.addCode(text);
    // Filled in after a good run too, so it says something only when ran is false.
    result.error = QStringLiteral("line %1: %2").arg(control.error().line).arg(control.error().description);
    result.log = tn->log;
    result.boxes = dialogs.messageBoxes;
    // Holds for every run, also one that ends in an error: the script has to stop communication on
    // that way out as well.
    EXPECT_FALSE(tn->running) << "communication stopped at the end";
    return result;
}

TEST(Samples, TheModemScriptSendsEveryCommandAndReportsTheAnswers)
{
    const QStringList commands = {QStringLiteral("Attention"), QStringLiteral("Echo off"),
                                  QStringLiteral("Identification"), QStringLiteral("Manufacturer"),
                                  QStringLiteral("Hang up")};
    QHash<QString, QString> allOk;
    for (const QString& command : commands)
        allOk.insert(command, QStringLiteral("OK"));

    ScriptResult good = runSample(allOk);
    ASSERT_TRUE(good.ran) << good.error.toStdString();
    // The whole log is compared, seven entries from start to stop, so a repeated, skipped or
    // reordered command shows up.
    QStringList expectedLog = {QStringLiteral("start")};
    for (const QString& command : commands)
        expectedLog << QStringLiteral("send ") + command;
    expectedLog << QStringLiteral("stop");
    EXPECT_EQ(good.log, expectedLog);
    ASSERT_EQ(good.boxes.size(), 1);
    EXPECT_EQ(good.boxes[0].prompt, QStringLiteral("The modem answered all 5 commands with OK."));
    EXPECT_EQ(good.boxes[0].title, QStringLiteral("Modem test"));

    // Commands the modem refuses are listed at the end.
    QHash<QString, QString> refused = allOk;
    // insert() replaces the "OK" already stored under the name, so the table still has five
    // entries.
    refused.insert(QStringLiteral("Echo off"), QStringLiteral("ERROR"));
    refused.insert(QStringLiteral("Manufacturer"), QStringLiteral("ERROR"));
    ScriptResult bad = runSample(refused);
    ASSERT_TRUE(bad.ran) << bad.error.toStdString();
    ASSERT_EQ(bad.boxes.size(), 1);
    EXPECT_EQ(bad.boxes[0].prompt, QStringLiteral("2 of 5 commands failed:\r\nEcho off: ERROR\r\n"
                                                  "Manufacturer: ERROR"));

    // A command without an answer ends the run with an error naming it, communication
    // stopped.
    QHash<QString, QString> silent = allOk;
    // With no entry the counters stay untouched for this command, and the script has to give up by
    // itself.
    silent.remove(QStringLiteral("Identification"));
    ScriptResult missing = runSample(silent);
    EXPECT_FALSE(missing.ran);
    EXPECT_TRUE(missing.error.contains(
        QStringLiteral("The modem did not answer the command \"Identification\" within 2000 ms.")))
        << missing.error.toStdString();
    // The run ends before the summary, so there is no message box, yet "stop" is still the last
    // entry of the log.
    EXPECT_TRUE(missing.boxes.isEmpty());
    EXPECT_EQ(missing.log.last(), QStringLiteral("stop"));
}

} // namespace
