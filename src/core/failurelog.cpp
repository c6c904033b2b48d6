/*
 * Prints one line for a passed-over failure, then lets the caller carry on.
 */
#include "core/failurelog.h"

#include <cstdio>

void logPassedOverFailure(const QString& doing, const std::exception& error)
{
    std::fprintf(stderr, "%s failed: %s\n", qPrintable(doing), error.what());
}
