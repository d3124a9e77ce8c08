#pragma once

// The HTTP module: makes requests and runs their transfers on one thread of its own (libcurl's
// multi interface, in libHTTPCurl, opened when the module starts), handing completions to the game
// thread. Limits applied to every transfer:
//  - schemes http and https only, also for redirects;
//  - redirects followed up to GetMaxRedirects() (8), more fail the request;
//  - the whole transfer within the request's time-out, else the module's (30 s by default), and
//    the connection made within at most 10 s of that;
//  - a body of at most GetMaxResponseBodySize() bytes (32 MiB by default), a larger one fails
//    the request as soon as it is known to be larger (declared length or bytes received);
//  - HTTPS peers verified against the system's certificate store, host names checked.
// Game thread: Get, the settings and CreateRequest.

#include "HttpFwd.h"
#include "Modules/ModuleInterface.h"
#include "HttpExport.h"

class IHttpTransferRunner;

class HTTP_API FHttpModule : public IModuleInterface
{
public:
    // Loads the module when needed.
    static FHttpModule& Get();

    void StartupModule() override;
    // Stops the transfer thread; transfers still in flight end without completion.
    void ShutdownModule() override;

    FHttpRequestRef CreateRequest();

    float GetHttpTimeout() const { return HttpTimeout; }
    void SetHttpTimeout(float Seconds) { HttpTimeout = Seconds; }
    int32 GetMaxRedirects() const { return MaxRedirects; }
    int64 GetMaxResponseBodySize() const { return MaxResponseBodySize; }
    void SetMaxResponseBodySize(int64 Bytes) { MaxResponseBodySize = Bytes; }

    static constexpr float DefaultHttpTimeout = 30.0f;
    static constexpr float MaxConnectionTimeout = 10.0f;
    static constexpr int32 DefaultMaxRedirects = 8;
    static constexpr int64 DefaultMaxResponseBodySize = 32ll * 1024 * 1024;

private:
    float HttpTimeout = DefaultHttpTimeout;
    int32 MaxRedirects = DefaultMaxRedirects;
    int64 MaxResponseBodySize = DefaultMaxResponseBodySize;
    TSharedPtr<IHttpTransferRunner> Thread;
};
