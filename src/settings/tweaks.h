#pragma once
// Reading the tuning options, section Tweaks (the record is in
// model/optionvalues.h). Read once at start-up and never written; no dialog
// shows them. Readers take the values from the one Tweaks object of the run.
#include "model/optionvalues.h"

#include <QString>

class SettingsStore;

// Every key from its default: an absent key or a text that is not a number of
// the key's type leaves the default; the range rule applies to what was read.
Tweaks loadTweaks(const SettingsStore& store);

// Device descriptions of the FTDI taps. Read from the store at every listing,
// so a change takes effect at the next one.
struct FtdiTapDescriptions {
    QString A;   // FTDITapDescriptionA
    QString B;   // FTDITapDescriptionB
    QString Pro; // FTDITapDescriptionPro
};
FtdiTapDescriptions readFtdiTapDescriptions(const SettingsStore& store);
