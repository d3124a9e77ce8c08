#pragma once

// One HTTP request. Made by FHttpModule::CreateRequest, set up, then started with ProcessRequest;
// the transfer runs on the HTTP module's own thread and OnProcessRequestComplete is executed on
// the game thread (at its next task pump) exactly once per started request: with the response and
// true when a response arrived whole, whatever its status code; with a null response and false
// when the transfer failed (no connection, time-out, too many redirects, the connection closed
// before the body was whole, a body over the size limit, a cancel), the reason logged under
// LogHttp. A request object is used from one thread (normally the game thread); the transfer works
// on a copy of its settings.

#include "Delegates/Delegate.h"
#include "HttpFwd.h"
#include "Interfaces/IHttpBase.h"

enum class EHttpRequestStatus : uint8
{
    NotStarted,
    Processing,
    Failed,
    // The host could not be resolved or reached.
    Failed_ConnectionError,
    Succeeded,
};

HTTP_API const TCHAR* LexToString(EHttpRequestStatus Status);

DECLARE_DELEGATE_ThreeParams(FHttpRequestCompleteDelegate, FHttpRequestPtr /*Request*/, FHttpResponsePtr /*Response*/,
                             bool /*bConnectedSuccessfully*/);

class HTTP_API IHttpRequest : public IHttpBase
{
public:
    virtual FString GetVerb() const = 0;
    // Only "GET" (the default) is carried out; ProcessRequest refuses other verbs.
    virtual void SetVerb(const FString& Verb) = 0;
    virtual void SetURL(const FString& URL) = 0;
    virtual void SetHeader(const FString& Name, const FString& Value) = 0;
    // Seconds the whole transfer may take; 0 or less falls back to the module's time-out.
    virtual void SetTimeout(float InTimeoutSecs) = 0;
    virtual void ClearTimeout() = 0;
    virtual float GetTimeout() const = 0;

    // Starts the transfer. False (the reason logged) when the request cannot start: not a fresh
    // request, a verb other than GET, a URL whose scheme is not http or https, or no transfer
    // thread; the completion still comes, with failure, at the next game-thread pump.
    virtual bool ProcessRequest() = 0;
    // Ends a transfer in flight; its completion comes with failure.
    virtual void CancelRequest() = 0;

    virtual EHttpRequestStatus GetStatus() const = 0;
    virtual FHttpResponsePtr GetResponse() const = 0;
    virtual FHttpRequestCompleteDelegate& OnProcessRequestComplete() = 0;
};
