#pragma once

#include "HAL/Platform.h"

/**
 * An operating-system object behind an opaque handle (a pipe end, a process, a pseudo console).
 * Handle-based calls receive it as a void*; the ones that read or write a pipe ask it for the file
 * descriptor it stands for.
 */
class CORE_API FPlatformHandle
{
public:
    virtual ~FPlatformHandle();

    /** The file descriptor read or written through this handle, -1 when it has none. */
    virtual int32 GetDescriptor() const { return -1; }
};
