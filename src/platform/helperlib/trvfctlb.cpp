#include "trvfctlb.h"

#include "core/checksum.h"

#include "helperlibrary.h"
#include "serialport.h"
#include "syserror.h"

#include <sys/ioctl.h>

#include <cstring>

namespace {

HelperLibrary& lib() { return HelperLibrary::instance(); }

bool validQueue(std::int32_t queueId) { return queueId >= 0 && queueId <= 32767; }

std::int32_t inputLine(std::int32_t port, int bit)
{
    SerialPort* p = lib().port(port);
    return p ? p->inputLine(bit) : SIO_BADPORT;
}

std::int32_t outputLine(std::int32_t port, int bit, std::int32_t command)
{
    SerialPort* p = lib().port(port);
    if (!p)
        return SIO_BADPORT;
    if (command != 'S' && command != 'C')
        return LIB_RANGE;
    return p->setOutputLine(bit, command == 'S');
}

} // namespace

std::int32_t libInit() { return HelperLibrary::kVersion; }

std::int32_t libInitHiresTime(std::int32_t)
{
    lib().clock().restart();
    return 0;
}

std::int32_t libGetHiresTime(LibSystemTime* time)
{
    if (!time)
        return 0;
    *time = lib().clock().now();
    return 1;
}

std::int32_t SioWinError(char* buffer, std::int32_t size)
{
    const int err = lastSystemError();
    if (buffer && size > 0) {
        char text[256];
        const char* message = ::strerror_r(err, text, sizeof text);
        std::strncpy(buffer, message, static_cast<std::size_t>(size - 1));
        buffer[size - 1] = '\0';
    }
    return err;
}

std::int32_t libRXQueueRead(std::int16_t* record) { return record ? lib().rxQueue().read(record) : LIB_RANGE; }

std::int32_t libRXQueueStatus() { return lib().rxQueue().status(); }

std::int32_t libRXQueueBytes() { return static_cast<std::int32_t>(lib().rxQueue().dataWords()); }

std::int32_t libRXQueueErase()
{
    lib().rxQueue().erase();
    return 0;
}

std::int32_t libRXQueueWriteBytes(const std::uint8_t* bytes, std::int32_t count, std::int32_t queueId)
{
    if (!bytes || count < 1 || count > kRxRecordMaxData || !validQueue(queueId))
        return LIB_RANGE;
    return lib().rxQueue().pushBytes(static_cast<std::int16_t>(queueId), lib().clock().now(), 0, bytes,
                                     static_cast<std::size_t>(count))
               ? 1
               : 0;
}

std::int32_t libRXQueueWriteWordsAndTime(const std::int16_t* words, std::int32_t count, std::int32_t queueId)
{
    if (!words || count < 0 || count > kRxRecordMaxData || !validQueue(queueId))
        return LIB_RANGE;
    LibSystemTime t;
    t.year = words[0];
    t.month = words[1];
    t.day = words[2];
    t.hour = words[3];
    t.minute = words[4];
    t.second = words[5];
    t.milliseconds = words[6];
    return lib().rxQueue().pushWords(static_cast<std::int16_t>(queueId), t, static_cast<std::uint16_t>(words[7]),
                                     words + 8, static_cast<std::size_t>(count))
               ? 1
               : 0;
}

int libRXQueueWakeHandle() { return lib().rxQueue().wakeDescriptor(); }

std::int32_t libTXQueueWrite(std::int32_t port, const std::int16_t* codes, std::int32_t count, std::int32_t queueId)
{
    return lib().transmit(port, codes, count, queueId);
}

std::int32_t libTXQueueStatus(std::int32_t queueId) { return lib().transmitPending(queueId); }

std::int32_t libPortTXBytes(std::int32_t port)
{
    SerialPort* p = lib().port(port);
    if (!p)
        return 0;
    const std::int32_t n = p->driverTransmitBytes();
    return n < 0 ? 0 : n;
}

std::int32_t SioResetExt(std::int32_t port, std::int32_t, std::int32_t, std::int32_t baud, std::int32_t parity,
                         std::int32_t stopBits, std::int32_t dataBits, std::int32_t parityErrorChar,
                         std::int32_t flowControl)
{
    if (parityErrorChar < 0 || parityErrorChar > 255)
        return LIB_RANGE;
    SerialLineSettings s;
    s.baud = baud;
    s.lineFormat = baud != 0;
    s.parity = parity;
    s.stopBits = stopBits;
    s.dataBits = dataBits;
    s.parityErrorChar = static_cast<std::uint8_t>(parityErrorChar);
    s.flowControl = flowControl;
    return lib().openPort(port, s);
}

