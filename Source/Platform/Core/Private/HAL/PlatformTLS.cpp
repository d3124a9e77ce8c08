#include "HAL/PlatformTLS.h"

#include <sys/syscall.h>
#include <unistd.h>

uint32 FPlatformTLS::GetCurrentThreadId()
{
    // The kernel id is stable for the thread's life; caching it avoids a syscall per call.
    thread_local const uint32 ThreadId = static_cast<uint32>(syscall(SYS_gettid));
    return ThreadId;
}
