#pragma once
// Channel settings texts: one line whose prefix selects the kind of channel
// (COM, TAP, QRL, SERVER, PROXY, UDP, PIPE, USBHID, anything else a TCP client).
// A text is normalised, its kind detected, parsed with the kind's rules and turned
// into the canonical text that projects store and dialogs show: upper-cased except
// pipe names and device paths, defaults filled in.
//
// On this platform a serial device path may be typed instead of a COM name
// ("/dev/ttyUSB0:19200,EVEN,7,1"): it becomes the COM name the port map gives it.
#include "model/channeltypes.h"

#include <QString>

#include <cstdint>
#include <functional>

// COM, TAP and QRL texts.
struct ComSettings {
    ChannelTypeDef type = CHNTP_COMPORT; // CHNTP_COMPORT, CHNTP_FTDI or CHNTP_KAVRIN
    std::int16_t portNo = 0;
    QString parameters;                  // the parameter part, upper-cased, defaults filled in
};

struct TcpClientSettings {
    QString host;                        // upper-cased; "LOCALIP" is given as "LOCALHOST"
    std::int32_t port = 0;
};

struct ServerSettings {
    std::int32_t port = 0;
    bool proxy = false;
};

struct UdpSettings {
    QString remoteHost;                  // "" for a peer that only listens
    std::int32_t remotePort = 0;
    std::int32_t localPort = 0;
};

struct PipeSettings {
    QString name;                        // case kept
    std::int16_t mode = PIPEMODE_READWRITE;
};

struct HidSettings {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    QString devicePath;                  // case kept; "" when the ids name the device
    std::int16_t option1 = 0;            // -1 ("I") or 0..255
    std::int16_t option2 = 0;            // 0..255
    bool dataOnly = false;               // "P"
};

namespace channelsettings {
constexpr std::int32_t kDefaultTcpPort = 10001;
inline const QString kDefaultComParameters = QStringLiteral("9600,NONE,8,1");
} // namespace channelsettings

// COM number (1..256) of a serial device path; 0 when the path names no port.
using DevicePathResolver = std::function<int(const QString& devicePath)>;

// The kind parsers. Each takes a whole settings text, returns false when it rejects it
// and fills `out` when it accepts it.
bool parseComSettings(const QString& text, ComSettings& out);
// The same for a text that may name its port by a serial device path: the path is taken
// as the COM name the resolver gives it, and one it knows no port for rejects the text.
bool parseComSettings(const QString& text, ComSettings& out, const DevicePathResolver& resolveDevicePath);
bool parseTcpClientSettings(const QString& text, TcpClientSettings& out);
bool parseServerSettings(const QString& text, ServerSettings& out);
bool parseUdpSettings(const QString& text, UdpSettings& out);
bool parsePipeSettings(const QString& text, PipeSettings& out);
bool parseHidSettings(const QString& text, HidSettings& out);

// Canonical texts of parsed settings.
QString canonicalComSettings(const ComSettings& s);
QString canonicalTcpClientSettings(const TcpClientSettings& s);
QString canonicalServerSettings(const ServerSettings& s);
QString canonicalUdpSettings(const UdpSettings& s);
QString canonicalPipeSettings(const PipeSettings& s);
QString canonicalHidSettings(const HidSettings& s);

// A serial device path as channel text ("/dev/ttyUSB0", "/dev/pts/3:19200,EVEN,8,1"):
// no other kind of text begins with "/".
bool isDevicePathSettings(const QString& text);
// True when a device path text carries its own line settings after the path: a last
// ":" followed by nothing, "NONE...", a text with a comma or a baud rate alone (50 or
// more). Any other ":" belongs to the path (/dev/serial/by-path/pci-0000:00:14.0-usb-0:1:1.0).
bool devicePathHasParameters(const QString& text);

struct NormalizedSettings {
    QString text;
    // A device path was typed that the resolver knows no port for.
    bool unknownDevicePath = false;
    // The device path typed, "" for other texts: messages name the port by it.
    QString devicePath;
};

// Trimming, upper-casing (not of pipe and HID texts), "UDP:SERVER:" to "UDP:", an empty
// text to "COM1", digits alone to a COM name, a device path to its COM name.
NormalizedSettings normalizeChannelSettings(const QString& text, const DevicePathResolver& resolveDevicePath);

// The kind of a normalised text: the first prefix that matches.
ChannelTypeDef channelTypeOfSettings(const QString& normalized);

// The message for a rejected text of this kind.
QString settingsRejectionText(ChannelTypeDef type);

struct ChannelSettingsCheck {
    bool accepted = false;
    ChannelTypeDef type = CHNTP_COMPORT;
    QString canonical; // when accepted
    QString message;   // when rejected
    ComSettings com;
    TcpClientSettings tcp;
    ServerSettings server;
    UdpSettings udp;
    PipeSettings pipe;
    HidSettings hid;
};

// Parses a normalised text as the given kind.
ChannelSettingsCheck checkNormalizedSettings(const QString& normalized, ChannelTypeDef type);
// Parses a normalised text as its kind; a device path is named in the message as typed.
ChannelSettingsCheck checkNormalizedSettings(const NormalizedSettings& n);

// The whole way from a typed text to the canonical text or the rejection message.
ChannelSettingsCheck checkChannelSettings(const QString& text, const DevicePathResolver& resolveDevicePath = {});
