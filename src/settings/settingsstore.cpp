/*
 * Two stores behind one interface: one keeps sections and their values in lists in memory, the
 * other maps them to the groups and keys of a QSettings INI file. Both match names without regard
 * to letter case; the file store tries the exact spelling first and then looks up the stored one
 * before it reads, writes or removes. Its flush() syncs the file and keeps the outcome in
 * m_failed, which decides whether the next flush() starts with a new QSettings object.
 */
#include "settingsstore.h"

#include <QSettings>
#include <QStringList>

#include <cstdio>

// ---- MemorySettingsStore ----

const MemorySettingsStore::Section* MemorySettingsStore::findSection(const QString& name) const
{
    for (const Section& s : m_sections)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    return nullptr;
}

MemorySettingsStore::Section* MemorySettingsStore::findSection(const QString& name)
{
    // Going through the const overload keeps the search in one place. Casting the const away is
    // allowed because this object is not const here.
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

QString MemorySettingsStore::read(const QString& section, const QString& key, const QString& defaultValue) const
{
    if (const Section* s = findSection(section))
        for (const SettingsPair& p : s->values)
            if (p.first.compare(key, Qt::CaseInsensitive) == 0)
                return p.second;
    return defaultValue;
}

bool MemorySettingsStore::contains(const QString& section, const QString& key) const
{
    if (const Section* s = findSection(section))
        for (const SettingsPair& p : s->values)
            if (p.first.compare(key, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

void MemorySettingsStore::write(const QString& section, const QString& key, const QString& value)
{
    Section* s = findSection(section);
    if (!s) {
        m_sections.append(Section{section, {}});
        // Taken after the append, since a growing list may move its sections and leave an older
        // pointer dangling.
        s = &m_sections.last();
    }
    for (SettingsPair& p : s->values)
        if (p.first.compare(key, Qt::CaseInsensitive) == 0) {
            // The pair keeps its place and its first spelling: writing "Port" and then "PORT"
            // leaves one pair named "Port" with the second value.
            p.second = value;
            return;
        }
    s->values.append({key, value});
}

void MemorySettingsStore::remove(const QString& section, const QString& key)
{
    if (Section* s = findSection(section))
        s->values.removeIf([&](const SettingsPair& p) { return p.first.compare(key, Qt::CaseInsensitive) == 0; });
}

QList<SettingsPair> MemorySettingsStore::list(const QString& section) const
{
    const Section* s = findSection(section);
    return s ? s->values : QList<SettingsPair>();
}

// ---- IniSettingsStore ----

namespace {

QString valueText(const QVariant& v)
{
    // A hand-typed value with unquoted commas arrives as a list.
    if (v.userType() == QMetaType::QStringList)
        return v.toStringList().join(u',');
    return v.toString();
}

} // namespace

// A function that opens the file is kept beside the object, because flush() may need to open the
// same file again. The class has to declare m_open before m_settings: members are initialised in
// that order, and the second calls the first.
IniSettingsStore::IniSettingsStore()
    : m_open([] {
          return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Travinel"),
                                             QStringLiteral("Travinel"));
      }),
      m_settings(m_open())
{
}

IniSettingsStore::IniSettingsStore(const QString& filePath)
    : m_open([filePath] { return std::make_unique<QSettings>(filePath, QSettings::IniFormat); }),
      m_settings(m_open())
{
}

// Defined here, where QSettings is a complete type; the header only declares it, and unique_ptr
// needs its destructor.
IniSettingsStore::~IniSettingsStore() = default;

QString IniSettingsStore::fileName() const { return m_settings->fileName(); }

// Must run while no group is entered, as childGroups() lists the groups below the current one. An
// unknown section comes back as given, so a first write creates it under that spelling.
QString IniSettingsStore::resolveGroup(const QString& section) const
{
    const QStringList groups = m_settings->childGroups();
    if (groups.contains(section))
        return section;
    for (const QString& g : groups)
        if (g.compare(section, Qt::CaseInsensitive) == 0)
            return g;
    return section;
}

// The stored name of a key of the entered group; empty when there is none.
QString IniSettingsStore::resolveKey(const QString& key) const
{
    if (m_settings->contains(key))
        return key;
    const QStringList keys = m_settings->childKeys();
    for (const QString& k : keys)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return k;
    return QString();
}

QString IniSettingsStore::read(const QString& section, const QString& key, const QString& defaultValue) const
{
    m_settings->beginGroup(resolveGroup(section));
    const QString found = resolveKey(key);
    // Only a missing key gives the default; a key stored with an empty value gives the empty text.
    const QString result = found.isEmpty() ? defaultValue : valueText(m_settings->value(found));
    m_settings->endGroup();
    return result;
}

void IniSettingsStore::write(const QString& section, const QString& key, const QString& value)
{
    m_settings->beginGroup(resolveGroup(section));
    const QString found = resolveKey(key);
    // Without this a hand-typed "maxlen" would stay in the file beside a newly written "MaxLen".
    if (!found.isEmpty() && found != key)
        m_settings->remove(found);
    m_settings->setValue(key, value);
    m_settings->endGroup();
}

void IniSettingsStore::remove(const QString& section, const QString& key)
{
    m_settings->beginGroup(resolveGroup(section));
    const QString found = resolveKey(key);
    if (!found.isEmpty())
        m_settings->remove(found);
    m_settings->endGroup();
}

QList<SettingsPair> IniSettingsStore::list(const QString& section) const
{
    QList<SettingsPair> result;
    m_settings->beginGroup(resolveGroup(section));
    const QStringList keys = m_settings->childKeys();
    for (const QString& k : keys)
        result.append({k, valueText(m_settings->value(k))});
    m_settings->endGroup();
    return result;
}

bool IniSettingsStore::flush()
{
    if (m_failed) {
        // QSettings keeps its first error for good: a new object with the same values
        // tries again and tells its own result.
        std::unique_ptr<QSettings> fresh = m_open();
        // With fallbacks on, allKeys() and value() could also return entries of system-wide or
        // organisation settings, and the loop below would copy them into the user's own file.
        m_settings->setFallbacksEnabled(false);
        const QStringList held = m_settings->allKeys();
        // Keys removed from this store may still be in the file that could not be replaced;
        // dropping them here keeps them from coming back.
        for (const QString& key : fresh->allKeys())
            if (!held.contains(key))
                fresh->remove(key);
        for (const QString& key : held)
            fresh->setValue(key, m_settings->value(key));
        m_settings = std::move(fresh);
    }
    m_settings->sync();
    // The status tells of the write only after sync() has run.
    m_failed = m_settings->status() != QSettings::NoError;
    if (m_failed)
        std::fprintf(stderr, "Could not save the options to %s\n", qPrintable(fileName()));
    return !m_failed;
}
