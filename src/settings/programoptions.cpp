/*
 * Keeps the option groups in memory and moves them between two stores: the one handed in by the
 * caller and one over an XML text held in memory. Saving writes the groups to the caller's store
 * and ends with a flush; an export also fills the XML text and writes it to a file. An import
 * checks the file's text before the XML store sees it, then loads from that store. Communication
 * settings are cleaned after loading and passed to the host, which also shows the caption, the
 * busy pointer and the recent menus. The recent lists and the port map use the caller's store
 * only.
 */
#include "programoptions.h"

#include "settings/comports.h"
#include "settings/projectpaths.h"
#include "settings/settingsstore.h"

#include "core/ansi.h"
#include "core/pathutil.h"

#include <QFile>

#include <optional>


namespace {

// An import reads the declaration line and at most 1024 lines after it. Lines can be
// of any length, so the bytes read are bounded too, by what 1024 lines of 4096
// characters hold: a longer file is cut like one of too many lines.
constexpr int kMaxXmlLines = 1024;
constexpr qint64 kMaxXmlBytes = qint64(kMaxXmlLines) * 4096;

// The lines of the first maxBytes bytes of a file, each ended by CR LF, LF or CR as
// the sequential text reader takes them; a line that the limit cuts is left out.
// Nothing when the file cannot be read.
std::optional<QList<QByteArray>> readLines(const QString& path, qint64 maxBytes, int maxLines)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.read(maxBytes);
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // Bytes left in the file mean that the limit was reached, so the last line read may be
    // incomplete.
    const bool cut = !file.atEnd();
    QList<QByteArray> lines;
    qsizetype p = 0;
    while (p < bytes.size() && lines.size() < maxLines) {
        qsizetype end = p;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        // A last line without a line end is kept at the real end of the file, but dropped when the
        // limit cut it.
        if (end == bytes.size() && cut)
            break;
        lines.append(bytes.mid(p, end - p));
        // CR LF counts as one line end. For "a", CR, LF, "b" the first end moves from 1 to 2 and
        // the next line starts at 3; without this step an empty line would appear between the two.
        if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n')
            ++end;
        p = end + 1;
    }
    return lines;
}

// Busy pointer for the lifetime of the object, restored on every way out.
class BusyPointer {
public:
    explicit BusyPointer(OptionsHost& host) : m_host(host) { m_host.setBusyPointer(true); }
    ~BusyPointer() { m_host.setBusyPointer(false); }
    // A copy would switch the busy pointer off when it is destroyed, while the original is still
    // in scope.
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    OptionsHost& m_host;
};

} // namespace

// The host pointer is never null, since m_nullHost stands in for a missing one, so the other
// methods call it unchecked. The XML store refers to m_xmlText, so setting that text changes what
// the store reads.
ProgramOptions::ProgramOptions(SettingsStore& store, OptionsHost* host)
    : m_store(store), m_host(host ? host : &m_nullHost), m_xmlStore(m_xmlText)
{
}

void ProgramOptions::setHost(OptionsHost* host) { m_host = host ? host : &m_nullHost; }

void ProgramOptions::loadAllSettings(bool fromXml)
{
    // An import takes the groups from the XML store, but leaves the window layout, the paths and
    // the script editor settings as they are; those are loaded only from m_store.
    const SettingsStore& source = fromXml ? static_cast<const SettingsStore&>(m_xmlStore) : m_store;
    if (!fromXml) {
        m_host->loadWindowLayout(m_store);
        ::loadPaths(m_store, values.paths);
        ::loadColors(m_store, values.colors);
        ::loadScriptEditorSettings(m_store, values.scripting);
    } else {
        ::loadColors(source, values.colors);
    }
    ::loadTextSetup(source, values.textSetup);
    loadCommSettingsFrom(source);
    ::loadStampSettings(source, values.stamp);
    ::loadLogFileSettings(source, values.logFile);
    ::loadUserShortcuts(source, values.edit);
    ::loadExpertOptions(source, values.expert);
}

