#pragma once
// Tuning options for unusual installations, section Tweaks. Read once at
// start-up and never written; no dialog shows them. Readers take the values
// from the one Tweaks object of the run. Tests set the fields directly.
#include <QString>

class SettingsStore;

struct Tweaks {
    bool ScriptSafeSubset = true;
    int MaximumSequenceLen = 1024;      // 1024..4096
    int MaximumSequenceListSize = 1024; // 1024..2048, the blank last entry included
    int TimingTxFifoSize = 16;          // 0..256
    int TimingBreakBitLength = 15;      // 1..256
    int EditCharacterColorMode = 0;     // 0..1
    int KavrinTimeMode = 1;             // 0..2
    int RtfAnsiCodepage = 1252;         // 437..1361
    bool FrameBasedMatching = false;
    bool NoParallelMatching = false;
    bool ShowFrameErrors = false;
    int ComWaitTimeout = 20;            // 1..1000

    bool operator==(const Tweaks&) const = default;
};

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
