#pragma once
// One input of the USB monitoring tap: a port of an FTDI adapter that only listens.
// A reader thread puts what it receives into the receive queue under the tap's queue
// number; the tap sends nothing.
#include "platform/helperlib/ftdibackend.h"
#include "platform/helperlib/libdevice.h"

#include <memory>

class FtdiTap : public LibDevice {
public:
    FtdiTap(std::unique_ptr<FtdiPort> port, int queueId, RxQueue& rx, const HiresClock& clock);
    ~FtdiTap() override;

    std::int32_t transmit(const std::int16_t* codes, std::int32_t count) override;
    void close();

private:
    void readerLoop();

    std::unique_ptr<FtdiPort> m_port;
};
