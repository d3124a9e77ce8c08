#include "HAL/PlatformMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

void FPlatformMemory::PrefaultForWrite(void* Data, SIZE_T Bytes)
{
    // Below this the faults cost less than the call.
    constexpr SIZE_T MinBytes = 1u << 20;
    if (Data == nullptr || Bytes < MinBytes)
    {
        return;
    }
    const uintptr_t PageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t Start = (reinterpret_cast<uintptr_t>(Data) + PageSize - 1) & ~(PageSize - 1);
    const uintptr_t End = (reinterpret_cast<uintptr_t>(Data) + Bytes) & ~(PageSize - 1);
    if (End > Start)
    {
        // A kernel older than 5.14 refuses the request; the pages then fault one by one.
        madvise(reinterpret_cast<void*>(Start), End - Start, MADV_POPULATE_WRITE);
    }
}
