/*
 * Declares an FTDI lister that borrows its helper library by reference, so the library must
 * outlive the lister.
 */
#pragma once
// FTDI listing through a helper library.
#include "comm/ftdisupport.h"

class HelperLibrary;

class LibraryFtdiLister : public FtdiDeviceLister {
public:
    explicit LibraryFtdiLister(HelperLibrary& library) : m_library(library) {}
    std::int32_t listDevices(std::vector<FtdiListEntry>& entries) override;

private:
    HelperLibrary& m_library;
};
