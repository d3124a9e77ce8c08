/*
 * Declares the request type, whose settings stay on the object while each started transfer works
 * on a copy. Its status and response change only in ProcessRequest, Refuse and the game-thread
 * Complete.
 */
#pragma once

// A request whose transfer runs on the HTTP module's transfer thread.

#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Templates/SharedPointer.h"
#include "Templates/UniquePtr.h"

class IHttpTransferRunner;
struct FHttpTransfer;

class FCurlHttpRequest : public IHttpRequest, public TSharedFromThis<FCurlHttpRequest>
{
public:
    // The module's settings, copied into the request when it is created; later changes in the
    // module do not reach existing requests.
    struct FLimits
    {
        float DefaultTimeout = 0.0f;
        int32 MaxRedirects = 0;
        int64 MaxBodySize = 0;
    };

    FCurlHttpRequest(TWeakPtr<IHttpTransferRunner> InThread, const FLimits& InLimits);

    FString GetURL() const override { return URL; }
    FString GetHeader(const FString& Name) const override;
    TArray<FString> GetAllHeaders() const override;
    FString GetContentType() const override { return GetHeader(TEXT("Content-Type")); }
    // No request body is ever sent, so the length is always 0 and the content is the empty
    // NoContent.
    int32 GetContentLength() const override { return 0; }
    const TArray<uint8>& GetContent() const override { return NoContent; }

    FString GetVerb() const override { return Verb; }
    void SetVerb(const FString& InVerb) override { Verb = InVerb.ToUpper(); }
    void SetURL(const FString& InURL) override { URL = InURL; }
    void SetHeader(const FString& Name, const FString& Value) override;
    void SetTimeout(float InTimeoutSecs) override { Timeout = InTimeoutSecs; }
    void ClearTimeout() override { Timeout = 0.0f; }
    float GetTimeout() const override { return Timeout; }

    bool ProcessRequest() override;
    void CancelRequest() override;

    EHttpRequestStatus GetStatus() const override { return Status; }
    FHttpResponsePtr GetResponse() const override { return Response; }
    FHttpRequestCompleteDelegate& OnProcessRequestComplete() override { return CompleteDelegate; }

private:
    // Game thread: records the outcome and executes the delegate.
    void Complete(TUniquePtr<FHttpTransfer> Transfer);
    // Refuses to start: completes with failure at the next game-thread pump.
    bool Refuse(const FString& Reason);

    // Weak, so requests never keep the runner alive; once the module shuts down, the pin in
    // ProcessRequest fails.
    TWeakPtr<IHttpTransferRunner> Thread;
    FLimits Limits;
    FString URL;
    FString Verb = TEXT("GET");
    TArray<TPair<FString, FString>> Headers;
    float Timeout = 0.0f;
    EHttpRequestStatus Status = EHttpRequestStatus::NotStarted;
    FHttpResponsePtr Response;
    FHttpRequestCompleteDelegate CompleteDelegate;
    // Stays 0 until the first ProcessRequest that gets past the checks.
    uint64 TransferId = 0;
    // Empty array kept as a member so that GetContent can return a reference to storage that
    // outlives the call.
    TArray<uint8> NoContent;
};
