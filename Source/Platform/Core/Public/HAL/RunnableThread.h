#pragma once

// A thread that runs an FRunnable.

#include "Containers/UnrealString.h"
#include "HAL/Platform.h"

#include <pthread.h>

class FRunnable;

// Scheduling requests. On Linux they map to the thread's nice value; raising a thread above
// normal needs privileges the process usually lacks, and such requests are then ignored (the
// thread keeps normal priority). Nothing here relies on priorities for correctness.
enum EThreadPriority
{
    TPri_Normal,
    TPri_AboveNormal,
    TPri_BelowNormal,
    TPri_Highest,
    TPri_Lowest,
    TPri_SlightlyBelowNormal,
    TPri_TimeCritical,
    TPri_Num,
};

class CORE_API FRunnableThread
{
public:
    // Starts a thread named ThreadName (the OS sees its first 15 bytes) that runs InRunnable, and
    // returns once InRunnable->Init() has run on that thread. When Init returns false the thread
    // ends without calling Run or Exit, the failure is logged, and Create returns nullptr. The
    // runnable is not owned and must outlive the returned thread. A StackSize of 0 takes the
    // system default.
    static FRunnableThread* Create(FRunnable* InRunnable, const TCHAR* ThreadName, uint32 InStackSize = 0,
                                   EThreadPriority InThreadPri = TPri_Normal, uint64 InThreadAffinityMask = 0);

    // Kills the thread (Stop, then wait for it) if that has not happened yet.
    virtual ~FRunnableThread();
    FRunnableThread(const FRunnableThread&) = delete;
    FRunnableThread& operator=(const FRunnableThread&) = delete;

    // Asks the runnable to stop (FRunnable::Stop) and, when bShouldWait, waits until Run and Exit
    // have returned. Returns true.
    bool Kill(bool bShouldWait = true);
    // Waits for the thread to end without asking it to stop.
    void WaitForCompletion();

    void SetThreadPriority(EThreadPriority NewPriority);
    EThreadPriority GetThreadPriority() const { return Priority; }
    uint32 GetThreadID() const { return ThreadID; }
    const FString& GetThreadName() const { return ThreadName; }
    FRunnable* GetRunnable() const { return Runnable; }

private:
    FRunnableThread() = default;
    static void* ThreadEntry(void* This);
    void Join();

    struct FStartup;

    FRunnable* Runnable = nullptr;
    FString ThreadName;
    EThreadPriority Priority = TPri_Normal;
    uint32 ThreadID = 0;
    pthread_t NativeHandle{};
    bool bJoined = false;
    FStartup* Startup = nullptr;
};
