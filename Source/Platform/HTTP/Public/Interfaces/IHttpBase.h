#pragma once

// What requests and responses have in common: a URL, headers and a body.

#include "CoreMinimal.h"
#include "HttpExport.h"

class HTTP_API IHttpBase
{
public:
    virtual ~IHttpBase() = default;

    virtual FString GetURL() const = 0;
    // The value of the header Name (compared without case), empty when there is none.
    virtual FString GetHeader(const FString& Name) const = 0;
    // Every header as "Name: Value".
    virtual TArray<FString> GetAllHeaders() const = 0;
    virtual FString GetContentType() const = 0;
    virtual int32 GetContentLength() const = 0;
    virtual const TArray<uint8>& GetContent() const = 0;
};
