#pragma once
// Stored forms of the communication settings: section Communication, flow-control
// codes, COM port names, and the cleaning of values read from files.
#include "model/commsettings.h"

#include <QString>

// Display filter of the communication windows (kept in the project file only).
enum ContentFilterValue : int {
    ContentFilterAll = 0,
    ContentFilterChannel1 = 1,
    ContentFilterChannel2 = 2,
    ContentFilterComments = 3,
};
// A stored filter outside 0..3 shows everything.
int normalizeContentFilter(int value);

// Flow-control code texts of the project file and of the options store:
// "0" off, "1" manual, "2" RTS/CTS, "3" XON/XOFF, "4" both (reads as 3),
// "+2" RTS/CTS single byte (reads as 2), "+0" RTS high while sending.
int flowControlFromText(const QString& text);
QString flowControlToText(int value);

// The COM number of a channel text: 1 unless it begins with "COM"; else the
// number after "COM" in its first colon field, clamped to 1..256 (1 when it
// is no number).
int comPortNumber(const QString& channelText);
QString comPortName(int number);

// Cleans the record in place (no hand-off to the channel objects):
// signal level outside 0..2 gives 0; aliases trimmed; flow control off in
// Send/Receive unless channel 1 is a COM port; data bits index 0 gives 1;
// LOCALIP becomes LOCALHOST; speed 1 on a QRL channel gives 0. Indexes that
// no name exists for are brought back into range as the store's loader does.
void cleanCommSettings(CommSettings& settings);

class SettingsStore;
// Section Communication. The loader does not clean; callers normalise after it.
void loadCommSettings(const SettingsStore& store, CommSettings& settings);
void saveCommSettings(SettingsStore& store, const CommSettings& settings);
