#pragma once
// The vocabulary of serial line settings shared by the dialogs, the project file, the
// log and the script: standard baud rates, the names of parity, data bits, stop bits,
// flow control and tap line modes, baud texts, and the settings texts of channels 1
// and 2 built from the communication settings.
#include "model/commsettings.h"

#include <QString>

#include <cstdint>

// "V" major "." minor "." revision of a packed version (major * 65536 + minor * 256
// + revision).
QString formatLibraryVersion(std::int32_t version);

// Index 0..14 of the standard rate equal to the trimmed text; 6 ("9600") when none.
int getBaudRateIndex(const QString& text);
// The standard rate's text; "" outside 0..14.
QString getBaudRateName(int index);
// Decimal text without blanks.
QString longToText(std::int32_t value);
// The leading number of the text (classic conversion), rounded half to even and kept
// within 0..99999999; 9600 when it does not fit 32 bits.
std::int32_t parseBaudRate(const QString& text);

// Names of the settings tables; "" for an index outside the table.
QString getDataBitsName(int index);
QString getStopBitsName(int index);
QString getParityName(int index);
QString getFlowControlName(int index);
QString getLineModeName(int index);

// Settings text of channel 1 (index 0) or channel 2 (index 1): a COM, TAP or QRL
// channel, and a serial device path without line settings of its own, gets ":" and
// its line parameters; any other text stays as it is. Another
// index is a programming error (internal error 1002).
QString getChannelSettingsString(const CommSettings& settings, int channelIndex);

// Line-parameter part of a device-port settings text for the channel given (the
// professional-tap parts depend on that channel's own text).
QString getSerialParameterString(const CommSettings& settings, int channelIndex = 0);
