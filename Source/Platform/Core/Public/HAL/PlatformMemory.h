#pragma once

// Memory services of the platform that the layer's image code uses.

#include "HAL/Platform.h"

struct CORE_API FPlatformMemory
{
    /**
     * Asks the kernel to map every whole page of [Data, Data + Bytes) for writing now, in one call.
     * A page written for the first time otherwise costs a fault of its own, which on a virtual
     * machine is far dearer than the write (a fresh window-sized float image is thousands of
     * pages). Small ranges and kernels without the request are left to fault as usual.
     */
    static void PrefaultForWrite(void* Data, SIZE_T Bytes);
};
