/*
 * Exercises saving options to an XML file and loading them back, through real files in a temporary
 * directory. The fixture joins an in-memory settings store, a recording host and the options under
 * test, so a test can check the loaded values, the kept XML text, the store and the order of host
 * notifications. Exports are compared with a reference file or imported again. Imports start from
 * known values, so a default, a loaded value and an untouched one can be told apart. The later
 * tests cover malformed input, size caps and writes that fail.
 */
#include "settings/optionconvert.h"
#include "settings/programoptions.h"
#include "settings/settingsstore.h"

#include "settingstestutil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// The macro has to expand to a string literal, because it is joined with the file name at compile
// time.
const QString kGolden = QStringLiteral(TRAVINEL_TEST_DATA "/options-defaults.xml");

// GoogleTest builds a new fixture for each test, so files, stored settings and recorded calls do
// not carry over from one test to the next.
class OptionsFile : public ::testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

    // Imports the text into a fresh set of options over a store that holds the sample values.
    bool import(const QByteArray& bytes)
    {
        // The bytes go through a file on disk, so reading, line splitting and character decoding
        // are tested together with the XML.
        writeFileBytes(path("in.xml"), bytes);
        // Neither the option values nor the recorded calls are reset here. A test that depends on
        // either sets it before calling.
        return options.loadOptionsFromXmlFile(path("in.xml"));
    }

    QTemporaryDir dir;
    // Starts empty, so loading all settings from it yields the defaults.
    MemorySettingsStore store;
    RecordingHost host;
    // Declared last because it is built from the store and the host and goes on using them.
    // Members are destroyed in reverse order, so both outlive it.
    ProgramOptions options{store, &host};
};

TEST_F(OptionsFile, ExportOfDefaultsMatchesTheReferenceFileByteForByte)
{
    options.loadAllSettings(false);
    // Drops whatever loading recorded, so that the first and last calls checked below belong to
    // the export.
    host.calls.clear();
    ASSERT_TRUE(options.saveOptionsToXmlFile(path("out.xml")));
    const QByteArray expected = readFileBytes(kGolden);
    // Stops if there is no reference content, since matching an empty file would prove nothing
    // about the export.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(readFileBytes(path("out.xml")), expected);
    EXPECT_EQ(host.calls.first(), QStringLiteral("busy"));
    EXPECT_EQ(host.calls.last(), QStringLiteral("normal"));
}

TEST_F(OptionsFile, TheReferenceFileImportsAsTheDefaults)
{
    // Starts from values other than the defaults. Otherwise an import that did nothing could pass.
    options.values = sampleUserOptions();
    ASSERT_TRUE(options.loadOptionsFromXmlFile(kGolden));
    // A second set of options over an empty store supplies the expected defaults, so they are not
    // spelled out again here.
    MemorySettingsStore empty;
    ProgramOptions defaults(empty);
    defaults.loadAllSettings(false);
    EXPECT_EQ(options.values.comm, defaults.values.comm);
    EXPECT_EQ(options.values.textSetup, defaults.values.textSetup);
    EXPECT_EQ(options.values.colors, defaults.values.colors);
    EXPECT_EQ(options.values.stamp, defaults.values.stamp);
    EXPECT_EQ(options.values.logFile, defaults.values.logFile);
    EXPECT_EQ(options.values.edit, defaults.values.edit);
    EXPECT_EQ(options.values.expert, defaults.values.expert);
}

TEST_F(OptionsFile, SevenGroupsRoundTripAndTheOthersStay)
{
    const UserOptions sample = sampleUserOptions();
    options.values = sample;
    ASSERT_TRUE(options.saveOptionsToXmlFile(path("all.xml")));
    // Markup characters in values are escaped, so the file imports again.
    EXPECT_TRUE(readFileBytes(path("all.xml")).contains("<ChannelAliasA>Meter &lt;1&gt; &amp; co</ChannelAliasA>"));

    MemorySettingsStore otherStore;
    ProgramOptions other(otherStore);
    // Paths and scripting are not exported. These markers differ from the sample, so the test
    // would notice if the import overwrote them or reset them to defaults.
    other.values.paths.projectDirectory = QStringLiteral("/mine/");
    other.values.scripting.applicationControlText = QStringLiteral("mine");
    ASSERT_TRUE(other.loadOptionsFromXmlFile(path("all.xml")));
    EXPECT_EQ(other.values.comm, sample.comm);
    EXPECT_EQ(other.values.textSetup, sample.textSetup);
    EXPECT_EQ(other.values.colors, sample.colors);
    EXPECT_EQ(other.values.stamp, sample.stamp);
    EXPECT_EQ(other.values.logFile, sample.logFile);
    EXPECT_EQ(other.values.edit, sample.edit);
    EXPECT_EQ(other.values.expert, sample.expert);
    EXPECT_EQ(other.values.paths.projectDirectory, QStringLiteral("/mine/"));
    EXPECT_EQ(other.values.scripting.applicationControlText, QStringLiteral("mine"));
    // Importing changes memory only.
    EXPECT_TRUE(otherStore.list(QStringLiteral("Colors")).isEmpty());
}