bool ProgramOptions::saveAllSettings(bool toXml)
{
    if (toXml) {
        // Starts from an empty text, so that nothing of an earlier import or export gets into the
        // new file.
        m_xmlText.clear();
        ::saveColors(m_xmlStore, values.colors);
        ::saveTextSetup(m_xmlStore, values.textSetup);
        ::saveCommSettings(m_xmlStore, values.comm);
        ::saveStampSettings(m_xmlStore, values.stamp);
        ::saveLogFileSettings(m_xmlStore, values.logFile);
        ::saveUserShortcuts(m_xmlStore, values.edit);
        ::saveExpertOptions(m_xmlStore, values.expert);
    }
    ::savePaths(m_store, values.paths);
    ::saveColors(m_store, values.colors);
    ::saveTextSetup(m_store, values.textSetup);
    ::saveScriptEditorSettings(m_store, values.scripting);
    ::saveCommSettings(m_store, values.comm);
    ::saveStampSettings(m_store, values.stamp);
    ::saveLogFileSettings(m_store, values.logFile);
    ::saveUserShortcuts(m_store, values.edit);
    ::saveExpertOptions(m_store, values.expert);
    // The result is that of the flush of m_store, which is written on an export too.
    return m_store.flush();
}

// Cleans the values in place before the channels get them, so that the options in memory and the
// settings handed over agree.
void ProgramOptions::normalizeCommSettings()
{
    cleanCommSettings(values.comm);
    m_host->applyChannelSettings(values.comm);
}

void ProgramOptions::loadCommSettingsFrom(const SettingsStore& source)
{
    ::loadCommSettings(source, values.comm);
    normalizeCommSettings();
}

// The leading "::" is needed here and in the methods below: the member of the same name hides the
// free function, and the call would not compile without it.
void ProgramOptions::loadPaths() { ::loadPaths(m_store, values.paths); }
bool ProgramOptions::savePaths()
{
    ::savePaths(m_store, values.paths);
    return m_store.flush();
}
void ProgramOptions::loadScriptEditorSettings() { ::loadScriptEditorSettings(m_store, values.scripting); }
bool ProgramOptions::saveScriptEditorSettings()
{
    ::saveScriptEditorSettings(m_store, values.scripting);
    return m_store.flush();
}
// Goes through loadCommSettingsFrom, so that a reload also cleans the settings and hands them to
// the channels.
void ProgramOptions::loadCommSettings() { loadCommSettingsFrom(m_store); }
bool ProgramOptions::saveCommSettings()
{
    ::saveCommSettings(m_store, values.comm);
    return m_store.flush();
}
void ProgramOptions::loadTextSetup() { ::loadTextSetup(m_store, values.textSetup); }
bool ProgramOptions::saveTextSetup()
{
    ::saveTextSetup(m_store, values.textSetup);
    return m_store.flush();
}
void ProgramOptions::loadColors() { ::loadColors(m_store, values.colors); }
bool ProgramOptions::saveColors()
{
    ::saveColors(m_store, values.colors);
    return m_store.flush();
}
void ProgramOptions::loadStampSettings() { ::loadStampSettings(m_store, values.stamp); }
bool ProgramOptions::saveStampSettings()
{
    ::saveStampSettings(m_store, values.stamp);
    return m_store.flush();
}
void ProgramOptions::loadLogFileSettings() { ::loadLogFileSettings(m_store, values.logFile); }
bool ProgramOptions::saveLogFileSettings()
{
    ::saveLogFileSettings(m_store, values.logFile);
    return m_store.flush();
}
void ProgramOptions::loadUserShortcuts() { ::loadUserShortcuts(m_store, values.edit); }
bool ProgramOptions::saveUserShortcuts()
{
    ::saveUserShortcuts(m_store, values.edit);
    return m_store.flush();
}
void ProgramOptions::loadExpertOptions() { ::loadExpertOptions(m_store, values.expert); }
bool ProgramOptions::saveExpertOptions()
{
    ::saveExpertOptions(m_store, values.expert);
    return m_store.flush();
}

