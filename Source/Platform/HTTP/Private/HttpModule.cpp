#include "HttpModule.h"

#include "CurlHttpRequest.h"
#include "HttpLog.h"
#include "HttpTransferThread.h"
#include "Modules/ModuleManager.h"

#include <curl/curl.h>

DEFINE_LOG_CATEGORY(LogHttp)

IMPLEMENT_MODULE(FHttpModule, HTTP)

FHttpModule& FHttpModule::Get()
{
    return FModuleManager::Get().LoadModuleChecked<FHttpModule>(TEXT("HTTP"));
}

void FHttpModule::StartupModule()
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    Thread = MakeShared<FHttpTransferThread>();
    if (!Thread->Launch())
    {
        Thread.Reset();
    }
}

void FHttpModule::ShutdownModule()
{
    if (Thread.IsValid())
    {
        Thread->Shutdown();
        Thread.Reset();
    }
    curl_global_cleanup();
}

FHttpRequestRef FHttpModule::CreateRequest()
{
    FCurlHttpRequest::FLimits Limits;
    Limits.DefaultTimeout = HttpTimeout;
    Limits.MaxRedirects = MaxRedirects;
    Limits.MaxBodySize = MaxResponseBodySize;
    return MakeShared<FCurlHttpRequest>(TSharedPtr<FHttpTransferThread>(Thread), Limits);
}
