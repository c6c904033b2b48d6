/*
 * Sorts the listed FTDI entries into tap ports by comparing their descriptions with the wanted
 * texts, and answers single queries for a count, a description or a serial number. A scan takes
 * one listing and replaces the stored results as a whole. Each single query takes a new listing
 * and leaves the scan's lists alone. Both paths record the latest function name and status as the
 * last error, and both overwrite the last description and serial number.
 */
#include "comm/ftdisupport.h"

#include <exception>

ClFtdiSupport::ClFtdiSupport(FtdiDeviceLister& lister, DescriptionSource descriptions)
    : m_lister(lister), m_descriptionSource(std::move(descriptions))
{
}

QString ClFtdiSupport::getFtStatusText(std::int32_t status)
{
    // The status code is the index, so the order is fixed: 2 gives "Device Not Found". The bounds
    // tested below must match the table's length.
    static const char* const texts[] = {
        "",
        "Invalid Handle",
        "Device Not Found",
        "Device Not Opened",
        "General IO Error",
        "Insufficient Resources",
        "Invalid Parameter",
        "Invalid Baud Rate",
        "Device not opened for Erase",
        "Device not opened for Write",
        "Failed to write Device",
        "EEPROM read failed",
        "EEPROM write failed",
        "EEPROM erase failed",
        "EEPROM not present",
        "EEPROM not programmed",
        "Invalid Arguments",
        "not supported",
        "other error",
    };
    if (status >= 1 && status <= 18)
        return QString::fromLatin1(texts[status]);
    if (status == ftdistatus::kNoDrivers)
        return QStringLiteral("no FTDI drivers installed");
    // Success and unlisted codes have no text.
    return {};
}

void ClFtdiSupport::setFtLastError(const QString& functionName, std::int32_t status)
{
    // Successful calls are recorded too, as the name and a trailing blank, so a non-empty last
    // error does not by itself mean a failure.
    m_lastError = functionName + u' ' + getFtStatusText(status);
}

void ClFtdiSupport::clearResults()
{
    m_deviceCount = 0;
    m_descriptions.clear();
    m_serialNumbers.clear();
    m_tapA.clear();
    m_tapB.clear();
    m_twoPortTaps = 0;
    m_proPorts.clear();
}

// The whole scan works on one listing, so a device that comes or goes meanwhile cannot
// shift the indexes between the count and the descriptions.
std::int32_t ClFtdiSupport::scanFtdiTapDevices()
{
    // Read before the old results are cleared and outside the try block: an exception from the
    // source reaches the caller and leaves the previous scan intact.
    const TapDescriptionTexts wanted = m_descriptionSource ? m_descriptionSource() : TapDescriptionTexts{};
    clearResults();
    try {
        std::vector<FtdiListEntry> entries;
        const std::int32_t status = m_lister.listDevices(entries);
        setFtLastError(QStringLiteral("GetFTDeviceCount"), status);
        if (status != ftdistatus::kOk || entries.empty())
            return 0;
        m_deviceCount = static_cast<std::int32_t>(entries.size());
        for (std::int32_t index = 0; index < m_deviceCount; ++index) {
            const FtdiListEntry& e = entries[std::size_t(index)];
            setFtLastError(QStringLiteral("GetFTDeviceDescription"), ftdistatus::kOk);
            m_lastDescription = e.description;
            setFtLastError(QStringLiteral("GetFTDeviceSerialNo"), ftdistatus::kOk);
            m_lastSerialNumber = e.serialNumber;
            m_descriptions.append(e.description);
            m_serialNumbers.append(e.serialNumber);
            // The whole description must match. The position in the listing is stored, so "Dual
            // RS232 A" at 0 and "Dual RS232 B" at 1 give the lists {0} and {1} with the default
            // texts.
            if (e.description == wanted.a) {
                m_tapA.append(index);
            } else if (e.description == wanted.b) {
                m_tapB.append(index);
            } else if (e.description == wanted.pro) {
                // One entry stands for two inputs: index 3 gives ports 6 and 7.
                m_proPorts.append(2 * index);
                m_proPorts.append(2 * index + 1);
            }
        }
        // A two-port tap needs both halves, so two A entries and one B entry count as one tap.
        m_twoPortTaps = static_cast<std::int32_t>(std::min(m_tapA.size(), m_tapB.size()));
        return m_twoPortTaps;
    } catch (const std::exception&) {
        // The lister reports by status; only memory can run out here. The scan then finds
        // no taps and the open that asked for one reports it not found.
        clearResults();
        return 0;
    }
}

std::int32_t ClFtdiSupport::GetFTDeviceCount()
{
    std::vector<FtdiListEntry> entries;
    const std::int32_t status = m_lister.listDevices(entries);
    setFtLastError(QStringLiteral("GetFTDeviceCount"), status);
    return status == ftdistatus::kOk ? static_cast<std::int32_t>(entries.size()) : 0;
}

QString ClFtdiSupport::describeEntry(const char* function, std::int32_t index, bool serial)
{
    std::vector<FtdiListEntry> entries;
    std::int32_t status = m_lister.listDevices(entries);
    // An index outside the new listing becomes an ordinary status. With two entries, index 2
    // yields "GetFTDeviceDescription Device Not Found" as the description, but an empty serial
    // number.
    if (status == ftdistatus::kOk && (index < 0 || std::size_t(index) >= entries.size()))
        status = ftdistatus::kDeviceNotFound;
    setFtLastError(QString::fromLatin1(function), status);
    QString& last = serial ? m_lastSerialNumber : m_lastDescription;
    if (status == ftdistatus::kOk) {
        const FtdiListEntry& e = entries[std::size_t(index)];
        last = serial ? e.serialNumber : e.description;
        return last;
    }
    last.clear();
    // A failed description reads as the error text, which matches no tap description.
    if (serial || status == ftdistatus::kNoDrivers)
        return {};
    return m_lastError;
}

QString ClFtdiSupport::GetFTDeviceDescription(std::int32_t index)
{
    return describeEntry("GetFTDeviceDescription", index, false);
}

QString ClFtdiSupport::GetFTDeviceSerialNo(std::int32_t index)
{
    return describeEntry("GetFTDeviceSerialNo", index, true);
}