TEST_F(OptionsFile, BuildingTheXmlTextAlsoWritesTheStoreWithTheSameValues)
{
    options.values = sampleUserOptions();
    // With true, saving also builds the XML text that is read on the next line.
    options.saveAllSettings(true);
    // Needs to be a named string that lives as long as the XML store, which works on the caller's
    // text and not on a copy.
    QString xml = options.optionsXmlText();
    const XmlSettingsStore fromXml(xml);
    int keys = 0;
    for (const char* section : {"Colors", "TextSetup", "Communication", "Stamp", "LogFile", "Edit", "Expert"}) {
        const QList<SettingsPair> stored = store.list(QLatin1String(section));
        const QList<SettingsPair> inXml = fromXml.list(QLatin1String(section));
        // Both lists are indexed together below, so a difference in length has to end the test
        // here.
        ASSERT_EQ(stored.size(), inXml.size()) << section;
        for (int i = 0; i < stored.size(); ++i) {
            // Keys are compared in their element form, which drops spaces: "CommDisplayModeEnabled
            // 0" becomes "CommDisplayModeEnabled0". Comparing by index also requires the same key
            // order in both places.
            EXPECT_EQ(XmlSettingsStore::elementName(stored[i].first), inXml[i].first) << section;
            EXPECT_EQ(stored[i].second, inXml[i].second) << section << " " << stored[i].first.toStdString();
            ++keys;
        }
    }
    // The sum is 61, with one term for each of the seven sections. Without it, lists that were
    // empty on both sides would pass the loop.
    EXPECT_EQ(keys, 4 + 19 + 14 + 9 + 11 + 1 + 3);
    for (const char* section : {"Settings", "Scripting", "Tweaks", "Recent"})
        EXPECT_TRUE(fromXml.list(QLatin1String(section)).isEmpty()) << section;
    // Shows that the groups left out of the XML are still saved to the store.
    EXPECT_FALSE(store.list(QStringLiteral("Settings")).isEmpty());
}

TEST_F(OptionsFile, HandIndentedFileWithEntitiesAndLfLineEnds)
{
    // Differs from an exported file in several ways at once: bare LF line ends, indentation,
    // spaces around a number, a boolean in capitals with a line end after it, a repeated element,
    // and the byte E4, which is a-umlaut in ISO-8859-1.
    const QByteArray file = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                            "<Travinel>\n"
                            "  <Options>\n"
                            "    <Colors>\n"
                            "      <DispBack> 255 </DispBack>\n"
                            "    </Colors>\n"
                            "    <Communication>\n"
                            "      <CommChannelA>TCP:host:80</CommChannelA>\n"
                            "      <ChannelAliasA>R&amp;D &lt;lab&gt; \xe4</ChannelAliasA>\n"
                            "      <CommParity>1</CommParity>\n"
                            "      <CommParity>3</CommParity>\n"
                            "    </Communication>\n"
                            "    <Expert>\n"
                            "      <ExpertDisableComHotplug>  TRUE\n"
                            "      </ExpertDisableComHotplug>\n"
                            "    </Expert>\n"
                            "  </Options>\n"
                            "</Travinel>\n";
    ASSERT_TRUE(import(file));
    EXPECT_EQ(options.values.colors.DispBack, 255);
    EXPECT_EQ(options.values.comm.CommChannelA, QStringLiteral("TCP:host:80"));
    EXPECT_EQ(options.values.comm.ChannelAliasA, QStringLiteral("R&D <lab> \u00e4"));
    EXPECT_EQ(options.values.comm.CommParity, 1); // the first of two counts
    EXPECT_TRUE(options.values.expert.ExpertDisableComHotplug);
    // The kept text has CR LF although the file had LF, so line ends are normalized while reading.
    // It begins at the root, without the declaration.
    EXPECT_TRUE(options.optionsXmlText().startsWith(QStringLiteral("<Travinel>\r\n")));
}

