/*
 * Checks how the groups of user options pass between typed structs and the texts of a settings
 * store, in both directions. Loading converts each text, keeps or replaces the held value if that
 * fails, and then brings the result into its range, while saving fixes the exact text and key
 * order. Most tests put a few raw texts into a fresh memory store, load them and compare fields.
 * Those that need a real file write it through one IniSettingsStore and read it through another.
 */
#include "settings/optionconvert.h"
#include "settings/optiongroups.h"
#include "settings/programoptions.h"
#include "settings/settingsstore.h"

#include "settingstestutil.h"

#include "core/pathutil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Paths and scripting are compared member by member, so a member added to either of them must be
// added here too, or a round trip that loses it goes unnoticed. The other groups bring their own
// comparison.
void expectSameOptions(const UserOptions& a, const UserOptions& b)
{
    EXPECT_EQ(a.paths.projectDirectory, b.paths.projectDirectory);
    EXPECT_EQ(a.paths.scriptDirectory, b.paths.scriptDirectory);
    EXPECT_EQ(a.paths.logBaseFilePath, b.paths.logBaseFilePath);
    EXPECT_EQ(a.paths.skipWelcomeScreen, b.paths.skipWelcomeScreen);
    EXPECT_EQ(a.scripting.externalEditorInUse, b.scripting.externalEditorInUse);
    EXPECT_EQ(a.scripting.applicationControlText, b.scripting.applicationControlText);
    EXPECT_EQ(a.comm, b.comm);
    EXPECT_EQ(a.textSetup, b.textSetup);
    EXPECT_EQ(a.colors, b.colors);
    EXPECT_EQ(a.stamp, b.stamp);
    EXPECT_EQ(a.logFile, b.logFile);
    EXPECT_EQ(a.edit, b.edit);
    EXPECT_EQ(a.expert, b.expert);
}

// Starts from a new ProgramOptions, so a text that fails to convert falls back to the start-up
// value and not to something an earlier load left. The values are returned as a copy and outlive
// the local object.
UserOptions loadedFrom(SettingsStore& store)
{
    ProgramOptions options(store);
    options.loadAllSettings(false);
    return options.values;
}

// Loads the store as the program does at start-up.
template <typename Group, typename Loader>
Group loadGroup(const SettingsStore& store, Loader loader)
{
    // Value held before loading: whatever the group's own initialisers give. A loader that skips
    // an absent key leaves exactly that.
    Group g;
    loader(store, g);
    return g;
}

TEST(OptionGroups, EveryGroupRoundTripsThroughMemoryAndIniStores)
{
    // The sample has to differ from the defaults wherever a loss should be noticed, since a field
    // that is never stored would come back with its default.
    const UserOptions sample = sampleUserOptions();
    QTemporaryDir dir;
    const QString iniPath = dir.filePath(QStringLiteral("options.ini"));
    {
        MemorySettingsStore memory;
        ProgramOptions writer(memory);
        writer.values = sample;
        writer.saveAllSettings(false);
        expectSameOptions(loadedFrom(memory), sample);
    }
    {
        // The inner scope destroys the writing store before the file is opened again, so the
        // second store can know the values from the file alone.
        IniSettingsStore ini(iniPath);
        ProgramOptions writer(ini);
        writer.values = sample;
        writer.saveAllSettings(false);
    }
    IniSettingsStore fresh(iniPath);
    expectSameOptions(loadedFrom(fresh), sample);
}

