#pragma once
// An open COM port. Until queueing starts it is read directly (directAvailable and
// directRead); with queueing a reader thread turns what arrives into records, a writer
// thread drains the transmit queue and, when asked, a watcher reports modem-line
// changes (TIOCMIWAIT, polling where the driver lacks it). A device that fails (EIO,
// ENODEV, hang-up) gives one I/O-error record and is reopened when it comes back.
#include "platform/helperlib/libdevice.h"
#include "platform/helperlib/serialline.h"
#include "platform/helperlib/serialrecordbuilder.h"

#include <memory>
#include <mutex>
#include <string>

class SerialPort : public LibDevice {
public:
    static std::int32_t open(const std::string& path, const SerialLineSettings& settings, RxQueue& rx,
                             const HiresClock& clock, std::unique_ptr<SerialPort>& port);
    ~SerialPort() override;

    const std::string& path() const { return m_path; }

    std::int32_t setLineFormat(std::int32_t parity, std::int32_t stopBits, std::int32_t dataBits,
                               std::uint8_t parityErrorChar, std::int32_t flowControl);
    std::int32_t setBaud(std::int32_t baud);

    // Starts the threads; the port's records carry queueId as source.
    std::int32_t startQueueing(int queueId, std::int32_t flags, std::int32_t waitMs);
    bool queueing() const { return queueId() > 0; }

    // Direct reading (no queueing): decoded bytes waiting (at most kRxRecordMaxData),
    // and taking them.
    std::int32_t directAvailable();
    std::int32_t directRead(char* buffer, std::int32_t count);

    // A TIOCM_* input line: 1 on, 0 off, negative on failure.
    std::int32_t inputLine(int tiocmBit);
    std::int32_t setOutputLine(int tiocmBit, bool on);
    std::int32_t setBreak(bool on);
    std::int32_t driverTransmitBytes();

    // Stops every thread and closes the device.
    void close();

protected:
    bool writePiece(const std::uint8_t* data, std::size_t count) override;
    void wakeThreads() override;

private:
    SerialPort(const std::string& path, int fd, const SerialLineSettings& settings, RxQueue& rx,
               const HiresClock& clock);
    std::int32_t applySettings(const SerialLineSettings& s);
    void readerLoop();
    void modemLoop();
    bool waitForDevice();
    void checkCounters(SerialCounters& last, const LibSystemTime& time);

    std::string m_path;
    int m_fd = -1;
    std::mutex m_settingsMutex;
    SerialLineSettings m_settings;
    SerialRecordBuilder m_builder;
    std::vector<std::uint8_t> m_direct;
    std::atomic<bool> m_rtsToggle{false};
    bool m_driverRtsOnSend = false;
    std::int32_t m_flags = 0;
    int m_waitMs = 20;
    std::thread::native_handle_type m_modemThread{};
    std::atomic<bool> m_modemRunning{false};
};