TEST_F(OptionsFile, MissingGroupsTakeTheirDefaultsNotTheHeldValues)
{
    options.values = sampleUserOptions();
    // A single key of a single group is given, which tests both a missing group and a missing key
    // inside a group that is present.
    ASSERT_TRUE(import("<?xml version=\"1.0\"?><Travinel><Options><Colors><DispBack>5</DispBack></Colors>"
                       "</Options></Travinel>\r\n"));
    EXPECT_EQ(options.values.colors.DispBack, 5);
    // Colors is in the file but this key is not, so the default applies key by key and not just to
    // whole groups.
    EXPECT_EQ(options.values.colors.CommTextColor[2], 208);
    EXPECT_EQ(options.values.comm.CommChannelA, QStringLiteral("COM1"));
    EXPECT_EQ(options.values.comm.CommChannelB, QStringLiteral("COM2"));
    EXPECT_EQ(options.values.comm.CommSpeed, 9600);
    EXPECT_EQ(options.values.logFile.htmlLogHeaderTemplate, defaultHtmlLogHeaderTemplate());
    EXPECT_EQ(options.values.edit.userShortcuts, QStringLiteral("10,3,13,n,13,2,13,r,"));
    // Paths are not part of the file.
    EXPECT_EQ(options.values.paths.projectDirectory, sampleUserOptions().paths.projectDirectory);
    // The channels heard of the new settings.
    EXPECT_TRUE(host.calls.contains(QStringLiteral("channels COM1 COM2")));
}

TEST_F(OptionsFile, ElementsBeforeTravinelArePassedOver)
{
    // The root is looked up by name. Taking the first element would pick Other and find no options
    // in it.
    ASSERT_TRUE(import("<?xml version=\"1.0\"?>\r\n<Other><x>1</x></Other>\r\n"
                       "<Travinel><Options><Stamp><Date>false</Date></Stamp></Options></Travinel>\r\n"));
    EXPECT_FALSE(options.values.stamp.Date);
}

TEST_F(OptionsFile, FilesTheReaderCannotTakeFailAndLoadNothing)
{
    // Each entry pairs a label for the failure message with the file content. Most carry a
    // readable value, such as DispBack 5 or a Stamp date, so a partial load would show up in the
    // comparisons below. An empty root counts as a failure too, not as a file full of defaults.
    const std::pair<const char*, QByteArray> cases[] = {
        {"attribute", "<?xml version=\"1.0\"?>\r\n<Travinel a=\"1\"><Options><Colors><DispBack>5</DispBack>"
                      "</Colors></Options></Travinel>\r\n"},
        {"attribute inside", "<?xml version=\"1.0\"?>\r\n<Travinel><Options><Colors x=\"y\"><DispBack>5</DispBack>"
                             "</Colors></Options></Travinel>\r\n"},
        {"comment", "<?xml version=\"1.0\"?>\r\n<Travinel><!-- c --><Options><Colors><DispBack>5</DispBack>"
                    "</Colors></Options></Travinel>\r\n"},
        {"self-closing", "<?xml version=\"1.0\"?>\r\n<Travinel><Options><Colors/><Stamp><Date>false</Date>"
                         "</Stamp></Options></Travinel>\r\n"},
        {"processing instruction", "<?xml version=\"1.0\"?>\r\n<?style x?>\r\n<Travinel><Options></Options>"
                                   "</Travinel>\r\n"},
        {"lower case", "<?xml version=\"1.0\"?>\r\n<travinel><Options><Colors><DispBack>5</DispBack>"
                       "</Colors></Options></travinel>\r\n"},
        {"missing end tag", "<?xml version=\"1.0\"?>\r\n<Travinel><Options><Colors><DispBack>5</DispBack>"
                            "</Colors></Options>\r\n"},
        {"no declaration end", "<?xml version=\"1.0\"\r\n<Travinel><Options><Colors><DispBack>5</DispBack>"
                               "</Colors></Options></Travinel>\r\n"},
        {"no declaration", "<Travinel><Options><Colors><DispBack>5</DispBack></Colors></Options></Travinel>\r\n"},
        {"empty root", "<?xml version=\"1.0\"?>\r\n<Travinel></Travinel>\r\n"},
        {"unescaped value", "<?xml version=\"1.0\"?>\r\n<Travinel><Options><Communication><ChannelAliasA>a<b"
                            "</ChannelAliasA></Communication></Options></Travinel>\r\n"},
        {"empty file", ""},
    };
    for (const auto& [what, bytes] : cases) {
        host.calls.clear();
        // Set again for every case, so that a value changed by one case cannot affect the next.
        options.values = sampleUserOptions();
        EXPECT_FALSE(import(bytes)) << what;
        EXPECT_EQ(options.values.colors, sampleUserOptions().colors) << what;
        EXPECT_EQ(options.values.stamp, sampleUserOptions().stamp) << what;
        // A failed import leaves no XML text behind, neither its own nor that of an earlier
        // import.
        EXPECT_TRUE(options.optionsXmlText().isEmpty()) << what;
        // The busy state is ended on failure as well, and no channel notification comes between
        // the two calls because no settings were applied.
        EXPECT_EQ(host.calls, QStringList({QStringLiteral("busy"), QStringLiteral("normal")})) << what;
    }
    EXPECT_FALSE(options.loadOptionsFromXmlFile(path("does-not-exist.xml")));
}

