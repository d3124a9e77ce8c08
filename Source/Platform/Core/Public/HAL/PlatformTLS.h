#pragma once

#include "HAL/Platform.h"

struct CORE_API FPlatformTLS
{
    // The kernel's id of the calling thread (never 0).
    static uint32 GetCurrentThreadId();
};