std::int32_t SioParmsExt(std::int32_t port, std::int32_t parity, std::int32_t stopBits, std::int32_t dataBits,
                         std::int32_t parityErrorChar, std::int32_t flowControl)
{
    SerialPort* p = lib().port(port);
    if (!p)
        return SIO_BADPORT;
    if (parityErrorChar < 0 || parityErrorChar > 255)
        return LIB_RANGE;
    return p->setLineFormat(parity, stopBits, dataBits, static_cast<std::uint8_t>(parityErrorChar), flowControl);
}

std::int32_t SioBaud(std::int32_t port, std::int32_t baud)
{
    SerialPort* p = lib().port(port);
    return p ? p->setBaud(baud) : SIO_BADPORT;
}

std::int32_t SioDone(std::int32_t port) { return lib().closePort(port); }

std::int32_t SioRxQue(std::int32_t port)
{
    SerialPort* p = lib().port(port);
    return p ? p->directAvailable() : SIO_BADPORT;
}

std::int32_t SioGets(std::int32_t port, char* buffer, std::int32_t count)
{
    SerialPort* p = lib().port(port);
    if (!p)
        return SIO_BADPORT;
    if (!buffer)
        return LIB_RANGE;
    return p->directRead(buffer, count);
}

std::int32_t SioCTS(std::int32_t port) { return inputLine(port, TIOCM_CTS); }
std::int32_t SioDSR(std::int32_t port) { return inputLine(port, TIOCM_DSR); }
std::int32_t SioDCD(std::int32_t port) { return inputLine(port, TIOCM_CAR); }
std::int32_t SioRI(std::int32_t port) { return inputLine(port, TIOCM_RNG); }
std::int32_t SioRTS(std::int32_t port, std::int32_t command) { return outputLine(port, TIOCM_RTS, command); }
std::int32_t SioDTR(std::int32_t port, std::int32_t command) { return outputLine(port, TIOCM_DTR, command); }

std::int32_t SioBrkSig(std::int32_t port, std::int32_t command)
{
    SerialPort* p = lib().port(port);
    if (!p)
        return SIO_BADPORT;
    if (command != 'A' && command != 'C')
        return LIB_RANGE;
    return p->setBreak(command == 'A');
}

std::int32_t libInitQueueing(std::int32_t port, std::int32_t queueId, std::int32_t flags, std::int32_t,
                             std::int32_t waitMs)
{
    return lib().startQueueing(port, queueId, flags, waitMs);
}

std::int32_t libInitFTDIMonitor(std::int32_t tapNumber, std::int32_t queueId, std::int32_t, std::int32_t baud,
                                std::int32_t parity, std::int32_t stopBits, std::int32_t dataBits, std::int32_t)
{
    return lib().openFtdiTap(tapNumber, queueId, baud, parity, stopBits, dataBits);
}

std::int32_t libCloseFTDIMonitor(std::int32_t queueId) { return lib().closeFtdiTap(queueId); }

std::int32_t libInitProMonitor(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                               std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t)
{
    return TAP_NOTFOUND;
}

std::int32_t libCloseProMonitor(std::int32_t) { return LIB_OK; }

std::int32_t libInitPipeClient(const std::string& pipePath, std::int32_t queueId, std::int32_t mode, std::int32_t)
{
    return lib().openPipe(pipePath, queueId, mode);
}

std::int32_t libClosePipeClient(std::int32_t queueId) { return lib().closePipe(queueId); }

std::int32_t libInitHidDevice(std::int32_t queueId, std::int32_t, std::uint8_t reportId, std::int32_t reportLength,
                              std::int32_t dataOnly, std::int32_t vendorId, std::int32_t productId,
                              std::string& devicePath)
{
    return lib().openHid(queueId, reportId, reportLength, dataOnly != 0, vendorId, productId, devicePath);
}

std::int32_t libCloseHidDevice(std::int32_t queueId) { return lib().closeHid(queueId); }

std::int32_t libCalcCRC(std::int16_t width, std::int32_t poly, std::int32_t init, std::int32_t xorOut,
                        std::int16_t reflectIn, std::int16_t reflectOut, const std::int16_t* codes,
                        std::int32_t first, std::int32_t last)
{
    return calcCRC(width, static_cast<std::uint32_t>(poly), static_cast<std::uint32_t>(init),
                   static_cast<std::uint32_t>(xorOut), reflectIn != 0, reflectOut != 0, codes, first, last);
}

ComPortMap& libComPortMap() { return lib().comPortMap(); }

std::int32_t libListFtdiDevices(std::vector<FtdiDeviceInfo>& devices) { return lib().ftdiBackend().list(devices); }
