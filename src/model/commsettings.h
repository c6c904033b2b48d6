#pragma once
// The project's communication settings, the one record that the options store, the
// project file, the dialogs and the engine share. It lives here, below the options
// store, because the engine builds the channels' settings texts from it.
#include <QString>

#include <cstdint>

struct CommSettings {
    std::int32_t CommType = 0;            // 0 Send/Receive, 1 Monitoring
    QString CommChannelA = QStringLiteral("COM1");
    QString CommChannelB = QStringLiteral("COM2");
    std::int32_t CommSpeed = 9600;        // 0: no line settings
    std::int32_t CommParity = 2;          // index of the parity names ("None")
    std::int32_t CommParErrChar = 63;     // 0..255
    std::int32_t CommDataBits = 4;        // index of the data-bits names ("8")
    std::int32_t CommStopBits = 0;        // index of the stop-bits names ("1")
    std::int32_t CommFlowControl = 0;     // index of the flow-control names
    std::int32_t QuorrelSignalingLevel = 0;
    QString ChannelAliasA;
    QString ChannelAliasB;

    bool operator==(const CommSettings&) const = default;
};