TEST(OptionGroups, AnEmptyStoreGivesTheDefaults)
{
    MemorySettingsStore empty;
    const UserOptions o = loadedFrom(empty);
    EXPECT_EQ(o.paths.projectDirectory, getDocumentsFolder());
    EXPECT_EQ(o.paths.scriptDirectory, getDocumentsFolder());
    EXPECT_EQ(o.paths.logBaseFilePath, QString());
    EXPECT_FALSE(o.paths.skipWelcomeScreen);
    EXPECT_FALSE(o.scripting.externalEditorInUse);
    EXPECT_EQ(o.scripting.applicationControlText, QString());

    // Members not set here are expected to keep the initial values of CommSettings. The same holds
    // for the text setup below.
    CommSettings comm;
    comm.CommChannelA = QStringLiteral("COM1");
    comm.CommChannelB = QStringLiteral("COM2");
    comm.CommSpeed = 9600;
    comm.CommParity = 2;
    comm.CommParErrChar = 63;
    comm.CommDataBits = 4;
    EXPECT_EQ(o.comm, comm);

    TextSetupOptions text;
    text.DispFontSize = 10;
    // One switch for each of the four display modes, in the order of the numbered keys
    // "CommDisplayModeEnabled 0" to "3".
    text.CommDisplayModeEnabled = {true, true, true, false};
    text.ControlCharNameInASCII = true;
    EXPECT_EQ(o.textSetup, text);

    EXPECT_EQ(o.colors.DispBack, 16777215);
    EXPECT_EQ(o.colors.CommTextColor, (std::array<int, 3>{426244, 10944549, 208}));

    // Filled by position, so reordering the members of StampOptions would silently change what is
    // expected here. The interval is 5000 ms and the pause 500 ms.
    const StampOptions stamp{true, true, true, true, false, false, 5000, false, 500};
    EXPECT_EQ(o.stamp, stamp);

    EXPECT_EQ(o.logFile.logRepresentationEnabled, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(o.logFile.logFormat, 0);
    EXPECT_FALSE(o.logFile.logDisablesCommWindow);
    EXPECT_FALSE(o.logFile.logNoHeaders);
    EXPECT_TRUE(o.logFile.logAppendMode);
    // Absent templates are filled in by the load itself and do not stay empty.
    EXPECT_EQ(o.logFile.htmlLogHeaderTemplate, defaultHtmlLogHeaderTemplate());
    EXPECT_EQ(o.logFile.htmlLogFooterTemplate, defaultHtmlLogFooterTemplate());
    EXPECT_EQ(o.logFile.htmlLogDataElementTemplate, defaultHtmlLogDataElementTemplate());
    EXPECT_EQ(o.edit.userShortcuts, QStringLiteral("10,3,13,n,13,2,13,r,"));
    EXPECT_EQ(o.expert, ExpertOptions());
}

// One stored text, the group value it loads as.
struct StoredCase {
    const char* section;
    const char* key;
    const char* stored;
    // Returns int for every case, so that boolean and number fields fit into one table.
    std::function<int(const UserOptions&)> field;
    int expected;
};

TEST(OptionGroups, StoredValuesAreConvertedAndBroughtIntoRange)
{
    // Clamped to 6 to 32, so "40" becomes 32 and "3" becomes 6.
    const auto fontSize = [](const UserOptions& o) { return o.textSetup.DispFontSize; };
    // One stored key feeds both this field and the edit mode below. A number outside the range
    // gives 0 for them, not the nearest limit: "7" becomes 0.
    const auto representation = [](const UserOptions& o) { return o.textSetup.sequenceDisplayMode; };
    const auto editMode = [](const UserOptions& o) { return o.textSetup.sequenceEditMode; };
    // Clamped instead: "9" gives the last window, 3, and "-2" the first, 0.
    const auto window = [](const UserOptions& o) { return o.textSetup.currentCommWindow; };
    // Any limit is applied to the number, not to its truth value: "5" is cut to 1, but "-5" is
    // raised to 0.
    const auto plain = [](const UserOptions& o) { return o.textSetup.plainTextDisplay; };
    // Parity runs from 0 to 4, while the data bits below start at 1, so a stored "0" becomes 1
    // there.
    const auto parity = [](const UserOptions& o) { return o.comm.CommParity; };
    const auto dataBits = [](const UserOptions& o) { return o.comm.CommDataBits; };
    const auto stopBits = [](const UserOptions& o) { return o.comm.CommStopBits; };
    const auto parErr = [](const UserOptions& o) { return o.comm.CommParErrChar; };
    // The leading digits count, so "19200 baud" gives 19200, and a text without digits gives 0. A
    // number too large for an int is a failure, and the default of 9600 stays.
    const auto speed = [](const UserOptions& o) { return o.comm.CommSpeed; };
    // An unknown level falls back to 0 and is not cut to the highest one.
    const auto level = [](const UserOptions& o) { return o.comm.QuorrelSignalingLevel; };
    // Limited to 0 to 16777215, the largest 24-bit colour.
    const auto back = [](const UserOptions& o) { return o.colors.DispBack; };
    // Ten times the stored number gives milliseconds, despite the key's name: "500" is 5000 ms and
    // " 12.34" is cut to 123 ms. The result is then held between 100 and 99000, so "0.5", which is
    // 5 ms, becomes 100.
    const auto interval = [](const UserOptions& o) { return o.stamp.AdditionalStampIntervalsMs; };
    // Same factor, but the lower limit is 2 ms: "2.5" gives 25, and "0.1" gives 1, which is raised
    // to 2.
    const auto pause = [](const UserOptions& o) { return o.stamp.AdditionalStampPauseMs; };
    // Fractions are rounded before the limit is applied: "1.6" gives 2, which is also the highest
    // format.
    const auto format = [](const UserOptions& o) { return o.logFile.logFormat; };
    const auto binaryWindow = [](const UserOptions& o) { return int(o.textSetup.CommDisplayModeEnabled[3]); };
    const auto asciiWindow = [](const UserOptions& o) { return int(o.textSetup.CommDisplayModeEnabled[0]); };
    // Each case stores a single text, so the other fields keep their defaults. Out-of-range
    // numbers, fractions, non-numbers and overflow are tried separately, because the fields do not
    // treat them alike.
    const StoredCase cases[] = {
        {"TextSetup", "DispFontSize", "40", fontSize, 32},
        {"TextSetup", "DispFontSize", "abc", fontSize, 6}, // still 0 at start-up, then clamped
        {"TextSetup", "DispFontSize", "3", fontSize, 6},
        {"TextSetup", "DispFontSize", "12.5", fontSize, 12},
        {"TextSetup", "DispSequListRepresentation", "3", representation, 3},
        {"TextSetup", "DispSequListRepresentation", "3", editMode, 3},
        {"TextSetup", "DispSequListRepresentation", "7", representation, 0},
        {"TextSetup", "DispSequListRepresentation", "-1", editMode, 0},
        {"TextSetup", "ActualCommDisplayMode", "9", window, 3},
        {"TextSetup", "ActualCommDisplayMode", "-2", window, 0},
        {"TextSetup", "DispCommWindowFormat", "5", plain, 1},
        {"TextSetup", "DispCommWindowFormat", "-5", plain, 0},
        {"TextSetup", "DispCommWindowFormat", "x", plain, 0},
        {"TextSetup", "CommDisplayModeEnabled 3", "7", binaryWindow, 1},
        {"TextSetup", "CommDisplayModeEnabled 0", "0", asciiWindow, 0},
        {"TextSetup", "CommDisplayModeEnabled 0", "true", asciiWindow, 0}, // not a number: held value
        {"Communication", "CommParity", "7", parity, 4},
        {"Communication", "CommParity", "-3", parity, 0},
        {"Communication", "CommDataBits", "0", dataBits, 1},
        {"Communication", "CommDataBits", "9", dataBits, 4},
        {"Communication", "CommStopBits", "5", stopBits, 2},
        {"Communication", "CommParErrChar", "300", parErr, 63}, // fails: the value held before (the default)
        {"Communication", "CommSpeedStr", "19200 baud", speed, 19200},
        {"Communication", "CommSpeedStr", "fast", speed, 0},
        {"Communication", "CommSpeedStr", "999999999999", speed, 9600},
        {"Communication", "QuorrelSignalingLevel", "3", level, 0},
        {"Colors", "DispBack", "20000000", back, 16777215},
        {"Colors", "DispBack", "-4", back, 0},
        {"Stamp", "AdditionalStampIntervalsSeconds", "500", interval, 5000},
        {"Stamp", "AdditionalStampIntervalsSeconds", "0.5", interval, 100},
        {"Stamp", "AdditionalStampIntervalsSeconds", "123456", interval, 99000},
        {"Stamp", "AdditionalStampIntervalsSeconds", "99999999999999999999", interval, 99000},
        {"Stamp", "AdditionalStampIntervalsSeconds", " 12.34", interval, 123},
        {"Stamp", "AdditionalStampPauseSeconds", "0.1", pause, 2},
        {"Stamp", "AdditionalStampPauseSeconds", "2.5", pause, 25},
        {"Stamp", "AdditionalStampPauseSeconds", "junk", pause, 2},
        {"LogFile", "Format", "1.6", format, 2},
        {"LogFile", "Format", "7", format, 2},
        {"LogFile", "Format", "-1", format, 0},
        {"LogFile", "Format", "html", format, 0},
    };
    for (const StoredCase& c : cases) {
        // A new store for each case keeps an earlier text from influencing the next one.
        MemorySettingsStore store;
        store.write(QLatin1String(c.section), QLatin1String(c.key), QString::fromUtf8(c.stored));
        EXPECT_EQ(c.field(loadedFrom(store)), c.expected) << c.section << "/" << c.key << "=" << c.stored;
    }
}

TEST(OptionGroups, AFailedConversionKeepsTheValueHeldBefore)
{
    MemorySettingsStore store;
    store.write(QStringLiteral("TextSetup"), QStringLiteral("DispFontSize"), QStringLiteral("abc"));
    store.write(QStringLiteral("Communication"), QStringLiteral("CommParErrChar"), QStringLiteral("-1"));
    store.write(QStringLiteral("Colors"), QStringLiteral("CmtTextColor"), QStringLiteral("red"));
    ProgramOptions options(store);
    // The held values must lie within their ranges, or the clamping after the load would change
    // them and hide what is tested. 14 is inside 6 to 32.
    options.values.textSetup.DispFontSize = 14;
    options.values.comm.CommParErrChar = 42;
    options.values.colors.CommTextColor[0] = 99;
    // None of the three texts can be used: two are no numbers, and -1 is no character code.
    // Loading must then leave the fields alone and not set them to 0.
    options.loadAllSettings(false);
    EXPECT_EQ(options.values.textSetup.DispFontSize, 14);
    EXPECT_EQ(options.values.comm.CommParErrChar, 42);
    EXPECT_EQ(options.values.colors.CommTextColor[0], 99);
}

TEST(OptionGroups, ChannelTextsDefaultToTheOlderPortNumbers)
{
    struct Case {
        const char* portA;
        const char* channelA;
        const char* expectedA;
        const char* expectedB;
    };
    // A null pointer means that the key is not written. A channel text wins over the port number,
    // and without one the number becomes "COM" plus the port, limited to 1 to 256: "0" gives COM1
    // and "999" gives COM256. Channel B has neither key, so it stays COM2.
    const Case cases[] = {
        {nullptr, nullptr, "COM1", "COM2"},
        {"5", nullptr, "COM5", "COM2"},
        {"5", "TCP:host:1", "TCP:host:1", "COM2"},
        {"0", nullptr, "COM1", "COM2"},
        {"999", nullptr, "COM256", "COM2"},
        {"x", nullptr, "COM1", "COM2"},
    };
    for (const Case& c : cases) {
        MemorySettingsStore store;
        if (c.portA)
            store.write(QStringLiteral("Communication"), QStringLiteral("CommPortA"), QLatin1String(c.portA));
        if (c.channelA)
            store.write(QStringLiteral("Communication"), QStringLiteral("CommChannelA"), QLatin1String(c.channelA));
        const UserOptions o = loadedFrom(store);
        // Streaming a null char pointer is undefined, hence the "-" for an absent port.
        EXPECT_EQ(o.comm.CommChannelA, QLatin1String(c.expectedA)) << (c.portA ? c.portA : "-");
        EXPECT_EQ(o.comm.CommChannelB, QLatin1String(c.expectedB));
    }
}

TEST(OptionGroups, CommunicationIsWrittenInItsKeyOrderWithDerivedPortNumbers)
{
    MemorySettingsStore store;
    CommSettings s;
    // The port number is taken from the start of the channel text, so the parameters after the
    // colon must not disturb it.
    s.CommChannelA = QStringLiteral("COM12:19200,NONE,8,1,OFF,0");
    s.CommChannelB = QStringLiteral("QRL0");
    s.CommSpeed = 0;
    s.CommFlowControl = 6;
    saveCommSettings(store, s);
    QStringList keys, values;
    // The order of the list is checked as well as its content, so a new key has to be added at its
    // place below. The indexes into values depend on that order too.
    for (const SettingsPair& p : store.list(QStringLiteral("Communication"))) {
        keys << p.first;
        values << p.second;
    }
    EXPECT_EQ(keys.join(u' '),
              QStringLiteral("CommType CommPortA CommPortB CommChannelA CommChannelB CommSpeedStr CommParity "
                             "CommParErrChar CommDataBits CommStopBits CommFlowControl QuorrelSignalingLevel "
                             "ChannelAliasA ChannelAliasB"));
    EXPECT_EQ(values[1], QStringLiteral("12"));
    // QRL0 names no COM port, and its port number is written as 1.
    EXPECT_EQ(values[2], QStringLiteral("1"));
    // No speed on a QRL channel is written as 1 and loads back as 0.
    EXPECT_EQ(values[5], QStringLiteral("1"));
    // The text is compared with its sign.
    EXPECT_EQ(values[10], QStringLiteral("+0"));
    CommSettings back;
    // Loading and cleaning are two steps when a group is loaded on its own. The speed is checked
    // after both, so the test does not fix which of them turns 1 back into 0.
    loadCommSettings(store, back);
    cleanCommSettings(back);
    EXPECT_EQ(back.CommSpeed, 0);
}

TEST(OptionGroups, BooleansAreWrittenAsTrueFalseExceptTheExternalEditorSwitch)
{
    MemorySettingsStore store;
    ProgramOptions options(store);
    // The expected texts below follow from the sample, so changing the sample means changing them.
    options.values = sampleUserOptions();
    options.saveAllSettings(false);
    // This switch is spelled with a capital letter, and the comparison depends on case.
    EXPECT_EQ(store.read(QStringLiteral("Scripting"), QStringLiteral("UseExternalEditor"), QString()),
              QStringLiteral("True"));
    EXPECT_EQ(store.read(QStringLiteral("Settings"), QStringLiteral("SkipScriptingWelcomeScreen"), QString()),
              QStringLiteral("true"));
    EXPECT_EQ(store.read(QStringLiteral("Stamp"), QStringLiteral("Date"), QString()), QStringLiteral("false"));
    // The display modes are stored as digits. They are also read as numbers, so a "true" here
    // would not be understood when loading.
    EXPECT_EQ(store.read(QStringLiteral("TextSetup"), QStringLiteral("CommDisplayModeEnabled 0"), QString()),
              QStringLiteral("0"));
    EXPECT_EQ(store.read(QStringLiteral("Stamp"), QStringLiteral("AdditionalStampPauseSeconds"), QString()),
              QStringLiteral(" 2.5"));
    EXPECT_EQ(store.read(QStringLiteral("Stamp"), QStringLiteral("AdditionalStampIntervalsSeconds"), QString()),
              QStringLiteral(" 123"));
    options.values.scripting.externalEditorInUse = false;
    // Saves the scripting group alone, which must be enough to replace the "True" written above.
    options.saveScriptEditorSettings();
    EXPECT_EQ(store.read(QStringLiteral("Scripting"), QStringLiteral("UseExternalEditor"), QString()),
              QStringLiteral("False"));
}

TEST(OptionGroups, StampIntervalsAreWrittenInHundredths)
{
    // Both values are divided by 10 and written with a leading blank, and a number below 1 has no
    // zero before its point. The interval loses its fraction, so 1239 gives " 123", while the
    // pause keeps it, so 25 gives " 2.5". Values that are too small are raised: an interval of 5
    // is written as " 1", and a pause of 1 counts as 2 and becomes " .2".
    const std::tuple<int, int, const char*, const char*> cases[] = {
        // interval ms, pause ms, interval text, pause text
        {100, 2, " 10", " .2"},
        {5000, 500, " 500", " 50"},
        {1239, 25, " 123", " 2.5"},
        {5, 1, " 1", " .2"},
        {99000, 99000, " 9900", " 9900"},
    };
    for (const auto& [interval, pause, intervalText, pauseText] : cases) {
        MemorySettingsStore store;
        StampOptions s;
        s.AdditionalStampIntervalsMs = interval;
        s.AdditionalStampPauseMs = pause;
        saveStampSettings(store, s);
        EXPECT_EQ(store.read(QStringLiteral("Stamp"), QStringLiteral("AdditionalStampIntervalsSeconds"), QString()),
                  QLatin1String(intervalText));
        EXPECT_EQ(store.read(QStringLiteral("Stamp"), QStringLiteral("AdditionalStampPauseSeconds"), QString()),
                  QLatin1String(pauseText));
    }
}

TEST(OptionGroups, MultiLineTextsAreStoredInHexAndCutAt4096)
{
    MemorySettingsStore store;
    LogFileOptions log;
    // Gives all three templates a text first, so the footer is not empty when the group is saved.
    setDefaultHtmlTemplates(log);
    // Longer than the limit by 904 characters. After saving and loading, the first 4096 must be
    // left.
    log.htmlLogHeaderTemplate = QString(5000, u'h');
    // Each character becomes two hex digits, separated by blanks, so the line break is stored as
    // "0D 0A" and the whole text fits on one line of a file.
    log.htmlLogDataElementTemplate = QStringLiteral("a\r\nb");
    saveLogFileSettings(store, log);
    EXPECT_EQ(store.read(QStringLiteral("LogFile"), QStringLiteral("LogHTMLDataElement"), QString()),
              QStringLiteral("61 0D 0A 62"));
    const LogFileOptions back = loadGroup<LogFileOptions>(store, loadLogFileSettings);
    EXPECT_EQ(back.htmlLogHeaderTemplate, QString(4096, u'h'));
    EXPECT_EQ(back.htmlLogDataElementTemplate, QStringLiteral("a\r\nb"));

    // An absent editor configuration leaves the text held before.
    MemorySettingsStore empty;
    ScriptEditorOptions scripting;
    scripting.applicationControlText = QStringLiteral("kept\r\n");
    // The store is empty, so this load must not touch the text.
    loadScriptEditorSettings(empty, scripting);
    EXPECT_EQ(scripting.applicationControlText, QStringLiteral("kept\r\n"));
}

TEST(OptionGroups, StoredTemplatesReplaceTheBuiltInOnesAndAbsentOnesAreReset)
{
    MemorySettingsStore store;
    // Stored in the encoded form that the loader expects, not as plain text.
    store.write(QStringLiteral("LogFile"), QStringLiteral("LogHTMLFooter"), encodeSettingText(QStringLiteral("F")));
    LogFileOptions log;
    // Unlike the editor configuration, a template without a stored text does not keep what was
    // held: the built-in one replaces it.
    log.htmlLogHeaderTemplate = QStringLiteral("edited before");
    loadLogFileSettings(store, log);
    EXPECT_EQ(log.htmlLogHeaderTemplate, defaultHtmlLogHeaderTemplate());
    EXPECT_EQ(log.htmlLogFooterTemplate, QStringLiteral("F"));
}

TEST(OptionGroups, DefaultTemplatesHoldTheirPlaceholders)
{
    const QString header = defaultHtmlLogHeaderTemplate();
    // Counts the line ends, so a line added to or removed from the template must be followed here.
    // A bare line feed would not be counted.
    EXPECT_EQ(header.count(QStringLiteral("\r\n")), 9);
    EXPECT_TRUE(header.startsWith(QStringLiteral("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"")));
    // The text spans two lines, which also fixes their order and the line end between them.
    EXPECT_TRUE(header.contains(QStringLiteral("<body bgcolor=#%BACKCOLOR% text=#000000>\r\n<h3>%HEADERMSG%</h3>\r\n")));
    EXPECT_EQ(defaultHtmlLogFooterTemplate().count(QStringLiteral("\r\n")), 4);
    EXPECT_TRUE(defaultHtmlLogFooterTemplate().contains(QStringLiteral("<h3>%FOOTERMSG%</h3>")));
    EXPECT_EQ(defaultHtmlLogDataElementTemplate(), QStringLiteral("<span style=\"color:#%TEXTCOLOR%\">%DATA%</span>"));
}

TEST(OptionGroups, UserShortcutsTextIsKeptExactly)
{
    // The default text, an empty one, one with blanks around its fields, and one with characters
    // that have a meaning in markup. The empty text must come back empty and not as the default
    // list, which is what an absent key gives.
    const QStringList texts = {QStringLiteral("10,3,13,n,13,2,13,r,"), QString(), QStringLiteral(" 1,2,3, x ,"),
                               QStringLiteral("127,2,65,<DEL>&,")};
    QTemporaryDir dir;
    for (const QString& text : texts) {
        // All rounds use the same file, so each text also has to replace the one from the round
        // before.
        const QString path = dir.filePath(QStringLiteral("s.ini"));
        {
            IniSettingsStore store(path);
            saveUserShortcuts(store, EditOptions{text});
        }
        // Opened after the writing store has gone out of scope, so the text is really read from
        // the file.
        IniSettingsStore store(path);
        EXPECT_EQ(loadGroup<EditOptions>(store, loadUserShortcuts).userShortcuts, text) << text.toStdString();
    }
}

TEST(OptionGroups, ContentFilterOutsideItsRangeShowsEverything)
{
    // 0 to 3 are kept. 4 and -1, the nearest values outside, both become 0 and are not moved to
    // the closer limit.
    const std::pair<int, int> cases[] = {{0, 0}, {3, 3}, {4, 0}, {-1, 0}, {2, 2}};
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(normalizeContentFilter(stored), expected) << stored;
}

} // namespace
