#pragma once

// The thread that runs every transfer of the HTTP module through one libcurl multi handle. Start
// and Cancel may be called from any thread; they wake the thread, which otherwise sleeps in
// curl_multi_poll until a socket is ready or a second passes. Stopping ends the transfers in
// flight without calling their OnFinished. Built into libHTTPCurl, the only code that calls libcurl.

#include "HAL/CriticalSection.h"
#include "HAL/Runnable.h"
#include "HttpTransferRunner.h"
#include "Templates/UniquePtr.h"

#include <atomic>

class FRunnableThread;

class FHttpTransferThread final : public FRunnable, public IHttpTransferRunner
{
public:
    FHttpTransferThread();
    ~FHttpTransferThread() override;

    // Starts the thread; false with the reason in OutError when it could not be made.
    bool Launch(FString& OutError);
    void Shutdown() override;

    bool Start(TUniquePtr<FHttpTransfer> Transfer) override;
    void Cancel(uint64 TransferId) override;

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
