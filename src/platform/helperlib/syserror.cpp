/*
 * Stores one errno per thread; it stays until that thread's next failure.
 */
#include "syserror.h"

#include "libresult.h"

namespace {
thread_local int t_lastError = 0;
}

std::int32_t systemErrorResult(int err)
{
    t_lastError = err;
    return LIB_SYSTEMERROR;
}

int lastSystemError() { return t_lastError; }