bool ProgramOptions::saveOptionsToXmlFile(const QString& pathAndName)
{
    BusyPointer busy(*m_host);
    // Must come before the text is put together, since this call fills m_xmlText. It also saves
    // the current options to m_store, so an export is a full save as well.
    saveAllSettings(true);
    const QString text = xmlOptionsDeclaration() + QStringLiteral("\r\n") + m_xmlText;
    return writeFileAtomically(pathAndName, ansi::fromUnicode(text));
}

bool ProgramOptions::loadOptionsFromXmlFile(const QString& pathAndName)
{
    BusyPointer busy(*m_host);
    // A failed import leaves this text empty and the option values as they were, because nothing
    // is loaded before all checks have passed.
    m_xmlText.clear();
    // One line more than the limit, for the declaration line.
    const std::optional<QList<QByteArray>> lines = readLines(pathAndName, kMaxXmlBytes, kMaxXmlLines + 1);
    if (!lines || lines->isEmpty())
        return false;
    const QString first = ansi::toUnicode(lines->first());
    if (!first.startsWith(u"<?xml version="))
        return false;
    const qsizetype declarationEnd = first.indexOf(u"?>");
    // What follows the declaration on the same line belongs to the text: of a first line "<?xml
    // version="1.0"?><Travinel>" the part "<Travinel>" is kept.
    QString text = declarationEnd < 0 ? first : first.mid(declarationEnd + 2);
    for (qsizetype i = 1; i < lines->size(); ++i)
        text += ansi::toUnicode(lines->at(i)) + QStringLiteral("\r\n");
    // A file cut by the limits before the end tag of Travinel has no complete element of that name
    // and is refused here.
    if (!xmlHasElementContent(text, QStringLiteral("Travinel")))
        return false;
    m_xmlText = text;
    // The XML store reads the text just assigned, so the assignment has to come first.
    loadAllSettings(true);
    return true;
}

int ProgramOptions::findInRecentList(RecentListKind kind, const QString& entry) const
{
    return ::findInRecentList(m_store, kind, entry);
}

void ProgramOptions::addToRecentList(RecentListKind kind, const QString& entry)
{
    ::addToRecentList(m_store, kind, entry);
}

bool ProgramOptions::getRecentList(RecentListKind kind, QStringList& entries) const
{
    return ::getRecentList(m_store, kind, entries);
}

void ProgramOptions::refreshRecentMenu(RecentListKind kind) { ::refreshRecentMenu(m_store, kind, *m_host); }

void ProgramOptions::setCurrentFile(RecentListKind kind, const QString& folder, const QString& name)
{
    // Other kinds change no path value; they only refresh the caption and go into their recent
    // list.
    if (kind == RecentProjects) {
        values.paths.projectDirectory = folder;
        values.paths.projectName = name;
    } else if (kind == RecentScripts) {
        values.paths.scriptDirectory = folder;
        values.paths.scriptName = name;
    }
    m_host->setWindowCaption();
    // Two empty texts mean that no file is current: the caption is updated, but the recent list
    // stays as it is.
    if (folder.isEmpty() && name.isEmpty())
        return;
    // No separator is put between the parts, so folder must end with its own: "C:/work/" and
    // "a.txt" give "C:/work/a.txt".
    const QString entry = (folder.isEmpty() ? getCurrentDir() : folder) + name;
    addToRecentList(kind, entry);
    // Follows the adding, so that the menu is built from the list with the new entry.
    refreshRecentMenu(kind);
}

QMap<int, QString> ProgramOptions::readComPortMap() const { return ::readComPortMap(m_store); }

void ProgramOptions::writeComPortEntry(int comNumber, const QString& devicePath)
{
    ::writeComPortEntry(m_store, comNumber, devicePath);
}
