#pragma once
// A pipe client on a Unix-domain stream socket. Mode 0 reads and writes, mode 1 only
// reads (our sending direction is shut down), mode 2 only writes (the receiving
// direction is shut down). A server that goes away gives one I/O-error record.
#include "platform/helperlib/libdevice.h"

#include <memory>
#include <string>

class PipeClient : public LibDevice {
public:
    enum Mode : std::int32_t { ReadWrite = 0, ReadOnly = 1, WriteOnly = 2 };

    // The socket path of a pipe name as the engine passes it (with or without the
    // "\\.\pipe\" prefix): a name starting with "/" is the path itself; any other
    // name (no "/" in it) lives in $XDG_RUNTIME_DIR, else in /tmp. "" when invalid.
    static std::string socketPath(const std::string& pipeName);

    static std::int32_t connect(const std::string& pipeName, int queueId, std::int32_t mode, RxQueue& rx,
                                const HiresClock& clock, std::unique_ptr<PipeClient>& client);
    ~PipeClient() override;

    std::int32_t transmit(const std::int16_t* codes, std::int32_t count) override;
    void close();

protected:
    bool writePiece(const std::uint8_t* data, std::size_t count) override;

private:
    PipeClient(int fd, int queueId, std::int32_t mode, RxQueue& rx, const HiresClock& clock);
    void readerLoop();

    int m_fd = -1;
    std::int32_t m_mode = ReadWrite;
};
