// FTDI listing through the helper library.
#include "comm/ftdisupport.h"

#include "platform/helperlib/helperlibrary.h"

namespace {

class LibraryFtdiLister : public FtdiDeviceLister {
public:
    std::int32_t listDevices(std::vector<FtdiListEntry>& entries) override
    {
        entries.clear();
        std::vector<FtdiDeviceInfo> devices;
        const std::int32_t status = HelperLibrary::instance().libListFtdiDevices(devices);
        if (status != 0)
            return status;
        entries.reserve(devices.size());
        for (const FtdiDeviceInfo& d : devices)
            entries.push_back({QString::fromStdString(d.description), QString::fromStdString(d.serialNumber)});
        return status;
    }
};

} // namespace

FtdiDeviceLister& libraryFtdiLister()
{
    static LibraryFtdiLister lister;
    return lister;
}
