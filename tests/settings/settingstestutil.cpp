/*
 * Gives the settings tests their common ground: a filled set of options, raw file access and a
 * limit on file growth. Linking it in also registers a test environment that moves the user-scope
 * INI files to a temporary folder before the first test runs. The byte helpers go around the
 * settings classes, so tests can prepare and check files independently of the code under test. The
 * limit changes state of the whole process and puts it back when the object is destroyed.
 */
#include "settingstestutil.h"

#include "settings/settingsstore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>

namespace {

// No test may touch the real user's options: the user-scope INI files of this
// process live in a temporary folder.
class PrivateUserSettings : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_dir->isValid());
        // QSettings takes the path when an object is constructed, so this must run before any
        // user-scope store is created.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir->path());
    }
    // Destroying the QTemporaryDir deletes the folder and the INI files in it.
    void TearDown() override { m_dir.reset(); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The variable exists for its initializer, which registers the environment before main() starts
// the tests. GoogleTest takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const privateSettings =
    ::testing::AddGlobalTestEnvironment(new PrivateUserSettings);

} // namespace

UserOptions sampleUserOptions()
{
    UserOptions o;
    // The texts carry characters that are special in INI files: a comma here, outer blanks and a
    // semicolon in the next two, and quotes and line breaks further down.
    o.paths.projectDirectory = QStringLiteral("/data/projects, old/");
    o.paths.scriptDirectory = QStringLiteral(" /data/scripts/ ");
    o.paths.logBaseFilePath = QStringLiteral("/var/log/trav;el");
    o.paths.skipWelcomeScreen = true;
    o.scripting.externalEditorInUse = true;
    o.scripting.applicationControlText = QStringLiteral("editor --line %L\r\n\"%F\"\r\n");
    o.comm.CommType = 1;
    o.comm.CommChannelA = QStringLiteral("COM7");
    o.comm.CommChannelB = QStringLiteral("SERVER:2000");
    o.comm.CommSpeed = 115200;
    o.comm.CommParity = 3;
    o.comm.CommParErrChar = 200;
    o.comm.CommDataBits = 3;
    o.comm.CommStopBits = 2;
    o.comm.CommFlowControl = 3; // 4 and 5 are written in codes that read back as 3 and 2
    o.comm.QuorrelSignalingLevel = 2;
    o.comm.ChannelAliasA = QStringLiteral("Meter <1> & co");
    o.comm.ChannelAliasB = QStringLiteral("Host, \"B\"");
    o.textSetup.sequenceDisplayMode = 2;
    o.textSetup.sequenceEditMode = 2;
    // The three patterns differ from each other, so styles mixed up between bold, italics and
    // underline show, as do shifted positions.
    o.textSetup.CommTextBold = {true, false, true};
    o.textSetup.CommTextItalics = {false, true, true};
    o.textSetup.CommTextUnderline = {true, true, false};
    o.textSetup.DispFontSize = 17;
    o.textSetup.plainTextDisplay = 1;
    o.textSetup.currentCommWindow = 3;
    o.textSetup.CommDisplayModeEnabled = {false, true, false, true};
    o.textSetup.ControlCharNameInASCII = false;
    o.textSetup.ControlCharSuppress = true;
    o.colors.DispBack = 0x102030;
    o.colors.CommTextColor = {1, 0xFFFFFF, 0x00FF00};
    o.stamp.Date = false;
    o.stamp.Time = false;
    o.stamp.NewLine = false;
    o.stamp.MilliSeconds = false;
    o.stamp.MilliSecondsV18Stamp = true;
    o.stamp.AdditionalStampIntervals = true;
    o.stamp.AdditionalStampIntervalsMs = 1230;
    o.stamp.AdditionalStampPause = true;
    o.stamp.AdditionalStampPauseMs = 25;
    o.logFile.logRepresentationEnabled = {false, true, true, true};
    o.logFile.logFormat = 2;
    o.logFile.logDisablesCommWindow = true;
    o.logFile.logNoHeaders = true;
    o.logFile.logAppendMode = false;
    // The euro sign is outside Latin-1, so a round trip through an 8-bit encoding would lose it.
    o.logFile.htmlLogHeaderTemplate = QStringLiteral("<h1>%HEADERMSG%</h1>\r\n\u00e4\u20ac");
    o.logFile.htmlLogFooterTemplate = QStringLiteral("<p>%FOOTERMSG%</p>\r\n");
    o.logFile.htmlLogDataElementTemplate = QStringLiteral("<b>%DATA%</b>");
    o.edit.userShortcuts = QStringLiteral("2,2,66,stx,3,2,67, etx ,");
    o.expert.ExpertNoDataForwarding = true;
    o.expert.ExpertExternalProcessMode = true;
    o.expert.ExpertDisableComHotplug = true;
    return o;
}

// A file that cannot be opened gives the same empty result as an empty file, so a test that
// expects no bytes cannot tell the two apart.
QByteArray readFileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed assertion leaves only this function: the calling test is marked as failed but goes
    // on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

FileSizeLimit::FileSizeLimit(long bytes)
{
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    m_previous[0] = limit.rlim_cur;
    m_previous[1] = limit.rlim_max;
    // The signal has to be ignored before the limit drops. By default SIGXFSZ ends the process;
    // when ignored, the write returns an error instead.
    m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered. The hard limit stays, which is what lets an ordinary user
    // raise the soft one again in the destructor.
    limit.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Undoes the constructor in reverse: the old limit returns first, so the signal is still ignored
// as long as the small one applies. Nested limits must end in reverse order of creation, since
// each restores what it found.
FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    limit.rlim_cur = m_previous[0];
    limit.rlim_max = m_previous[1];
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_previousHandler);
}
