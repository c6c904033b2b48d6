#include "comm/helperlibrarybinding.h"

#include "model/serialvocabulary.h"
#include "platform/helperlib/helperlibrary.h"
#include "platform/system/systemerror.h"

namespace {

// The calls of the library object itself.
class LibraryFunctions : public HelperLibraryFunctions {
public:
    explicit LibraryFunctions(HelperLibrary& library) : m_library(library) {}
    std::int32_t libInit() override { return m_library.libInit(); }
    std::int32_t libInitHiresTime(std::int32_t mode) override { return m_library.libInitHiresTime(mode); }
    std::int32_t libGetHiresTime(LibSystemTime* time) override { return m_library.libGetHiresTime(time); }
    std::int32_t SioSystemError(char* buffer, std::int32_t size) override
    {
        return m_library.SioSystemError(buffer, size);
    }

private:
    HelperLibrary& m_library;
};

// The classic number-to-text conversion: a blank in place of the sign of zero and
// positive numbers.
QString classicNumberText(std::int32_t n)
{
    // 7 becomes " 7" and -7 stays "-7", so an unknown code 7 reads "Error code" followed by two
    // blanks and the number.
    return n < 0 ? QString::number(n) : QLatin1Char(' ') + QString::number(n);
}

} // namespace

HelperLibraryBinding::HelperLibraryBinding(HelperLibrary& library, HelperLibraryFunctions* standIn)
    : m_library(library), m_ownFunctions(standIn ? nullptr : std::make_unique<LibraryFunctions>(library)),
      m_functions(standIn ? standIn : m_ownFunctions.get())
{
}

HelperLibraryBinding::~HelperLibraryBinding() = default;

bool HelperLibraryBinding::checkHelperLibrary()
{
    m_helperLibraryError.clear();
    const std::int32_t version = m_functions->libInit();
    // The clock is started whatever the version turns out to be.
    m_functions->libInitHiresTime(0);
    const std::uint32_t v = static_cast<std::uint32_t>(version);
    // The low byte holds the last part of the version and the two bytes above it the first parts:
    // 2.4 is 2 * 256 + 4 = 516, and 2.4.4 is 516 * 256 + 4 = 132100. 2.4.3 fails on the low byte,
    // 2.5.0 on the 516. The top byte is ignored.
    m_helperLibraryOk = ((v >> 8) & 0xFFFF) == 516 && (v & 0xFF) >= 4;
    if (!m_helperLibraryOk) {
        m_helperLibraryError = QStringLiteral("Wrong version of '") + QLatin1String(kLibraryFileName) +
                               QStringLiteral("'. Required version is ") + formatLibraryVersion(kRequiredVersion) +
                               QStringLiteral(", but the file has ") + formatLibraryVersion(version) +
                               QStringLiteral(".");
        return false;
    }
    return true;
}

bool HelperLibraryBinding::readHiresTime()
{
    // The library writes into a copy, so a failed call, reported as 0, cannot leave the current
    // block half changed.
    LibSystemTime block = m_timeBlock;
    if (m_functions->libGetHiresTime(&block) == 0)
        return false;
    m_timeBlock = block;
    return true;
}

void HelperLibraryBinding::restartHiresTime() { m_functions->libInitHiresTime(0); }

QString HelperLibraryBinding::getSerialErrorText(std::int32_t code)
{
    switch (code) {
    case -1: return QStringLiteral("Invalid COM port name");
    case -2: return QStringLiteral("COM port already open");
    case -3: return QStringLiteral("Cannot open COM port");
    case -4: return QStringLiteral("Unable to allocate memory");
    case -5: return QStringLiteral("Error in default parameters");
    case -10: return QStringLiteral("Hardware not present");
    case -11: return QStringLiteral("Unsupported byte size");
    case -12: return QStringLiteral("Unsupported baud rate");
    case -100: return QStringLiteral("No data");
    case -101: return QStringLiteral("Parameter out of range");
    case -105: return QStringLiteral("Cannot allocate memory for buffers");
    case -106: return QStringLiteral("Cannot start thread");
    case -103: {
        // One byte more than the size passed on, and zeroed, so the text stays terminated even if
        // all 120 bytes are filled.
        char buffer[121] = {};
        const std::int32_t n = m_functions->SioSystemError(buffer, 120);
        // The number is this system's errno and the text its own: numbers that mean
        // something else on another system get no text of that system.
        return systemErrorMessage(n, QString::fromLocal8Bit(buffer));
    }
    default: return QStringLiteral("Error code ") + classicNumberText(code);
    }
}
