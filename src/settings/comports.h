#pragma once
// Section ComPorts: COM numbers mapped to device paths by the user or given
// to devices that have no number of their own (COM161=/dev/serial/by-id/...).
#include <QMap>
#include <QString>

class SettingsStore;

constexpr int kMaxComPortNumber = 256;

// Entries COM1..COM256 with a non-empty path; other keys are passed over.
QMap<int, QString> readComPortMap(const SettingsStore& store);
// Sets or replaces one entry; numbers outside 1..256 are ignored.
void writeComPortEntry(SettingsStore& store, int comNumber, const QString& devicePath);
