#pragma once
// The lists of the two channel boxes of the Project Settings dialog: the serial ports
// present, in Monitoring the tap ports (position by position partners in the two
// lists), and the recently used network and bus channels, each section opened by a
// separator line.
#include "model/channelsettings.h"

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

// The check of a channel box's text: the kind and canonical text of the last text it
// accepted (a rejected text leaves them as they were) and whether the last text was
// rejected, with the message. It starts with the settings of COM1.
class ChannelBoxCheck {
public:
    ChannelBoxCheck();

    // Checks a text (a serial device path is named by the resolver's COM number).
    void check(const QString& text, const DevicePathResolver& resolveDevicePath);

    bool rejected() const { return m_rejected; }
    // "" when the text was accepted (or rejected without a message).
    const QString& message() const { return m_message; }
    ChannelTypeDef type() const { return m_type; }
    const QString& settings() const { return m_settings; }
    // COM, TAP and QRL ports; every other kind is a network socket.
    bool isDevicePort() const { return isDevicePortType(m_type); }
    bool isNetworkSocket() const { return !isDevicePort(); }

private:
    ChannelTypeDef m_type = CHNTP_COMPORT;
    QString m_settings;
    bool m_rejected = false;
    QString m_message;
};
