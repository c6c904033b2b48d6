#pragma once
// The lists of the two channel boxes of the Project Settings dialog: the serial ports
// present, in Monitoring the tap ports (position by position partners in the two
// lists), and the recently used network and bus channels, each section opened by a
// separator line.
#include <QString>
#include <QStringList>

class ProgramOptions;

namespace channellists {
inline const QString kSerialPortsSeparator = QStringLiteral("--- Serial Ports ---");
inline const QString kTapsSeparator = QStringLiteral("--- USB Taps ---");
inline const QString kNetworksSeparator = QStringLiteral("--- Networks & Buses ---");
// The example web host of the seeded recent list.
inline const QString kExampleTcpClient = QStringLiteral("WWW.EXAMPLE.COM:80");
} // namespace channellists

struct ChannelLists {
    QStringList channel1;
    QStringList channel2;
};

// serialPortLines: the port lines in ascending COM-number order; taps1/taps2: the tap
// entries of the two channels; networks: the recent network list in its stored order.
ChannelLists buildChannelLists(const QStringList& serialPortLines, bool monitoring, const QStringList& taps1,
                               const QStringList& taps2, const QStringList& networks);

bool isSeparatorLine(const QString& entry);

// The text without a trailing description in parentheses, trimmed.
QString stripPortDescription(const QString& text);

// An empty recent network list gets examples of every kind of channel.
void seedRecentNetworks(ProgramOptions& options);
