/*
 * Owns the transfer runner and makes requests that point to it. At startup the module opens the
 * runner library and calls its factory. If that fails, Thread stays null and every request refuses
 * to start. CreateRequest copies the current limits into each new request. Shutdown stops the
 * runner, and requests that still hold a weak pointer to it can no longer start.
 */
#include "HttpModule.h"

#include "CurlHttpRequest.h"
#include "HttpLog.h"
#include "HAL/DeferredLibrary.h"
#include "HttpTransferRunner.h"
#include "Modules/ModuleManager.h"

DEFINE_LOG_CATEGORY(LogHttp)

IMPLEMENT_MODULE(FHttpModule, HTTP)

FHttpModule& FHttpModule::Get()
{
    return FModuleManager::Get().LoadModuleChecked<FHttpModule>(TEXT("HTTP"));
}

void FHttpModule::StartupModule()
{
    // Never destroyed: the library stays open for the rest of the process.
    static FDeferredLibrary* RunnerLibrary =
        new FDeferredLibrary(TEXT("libHTTPCurl.so"), QV_HTTP_RUNNER_FACTORY_SYMBOL, reinterpret_cast<const void*>(&FHttpModule::Get),
                             TEXT("no HTTP request can run"));
    FString Error;
    // A null function means the library or its symbol could not be resolved, and Thread is left
    // null.
    const auto Create = reinterpret_cast<FCreateHttpTransferRunner>(RunnerLibrary->GetFunction(Error));
    if (Create == nullptr)
    {
        return;
    }
    // The factory returns a running runner, and the module takes ownership of it.
    IHttpTransferRunner* Runner = Create(Error);
    if (Runner == nullptr)
    {
        UE_LOG(LogHttp, Error, TEXT("HTTP: %s; no request can run"), *Error);
        return;
    }
    Thread = TSharedPtr<IHttpTransferRunner>(Runner);
}

// Shutdown runs before the last strong reference is dropped, so transfers in flight end while the
// runner still exists.
void FHttpModule::ShutdownModule()
{
    if (Thread.IsValid())
    {
        Thread->Shutdown();
        Thread.Reset();
    }
}

// Each request gets the limits as they stand now; a later SetHttpTimeout or SetMaxResponseBodySize
// affects only requests created after it.
FHttpRequestRef FHttpModule::CreateRequest()
{
    FCurlHttpRequest::FLimits Limits;
    Limits.DefaultTimeout = HttpTimeout;
    Limits.MaxRedirects = MaxRedirects;
    Limits.MaxBodySize = MaxResponseBodySize;
    return MakeShared<FCurlHttpRequest>(TWeakPtr<IHttpTransferRunner>(Thread), Limits);
}
