/*
 * Free functions that hand their arguments unchanged to the HelperLibrary object from instance()
 * and return its result as it is. They hold no state and do no checking or locking, so ranges,
 * null pointers and call order are matters for the members behind them. All callers work on the
 * same object and so share its ports and queues. The exception is libCalcCRC, which needs no
 * library object and converts its arguments for calcCRC. A changed signature has to be carried
 * through the header, the forwarder and the member.
 */
#include "trvfctlb.h"

#include "core/checksum.h"

#include "helperlibrary.h"

// The calls act on the library of this process.
namespace {
HelperLibrary& lib() { return HelperLibrary::instance(); }
} // namespace

// The member has the same name as the free function. Without the lib() in front, the call would
// find the free function again and recurse without end; this holds for the other forwarders of
// this form too.
std::int32_t libInit() { return lib().libInit(); }
std::int32_t libInitHiresTime(std::int32_t mode) { return lib().libInitHiresTime(mode); }
std::int32_t libGetHiresTime(LibSystemTime* time) { return lib().libGetHiresTime(time); }
// Ask on the thread whose call failed, before another system failure there: the errno is kept per
// thread, so a different thread would see its own value.
std::int32_t SioSystemError(char* buffer, std::int32_t size) { return lib().SioSystemError(buffer, size); }

// No buffer size goes along, so the caller must provide room for a whole record.
std::int32_t libRXQueueRead(std::int16_t* record) { return lib().libRXQueueRead(record); }
std::int32_t libRXQueueStatus() { return lib().libRXQueueStatus(); }
std::int32_t libRXQueueBytes() { return lib().libRXQueueBytes(); }
std::int32_t libRXQueueErase() { return lib().libRXQueueErase(); }

std::int32_t libRXQueueWriteBytes(const std::uint8_t* bytes, std::int32_t count, std::int32_t queueId)
{
    return lib().libRXQueueWriteBytes(bytes, count, queueId);
}

std::int32_t libRXQueueWriteWordsAndTime(const std::int16_t* words, std::int32_t count, std::int32_t queueId)
{
    return lib().libRXQueueWriteWordsAndTime(words, count, queueId);
}

int libRXQueueWakeHandle() { return lib().libRXQueueWakeHandle(); }

// port comes first and queueId last, both plain 32-bit integers, so swapped arguments still
// compile.
std::int32_t libTXQueueWrite(std::int32_t port, const std::int16_t* codes, std::int32_t count, std::int32_t queueId)
{
    return lib().libTXQueueWrite(port, codes, count, queueId);
}

std::int32_t libTXQueueStatus(std::int32_t queueId) { return lib().libTXQueueStatus(queueId); }
std::int32_t libPortTXBytes(std::int32_t port) { return lib().libPortTXBytes(port); }

// All nine parameters have the same type and the compiler cannot catch a wrong order. Note that
// stopBits comes before dataBits.
std::int32_t SioResetExt(std::int32_t port, std::int32_t rxBufferSize, std::int32_t txBufferSize, std::int32_t baud,
                         std::int32_t parity, std::int32_t stopBits, std::int32_t dataBits,
                         std::int32_t parityErrorChar, std::int32_t flowControl)
{
    return lib().SioResetExt(port, rxBufferSize, txBufferSize, baud, parity, stopBits, dataBits, parityErrorChar,
                             flowControl);
}

// Same order of line-format arguments as SioResetExt, but without buffer sizes and baud rate.
std::int32_t SioParmsExt(std::int32_t port, std::int32_t parity, std::int32_t stopBits, std::int32_t dataBits,
                         std::int32_t parityErrorChar, std::int32_t flowControl)
{
    return lib().SioParmsExt(port, parity, stopBits, dataBits, parityErrorChar, flowControl);
}

