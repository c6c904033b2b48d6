/*
 * Asks the helper library for the connected FTDI devices and converts each to a list entry; on a
 * nonzero status the caller's list is left empty.
 */
#include "comm/libraryftdilister.h"

#include "platform/helperlib/helperlibrary.h"

std::int32_t LibraryFtdiLister::listDevices(std::vector<FtdiListEntry>& entries)
{
    entries.clear();
    std::vector<FtdiDeviceInfo> devices;
    const std::int32_t status = m_library.libListFtdiDevices(devices);
    if (status != 0)
        return status;
    entries.reserve(devices.size());
    for (const FtdiDeviceInfo& d : devices)
        entries.push_back({QString::fromStdString(d.description), QString::fromStdString(d.serialNumber)});
    return status;
}
