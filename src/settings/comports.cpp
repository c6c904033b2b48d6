/*
 * Reads and writes the table that ties COM numbers to device paths. Entries that do not fit are
 * skipped without a report, and a write is flushed at once.
 */
#include "comports.h"

#include "settings/settingsstore.h"

namespace {
const QString kSection = QStringLiteral("ComPorts");
}

QMap<int, QString> readComPortMap(const SettingsStore& store)
{
    QMap<int, QString> map;
    for (const SettingsPair& p : store.list(kSection)) {
        const QString key = p.first.trimmed();
        // "COM" and one to three digits make 4 to 6 characters, which also keeps toInt from
        // overflowing.
        if (!key.startsWith(u"COM", Qt::CaseInsensitive) || key.size() < 4 || key.size() > 6)
            continue;
        bool digitsOnly = true;
        for (qsizetype i = 3; i < key.size(); ++i)
            digitsOnly = digitsOnly && key[i] >= u'0' && key[i] <= u'9';
        const int number = digitsOnly ? key.mid(3).toInt() : 0;
        const QString path = p.second.trimmed();
        // "COM7" and "com007" both mean 7; the later entry replaces the earlier one.
        if (number >= 1 && number <= kMaxComPortNumber && !path.isEmpty())
            map.insert(number, path);
    }
    return map;
}

void writeComPortEntry(SettingsStore& store, int comNumber, const QString& devicePath)
{
    if (comNumber < 1 || comNumber > kMaxComPortNumber)
        return;
    store.write(kSection, QStringLiteral("COM") + QString::number(comNumber), devicePath);
    store.flush();
}
