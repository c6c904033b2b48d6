/*
 * Checks a settings text of one channel kind without touching the settings a channel has stored.
 * Each check runs the kind's parser through handOut, which copies the parsed fields into the
 * caller's references once the parser has accepted the text. After a rejection the call returns
 * false and the references still hold what the caller put in them, so they mean something new only
 * after true.
 */
#include "comm/commchannel.h"

#include "model/channelsettings.h"

namespace {

// Parses text with a kind's parser and, when it accepts the text, hands the parsed
// settings to out.
template <typename Settings, typename Parse, typename Out>
bool handOut(Parse parse, const QString& text, Out&& out)
{
    Settings settings;
    if (!parse(text, settings))
        return false;
    out(settings);
    return true;
}

} // namespace

bool ClCommChannel::checkPipeSettings(const QString& originalSettings, QString& chkPipeName,
                                      std::int16_t& chkPipeMode)
{
    return handOut<PipeSettings>(parsePipeSettings, originalSettings, [&](const PipeSettings& s) {
        chkPipeName = s.name;
        chkPipeMode = s.mode;
    });
}

bool ClCommChannel::checkHidSettings(const QString& originalSettings, std::int16_t& vendorId,
                                     std::int16_t& productId, QString& devPath, bool& dataOnly)
{
    return handOut<HidSettings>(parseHidSettings, originalSettings, [&](const HidSettings& s) {
        // The ids are narrowed to the signed 16 bits of the interface, so one above 32767 comes
        // out negative: 49152 becomes -16384. Cast back to an unsigned 16-bit value before
        // comparing or printing it.
        vendorId = static_cast<std::int16_t>(s.vendorId);
        productId = static_cast<std::int16_t>(s.productId);
        devPath = s.devicePath;
        dataOnly = s.dataOnly;
    });
}

bool ClCommChannel::checkCOMSettings(const QString& originalSettings, std::int16_t& portNo,
                                     QString& reformattedSettings)
{
    // handOut calls a parser with just text and settings, so this lambda adds the third argument:
    // the virtual comNumberOfDevicePath, through which the concrete channel resolves a device
    // path.
    const auto parse = [this](const QString& text, ComSettings& s) {
        return parseComSettings(text, s, [this](const QString& path) { return comNumberOfDevicePath(path); });
    };
    return handOut<ComSettings>(parse, originalSettings, [&](const ComSettings& s) {
        portNo = s.portNo;
        reformattedSettings = s.parameters;
    });
}

bool ClCommChannel::checkUDPSettings(const QString& originalSettings, QString& remoteHost,
                                     std::int32_t& remotePort, std::int32_t& localPort)
{
    return handOut<UdpSettings>(parseUdpSettings, originalSettings, [&](const UdpSettings& s) {
        remoteHost = s.remoteHost;
        remotePort = s.remotePort;
        localPort = s.localPort;
    });
}

bool ClCommChannel::checkTCPClientSettings(const QString& originalSettings, QString& ipHost, std::int32_t& ipPort)
{
    return handOut<TcpClientSettings>(parseTcpClientSettings, originalSettings, [&](const TcpClientSettings& s) {
        ipHost = s.host;
        ipPort = s.port;
    });
}

bool ClCommChannel::checkServerSettings(const QString& originalSettings, std::int32_t& ipPort)
{
    return handOut<ServerSettings>(parseServerSettings, originalSettings,
                                   [&](const ServerSettings& s) { ipPort = s.port; });
}
