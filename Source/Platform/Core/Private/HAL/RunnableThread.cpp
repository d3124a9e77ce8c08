/*
 * Starts a POSIX thread that runs an FRunnable, with a startup handshake. Create allocates the
 * thread object, points it at a stack-local FStartup, starts the thread at ThreadEntry and blocks
 * until the runnable's Init has run. If the thread cannot start or Init returns false, Create
 * joins if needed, deletes the object and returns nullptr. ThreadEntry names the thread and sets
 * its nice value, then runs Init, Run and Exit. Kill asks the runnable to Stop and optionally
 * joins; the destructor kills and waits.
 */
#include "HAL/RunnableThread.h"

#include "HAL/PlatformTLS.h"
#include "HAL/Runnable.h"
#include "Logging/LogMacros.h"
#include "Misc/AssertionMacros.h"

#include <condition_variable>
#include <cstring>
#include <limits.h>
#include <mutex>
#include <sys/resource.h>

DEFINE_LOG_CATEGORY_STATIC(LogThreading, Log, All)

// The handshake between Create and the new thread: Create waits until Init has run.
struct FRunnableThread::FStartup
{
    std::mutex Mutex;
    std::condition_variable Condition;
    bool bInitDone = false;
    bool bInitSucceeded = false;
};

namespace
{
// Lower nice values run sooner. Negative values usually need privileges, which is why
// ApplyPriority only logs a failure. TPri_Normal and any unlisted priority map to 0.
int NiceValueFor(EThreadPriority Priority)
{
    switch (Priority)
    {
    case TPri_TimeCritical: return -15;
    case TPri_Highest: return -10;
    case TPri_AboveNormal: return -5;
    case TPri_SlightlyBelowNormal: return 1;
    case TPri_BelowNormal: return 5;
    case TPri_Lowest: return 10;
    default: return 0;
    }
}

// Linux keeps a nice value per thread, addressed by the thread's kernel id.
void ApplyPriority(uint32 ThreadId, EThreadPriority Priority)
{
    if (setpriority(PRIO_PROCESS, ThreadId, NiceValueFor(Priority)) != 0)
    {
        UE_LOG(LogThreading, Verbose, TEXT("Thread priority %d not applied (insufficient privileges)"),
               static_cast<int32>(Priority));
    }
}
} // namespace

FRunnableThread* FRunnableThread::Create(FRunnable* InRunnable, const TCHAR* ThreadName, uint32 InStackSize,
                                         EThreadPriority InThreadPri, uint64 /*InThreadAffinityMask*/)
{
    check(InRunnable);
    FRunnableThread* Thread = new FRunnableThread;
    Thread->Runnable = InRunnable;
    Thread->ThreadName = ThreadName ? ThreadName : TEXT("Unnamed");
    Thread->Priority = InThreadPri;
    FStartup Startup;
    Thread->Startup = &Startup;

    pthread_attr_t Attributes;
    pthread_attr_init(&Attributes);
    if (InStackSize > 0)
    {
        // Zero keeps the default stack size; a nonzero size below PTHREAD_STACK_MIN is raised to
        // it.
        pthread_attr_setstacksize(&Attributes, InStackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : InStackSize);
    }
    const int Error = pthread_create(&Thread->NativeHandle, &Attributes, &FRunnableThread::ThreadEntry, Thread);
    pthread_attr_destroy(&Attributes);
    if (Error != 0)
    {
        UE_LOG(LogThreading, Error, TEXT("Could not start thread '%s': %hs"), ThreadName, std::strerror(Error));
        // No thread exists to stop or join, so the destructor's Kill must return at once.
        Thread->bJoined = true;
        delete Thread;
        return nullptr;
    }

    bool bInitSucceeded;
    {
        std::unique_lock Lock(Startup.Mutex);
        Startup.Condition.wait(Lock, [&] { return Startup.bInitDone; });
        bInitSucceeded = Startup.bInitSucceeded;
    }
    if (!bInitSucceeded)
    {
        UE_LOG(LogThreading, Error, TEXT("Thread '%s' did not start: its runnable's Init failed"), ThreadName);
        // After a failed Init, ThreadEntry skips Run and returns, so this join ends promptly.
        Thread->Join();
        delete Thread;
        return nullptr;
    }
    return Thread;
}

void* FRunnableThread::ThreadEntry(void* InThis)
{
    FRunnableThread* This = static_cast<FRunnableThread*>(InThis);
    // The OS keeps at most 15 bytes of a thread name.
    std::string Name = This->ThreadName.ToUTF8().substr(0, 15);
    pthread_setname_np(pthread_self(), Name.c_str());
    if (This->Priority != TPri_Normal)
    {
        ApplyPriority(FPlatformTLS::GetCurrentThreadId(), This->Priority);
    }

    // Both pointers are read into locals before signalling. Once signalled, Create may return and
    // its FStartup ends, so Startup is not used past the locked block.
    FRunnable* Runnable = This->Runnable;
    FStartup* Startup = This->Startup;
    // Set before the locked signal that Create waits on, so ThreadID is valid when Create returns
    // and SetThreadPriority can use it.
    This->ThreadID = FPlatformTLS::GetCurrentThreadId();
    const bool bInitSucceeded = Runnable->Init();
    {
        std::lock_guard Lock(Startup->Mutex);
        Startup->bInitSucceeded = bInitSucceeded;
        Startup->bInitDone = true;
        // Create returns (and its FStartup goes away) once it sees bInitDone.
        Startup->Condition.notify_one();
    }
    if (bInitSucceeded)
    {
        Runnable->Run();
        Runnable->Exit();
    }
    return nullptr;
}

FRunnableThread::~FRunnableThread()
{
    Kill(true);
}

bool FRunnableThread::Kill(bool bShouldWait)
{
    if (bJoined)
    {
        return true;
    }
    if (Runnable)
    {
        // Kill only asks the runnable to finish; without bShouldWait, the thread may still be
        // running when this returns true.
        Runnable->Stop();
    }
    if (bShouldWait)
    {
        Join();
    }
    return true;
}

void FRunnableThread::WaitForCompletion()
{
    Join();
}

void FRunnableThread::Join()
{
    if (!bJoined)
    {
        // A thread joining itself would never return.
        check(!pthread_equal(pthread_self(), NativeHandle));
        pthread_join(NativeHandle, nullptr);
        bJoined = true;
    }
}

void FRunnableThread::SetThreadPriority(EThreadPriority NewPriority)
{
    Priority = NewPriority;
    if (!bJoined)
    {
        ApplyPriority(ThreadID, NewPriority);
    }
}
