#pragma once
// The member numbers, limits and call failure shared by every channel object, local or
// hosted. The numbers travel between the main program and the channel host, so they
// never change.
#include "model/channeltypes.h"
#include "platform/system/systemerror.h"

#include <QString>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <utility>

// The public members in their fixed order. A hosted channel is driven by these numbers;
// a member with a read and a write form has one number for both.
enum class CommChannelMember : std::int32_t {
    channelLastError = 1,
    channelLastErrNum,
    channelType,
    channelDataMode,
    IsOpen,
    channelStatus,
    channelSettings,
    isDevicePort,
    isNetworkSocket,
    channelName,
    channelNameShort,
    readyForTransmission,
    transmitBufferEmpty,
    queueID,
    openChannel,
    closeChannel,
    transmitData,
    clearInputBuffer,
    clearChannelErrors,
    readData,
    ReadCharacter,
    // 22..27 were the settings parsers, which every channel answers itself now.
    processIncomingData = 28,
    server_remoteHost,
    rs232_setRTSDTR,
    rs232_getRTSDTR,
    rs232_readHandshakeLines,
    rs232_setBreak,
    rs232_switchParity,
    rs232_isPortAvailable,
    rs232_findNextPort,
    rs232_settings,
    rs232_watchModemSignals,
};

namespace commchannel {
// Most codes one transmitData call hands over.
constexpr int kMaxTransmitCodes = 4096;
// The input buffer (queue number 0) never reaches this many codes.
constexpr int kInputBufferLimit = 64000;
// Own errors of the class carry this number.
constexpr std::int32_t kOwnErrorNumber = -1;
// System errors of sockets with texts of their own.
constexpr std::int32_t kErrPermissionDenied = EACCES;
constexpr std::int32_t kErrAddressInUse = EADDRINUSE;
} // namespace commchannel

// A platform or library call that failed outright (instead of returning a result).
// The kind-specific code throws it; the channel turns it into its status, text and
// number, and never lets it out.
class ChannelCallError : public std::exception {
public:
    // A failure of the program's own numbering; number 0 when it has none.
    ChannelCallError(std::int32_t number, QString description)
        : m_number(number), m_description(std::move(description)) {}
    // A failed system call: its errno and the system's text.
    static ChannelCallError ofSystem(int number)
    {
        ChannelCallError e(number, systemErrorText(number));
        e.m_system = true;
        return e;
    }
    std::int32_t number() const { return m_number; }
    const QString& description() const { return m_description; }
    bool isSystemError() const { return m_system; }
    // The channel's last-error text: "System error #n - text" for a system error, the
    // description alone without a number, else description " (#" number ")".
    QString text() const
    {
        if (m_system)
            return systemErrorMessage(m_number, m_description);
        if (m_number == 0)
            return m_description;
        return m_description + QStringLiteral(" (#") + QString::number(m_number) + u')';
    }
    const char* what() const noexcept override { return "channel call failed"; }

private:
    std::int32_t m_number;
    QString m_description;
    bool m_system = false;
};
