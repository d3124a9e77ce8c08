#pragma once

#include "HAL/Platform.h"

class FEvent;
class FString;
template <typename T> class TArray;

struct CORE_API FPlatformProcess
{
    // Sleeps the calling thread. Sleep(0) yields the rest of the time slice.
    static void Sleep(float Seconds);
    static void SleepNoStats(float Seconds);
    static void SleepInfinite();
    static void YieldThread();

    // An event from the process-wide pool; give it back with ReturnSynchEventToPool (which resets
    // it) rather than deleting it.
    static FEvent* GetSynchEventFromPool(bool bIsManualReset = false);
    static void ReturnSynchEventToPool(FEvent* Event);

    static uint32 GetCurrentProcessId();
    // Hardware threads available to the process (at least 1).
    static int32 NumberOfCores();

    // Pipes: ReadPipe is a pipe handle (an FPlatformHandle). Both reads return at once with what
    // the pipe holds, at most MaxPipeReadBytes, without waiting for more.
    static constexpr int32 MaxPipeReadBytes = 65536;
    // The bytes read; false when nothing was read.
    static bool ReadPipeToArray(void* ReadPipe, TArray<uint8>& Output);
    // The bytes read, decoded from UTF-8.
    static FString ReadPipe(void* ReadPipe);
};