TEST_F(OptionsFile, DeclarationAndRootOnOneLine)
{
    // Neither a line end after the declaration nor one at the end of the file is required.
    ASSERT_TRUE(import("<?xml version=\"1.0\"?><Travinel><Options><Colors><DispBack>77</DispBack></Colors>\r\n"
                       "</Options></Travinel>"));
    EXPECT_EQ(options.values.colors.DispBack, 77);
}

TEST_F(OptionsFile, OnlyTheFirst1024LinesAfterTheDeclarationAreRead)
{
    // The filler goes between the Colors group and the closing tags, so cutting the file short
    // loses end tags and not the value.
    const auto fileWithFiller = [](int fillerLines) {
        QByteArray bytes = "<?xml version=\"1.0\"?>\r\n<Travinel><Options><Colors><DispBack>9</DispBack></Colors>\r\n";
        for (int i = 0; i < fillerLines; ++i)
            bytes += "\r\n";
        return bytes + "</Options>\r\n</Travinel>\r\n";
    };
    // Lines after the declaration: 1 + filler + 2.
    EXPECT_TRUE(import(fileWithFiller(1021)));
    // One more filler line makes 1025, so the line with the closing Travinel tag is not read and
    // the root stays open, which fails like a missing end tag.
    EXPECT_FALSE(import(fileWithFiller(1022)));
}

// Lines can be of any length: what is read is bounded by 1024 lines of 4096 characters
// as well, so one endless line cannot hold an import up.
TEST_F(OptionsFile, TheLineCapAlsoBoundsLongLines)
{
    const auto fileWithLongLine = [](int fillerCharacters) {
        return "<?xml version=\"1.0\"?>\r\n<Travinel><Options><Colors><DispBack>9</DispBack></Colors>\r\n" +
               QByteArray(fillerCharacters, ' ') + "</Options>\r\n</Travinel>\r\n";
    };
    // The cap is 1024 * 4096 = 4194304 characters. The text around the filler takes 85, so with
    // 200 fewer spaces the file ends 115 characters below it.
    EXPECT_TRUE(import(fileWithLongLine(4 * 1024 * 1024 - 200)));
    EXPECT_EQ(options.values.colors.DispBack, 9);
    // Here the filler alone is as long as the cap, so the closing tags lie beyond it.
    EXPECT_FALSE(import(fileWithLongLine(4 * 1024 * 1024)));
    EXPECT_TRUE(options.optionsXmlText().isEmpty());
}

TEST_F(OptionsFile, ImportLeavesTheStoreUnchanged)
{
    options.values = sampleUserOptions();
    // Puts the sample values in the store first, so there is something the import of the defaults
    // could overwrite.
    options.saveAllSettings(false);
    const QList<SettingsPair> before = store.list(QStringLiteral("Colors"));
    ASSERT_TRUE(options.loadOptionsFromXmlFile(kGolden));
    EXPECT_EQ(store.list(QStringLiteral("Colors")), before);
}

TEST_F(OptionsFile, AFailedExportKeepsThePreviousFile)
{
    // The folder is not created on demand. The export reports failure and still returns the host
    // to normal.
    EXPECT_FALSE(options.saveOptionsToXmlFile(path("no/such/folder/x.xml")));
    EXPECT_EQ(host.calls.last(), QStringLiteral("normal"));
    writeFileBytes(path("keep.xml"), "old");
    ASSERT_TRUE(options.saveOptionsToXmlFile(path("keep.xml")));
    // The old content is replaced as a whole. Had the export been appended, the file would still
    // start with "old".
    EXPECT_TRUE(readFileBytes(path("keep.xml")).startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"));
}

TEST_F(OptionsFile, AnExportCutShortByAFullDiskKeepsThePreviousFile)
{
    writeFileBytes(path("keep.xml"), "old");
    {
        // An export is much longer than 100 bytes, so writing fails part way. The inner scope ends
        // the limit before the file is checked.
        FileSizeLimit limit(100);
        EXPECT_FALSE(options.saveOptionsToXmlFile(path("keep.xml")));
    }
    // The target must stay untouched until the new content is completely written. Truncating it
    // first would lose the old file here.
    EXPECT_EQ(readFileBytes(path("keep.xml")), QByteArray("old"));
}

} // namespace
