#pragma once

// IHttpTransferRunner: what the HTTP module asks of the thread that runs its transfers. The
// libcurl runner lives in a library of its own (libHTTPCurl), opened when the module starts, that
// is when the first request is made, so that a process that never fetches a URL never maps
// libcurl and the libraries it pulls in. Start and Cancel may be called from any thread.

#include "HttpTransfer.h"
#include "Templates/UniquePtr.h"

class IHttpTransferRunner
{
public:
    virtual ~IHttpTransferRunner() = default;
    // False when the runner is not running (the transfer is dropped).
    virtual bool Start(TUniquePtr<FHttpTransfer> Transfer) = 0;
    virtual void Cancel(uint64 TransferId) = 0;
    // Stops the runner and waits for it; transfers in flight end without their OnFinished.
    virtual void Shutdown() = 0;
};

// The runner library's one exported function: a running runner owned by the caller, or nullptr
// with the reason in OutError.
using FCreateHttpTransferRunner = IHttpTransferRunner* (*)(FString& OutError);
#define QV_HTTP_RUNNER_FACTORY_SYMBOL "QvCreateHttpTransferRunner"
