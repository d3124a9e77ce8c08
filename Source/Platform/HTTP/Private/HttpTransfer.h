#pragma once

// One transfer as the transfer thread sees it: a copy of the request's settings, and what came
// back. Made on the requesting thread, owned by the transfer thread while it runs, then handed
// whole to the game thread.

#include "CoreMinimal.h"
#include "Interfaces/IHttpRequest.h"
#include "Templates/Function.h"
#include "Templates/UniquePtr.h"

struct FHttpTransfer
{
    // Settings.
    uint64 Id = 0;
    FString URL;
    TArray<FString> Headers;
    float TimeoutSeconds = 0.0f;
    int32 MaxRedirects = 0;
    int64 MaxBodySize = 0;

    // Results.
    EHttpRequestStatus Status = EHttpRequestStatus::Processing;
    int32 ResponseCode = 0;
    TArray<FString> ResponseHeaders;
    TArray<uint8> Body;
    FString EffectiveURL;
    // Why the transfer failed, for the log.
    FString FailureReason;
    bool bBodyTooLarge = false;

    // Called once on the transfer thread when the transfer ended (Status set).
    TUniqueFunction<void(TUniquePtr<FHttpTransfer>)> OnFinished;
};