std::int32_t SioBaud(std::int32_t port, std::int32_t baud) { return lib().SioBaud(port, baud); }
std::int32_t SioDone(std::int32_t port) { return lib().SioDone(port); }
std::int32_t SioRxQue(std::int32_t port) { return lib().SioRxQue(port); }
std::int32_t SioGets(std::int32_t port, char* buffer, std::int32_t count) { return lib().SioGets(port, buffer, count); }
std::int32_t SioCTS(std::int32_t port) { return lib().SioCTS(port); }
std::int32_t SioDSR(std::int32_t port) { return lib().SioDSR(port); }
std::int32_t SioDCD(std::int32_t port) { return lib().SioDCD(port); }
std::int32_t SioRI(std::int32_t port) { return lib().SioRI(port); }
std::int32_t SioRTS(std::int32_t port, std::int32_t command) { return lib().SioRTS(port, command); }
std::int32_t SioDTR(std::int32_t port, std::int32_t command) { return lib().SioDTR(port, command); }
std::int32_t SioBrkSig(std::int32_t port, std::int32_t command) { return lib().SioBrkSig(port, command); }

std::int32_t libInitQueueing(std::int32_t port, std::int32_t queueId, std::int32_t flags, std::int32_t reserved,
                             std::int32_t waitMs)
{
    return lib().libInitQueueing(port, queueId, flags, reserved, waitMs);
}

std::int32_t libInitFTDIMonitor(std::int32_t tapNumber, std::int32_t queueId, std::int32_t reserved, std::int32_t baud,
                                std::int32_t parity, std::int32_t stopBits, std::int32_t dataBits,
                                std::int32_t parityErrorChar)
{
    return lib().libInitFTDIMonitor(tapNumber, queueId, reserved, baud, parity, stopBits, dataBits, parityErrorChar);
}

// Goes by the queueId given at the start, not by the tapNumber.
std::int32_t libCloseFTDIMonitor(std::int32_t queueId) { return lib().libCloseFTDIMonitor(queueId); }

std::int32_t libInitProMonitor(std::int32_t device, std::int32_t queueOdd, std::int32_t queueEven,
                               std::int32_t reserved, std::int32_t baud, std::int32_t parity, std::int32_t stopBits,
                               std::int32_t dataBits, std::int32_t parityErrorChar, std::int32_t lineMode,
                               std::int32_t timeMode)
{
    return lib().libInitProMonitor(device, queueOdd, queueEven, reserved, baud, parity, stopBits, dataBits,
                                   parityErrorChar, lineMode, timeMode);
}

// Goes by device, since one monitor is started with two queue numbers; the FTDI, pipe and HID
// close calls take a queueId instead.
std::int32_t libCloseProMonitor(std::int32_t device) { return lib().libCloseProMonitor(device); }

std::int32_t libInitPipeClient(const std::string& pipePath, std::int32_t queueId, std::int32_t mode,
                               std::int32_t reserved)
{
    return lib().libInitPipeClient(pipePath, queueId, mode, reserved);
}

std::int32_t libClosePipeClient(std::int32_t queueId) { return lib().libClosePipeClient(queueId); }

// devicePath is a non-const reference, so the caller must pass a string variable, which the
// library can change.
std::int32_t libInitHidDevice(std::int32_t queueId, std::int32_t reserved, std::uint8_t reportId,
                              std::int32_t reportLength, std::int32_t dataOnly, std::int32_t vendorId,
                              std::int32_t productId, std::string& devicePath)
{
    return lib().libInitHidDevice(queueId, reserved, reportId, reportLength, dataOnly, vendorId, productId,
                                  devicePath);
}

std::int32_t libCloseHidDevice(std::int32_t queueId) { return lib().libCloseHidDevice(queueId); }

std::int32_t libCalcCRC(std::int16_t width, std::int32_t poly, std::int32_t init, std::int32_t xorOut,
                        std::int16_t reflectIn, std::int16_t reflectOut, const std::int16_t* codes,
                        std::int32_t first, std::int32_t last)
{
    // The casts keep the bit pattern, so callers can pass 32-bit values through signed parameters:
    // an init of -1 arrives as 0xFFFFFFFF. Any nonzero reflect value counts as true, so -1 works
    // as well as 1.
    return calcCRC(width, static_cast<std::uint32_t>(poly), static_cast<std::uint32_t>(init),
                   static_cast<std::uint32_t>(xorOut), reflectIn != 0, reflectOut != 0, codes, first, last);
}

// Hands out a reference, not a copy, so changes made through it act on the library's map itself.
ComPortMap& libComPortMap() { return lib().comPortMap(); }

std::int32_t libListFtdiDevices(std::vector<FtdiDeviceInfo>& devices) { return lib().libListFtdiDevices(devices); }
