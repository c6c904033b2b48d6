#pragma once
// The program's binding to the helper library: the start-up check of its presence and
// version, its clock, and the texts of its result codes. It carries the library object
// that the engine, its channels and its receive queue use.
#include "platform/helperlib/rxrecord.h"

#include <QString>

#include <cstdint>
#include <memory>

class HelperLibrary;

// The version, clock and error calls of the library, so that a test can stand in for
// another version or a clock that fails.
class HelperLibraryFunctions {
public:
    virtual ~HelperLibraryFunctions() = default;
    virtual std::int32_t libInit() = 0;
    virtual std::int32_t libInitHiresTime(std::int32_t mode) = 0;
    virtual std::int32_t libGetHiresTime(LibSystemTime* time) = 0;
    virtual std::int32_t SioSystemError(char* buffer, std::int32_t size) = 0;
};

class HelperLibraryBinding {
public:
    // Required: 2.4.4 up to 2.4.255.
    static constexpr std::int32_t kRequiredVersion = 132100;
    static constexpr const char* kLibraryFileName = "TrvFctLb.dll";

    // library outlives the binding; standIn (tests), when given, answers the version,
    // clock and error calls instead of the library and must outlive it too.
    explicit HelperLibraryBinding(HelperLibrary& library, HelperLibraryFunctions* standIn = nullptr);
    ~HelperLibraryBinding();
    HelperLibraryBinding(const HelperLibraryBinding&) = delete;
    HelperLibraryBinding& operator=(const HelperLibraryBinding&) = delete;

    HelperLibrary& library() const { return m_library; }
    HelperLibraryFunctions& functions() const { return *m_functions; }

    // Checks the version, starts the clock; sets helperLibraryOk and helperLibraryError.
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
    HelperLibrary& m_library;
    std::unique_ptr<HelperLibraryFunctions> m_ownFunctions;
    HelperLibraryFunctions* m_functions;
    bool m_helperLibraryOk = false;
    QString m_helperLibraryError;
    LibSystemTime m_timeBlock;
};
