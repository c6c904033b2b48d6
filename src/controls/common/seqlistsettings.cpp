/*
 * Reads and writes settings texts in the user's INI file, unless another store was installed,
 * which then takes its place.
 */
#include "seqlistsettings.h"

#include <QSettings>

namespace {

SeqListSettings* g_settings = nullptr;

QSettings userFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Travinel"),
                     QStringLiteral("Travinel"));
}

} // namespace

QString UserSeqListSettings::read(const QString& section, const QString& key, const QString& defaultValue) const
{
    return userFile().value(section + QLatin1Char('/') + key, defaultValue).toString();
}

void UserSeqListSettings::write(const QString& section, const QString& key, const QString& value)
{
    QSettings file = userFile();
    file.setValue(section + QLatin1Char('/') + key, value);
}

void setSeqListSettings(SeqListSettings* settings) { g_settings = settings; }

SeqListSettings& seqListSettings()
{
    static UserSeqListSettings user;
    // Looked up on each call, so a newly installed store serves the next caller; it must stay
    // alive while it is installed.
    return g_settings ? *g_settings : user;
}
