#pragma once
// The program's binding to the helper library: the start-up check of its presence and
// version, its clock, and the texts of its result codes.
#include "platform/helperlib/rxrecord.h"

#include <QString>

#include <cstdint>

// The library functions used here, so a test can stand in for a missing library
// (a call that throws) or another version.
class HelperLibraryFunctions {
public:
    virtual ~HelperLibraryFunctions() = default;
    virtual std::int32_t libInit() = 0;
    virtual std::int32_t libInitHiresTime(std::int32_t mode) = 0;
    virtual std::int32_t libGetHiresTime(LibSystemTime* time) = 0;
    virtual std::int32_t SioWinError(char* buffer, std::int32_t size) = 0;

    // The library this program is built with.
    static HelperLibraryFunctions& linked();
};

class HelperLibraryBinding {
public:
    // Required: 2.4.4 up to 2.4.255.
    static constexpr std::int32_t kRequiredVersion = 132100;
    static constexpr const char* kLibraryFileName = "TrvFctLb.dll";

    explicit HelperLibraryBinding(HelperLibraryFunctions& functions = HelperLibraryFunctions::linked());

    // Checks presence and version, starts the clock; sets helperLibraryOk and
    // helperLibraryError.
    bool checkHelperLibrary();
    // Reads the clock into the current time block; false (block unchanged) on failure.
    bool readHiresTime();
    // Restarts the clock from the wall-clock time (each communication start).
    void restartHiresTime();
    // Text of a library result code.
    QString getSerialErrorText(std::int32_t code);

    bool helperLibraryOk() const { return m_helperLibraryOk; }
    const QString& helperLibraryError() const { return m_helperLibraryError; }
    const LibSystemTime& currentTimeBlock() const { return m_timeBlock; }

private:
    HelperLibraryFunctions& m_functions;
    bool m_helperLibraryOk = false;
    QString m_helperLibraryError;
    LibSystemTime m_timeBlock;
};
