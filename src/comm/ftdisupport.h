#pragma once
// FTDI devices as the tap channels see them. The driver lists one entry per port (a
// dual-port chip gives two entries whose descriptions end in " A" and " B"); a scan
// sorts the entries by description into the ports of the USB monitoring taps (A
// entries serve channel 1, B entries channel 2) and of the professional taps (one
// device with two inputs, ports 2 x index and 2 x index + 1).
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

// Status codes of FTDI listings (as the tap messages name them).
namespace ftdistatus {
constexpr std::int32_t kOk = 0;
constexpr std::int32_t kDeviceNotFound = 2;
constexpr std::int32_t kNoDrivers = 10001; // USB access cannot be used at all
} // namespace ftdistatus

struct FtdiListEntry {
    QString description;
    QString serialNumber;
};

// Lists the FTDI entries in the order the taps number them.
class FtdiDeviceLister {
public:
    virtual ~FtdiDeviceLister() = default;
    // A status code (ftdistatus); the entries are valid when it is kOk.
    virtual std::int32_t listDevices(std::vector<FtdiListEntry>& entries) = 0;
};

// The descriptions that tell tap ports apart (tuning options, read at every scan).
struct TapDescriptionTexts {
    QString a = QStringLiteral("Dual RS232 A");
    QString b = QStringLiteral("Dual RS232 B");
    QString pro = QStringLiteral("FT245R USB FIFO");
};

class ClFtdiSupport {
public:
    using DescriptionSource = std::function<TapDescriptionTexts()>;

    // Without a source the default descriptions are used.
    explicit ClFtdiSupport(FtdiDeviceLister& lister, DescriptionSource descriptions = {});

    // Scans and classifies all devices; returns the number of two-port taps.
    std::int32_t scanFtdiTapDevices();

    // Single listings; each records its status as the last FTDI error.
    std::int32_t GetFTDeviceCount();
    QString GetFTDeviceDescription(std::int32_t index);
    QString GetFTDeviceSerialNo(std::int32_t index);

    static QString getFtStatusText(std::int32_t status);
    void setFtLastError(const QString& functionName, std::int32_t status);

    // Results of the last scan.
    std::int32_t deviceCount() const { return m_deviceCount; }
    const QStringList& descriptions() const { return m_descriptions; }
    const QStringList& serialNumbers() const { return m_serialNumbers; }
    const QList<std::int32_t>& tapAList() const { return m_tapA; }
    const QList<std::int32_t>& tapBList() const { return m_tapB; }
    std::int32_t twoPortTapCount() const { return m_twoPortTaps; }
    const QList<std::int32_t>& professionalPortList() const { return m_proPorts; }

    QString lastFtError() const { return m_lastError; }
    QString lastDescription() const { return m_lastDescription; }
    QString lastSerialNumber() const { return m_lastSerialNumber; }

private:
    void clearResults();
    QString describeEntry(const char* function, std::int32_t index, bool serial);

    FtdiDeviceLister& m_lister;
    DescriptionSource m_descriptionSource;

    std::int32_t m_deviceCount = 0;
    QStringList m_descriptions;
    QStringList m_serialNumbers;
    QList<std::int32_t> m_tapA;
    QList<std::int32_t> m_tapB;
    std::int32_t m_twoPortTaps = 0;
    QList<std::int32_t> m_proPorts;
    QString m_lastError;
    QString m_lastDescription;
    QString m_lastSerialNumber;
};
