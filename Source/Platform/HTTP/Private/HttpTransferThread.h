#pragma once

// The thread that runs every transfer of the HTTP module through one libcurl multi handle. Start
// and Cancel may be called from any thread; they wake the thread, which otherwise sleeps in
// curl_multi_poll until a socket is ready or a second passes. Stopping ends the transfers in
// flight without calling their OnFinished.

#include "HAL/CriticalSection.h"
#include "HAL/Runnable.h"
#include "HttpTransfer.h"
#include "Templates/UniquePtr.h"

#include <atomic>

class FRunnableThread;

class FHttpTransferThread : public FRunnable
{
public:
    FHttpTransferThread();
    ~FHttpTransferThread() override;

    // Starts the thread; false (logged) when it could not be made.
    bool Launch();
    // Stops the thread and waits for it.
    void Shutdown();

    // False when the thread is not running (the transfer is dropped).
    bool Start(TUniquePtr<FHttpTransfer> Transfer);
    void Cancel(uint64 TransferId);

    uint32 Run() override;
    void Stop() override;

private:
    struct FActive;

    void TakeQueued();
    void Begin(TUniquePtr<FHttpTransfer> Transfer);
    void FinishDone();
    void Finish(FActive* Active, int CurlCode);
    void EndAll();

    void* Multi = nullptr;
    FRunnableThread* Thread = nullptr;
    std::atomic<bool> bRunning{false};
    std::atomic<bool> bStopping{false};

    FCriticalSection QueueLock;
    TArray<TUniquePtr<FHttpTransfer>> Queued;
    TArray<uint64> CancelIds;

    // Transfer-thread state.
    TArray<TUniquePtr<FActive>> Active;
};
