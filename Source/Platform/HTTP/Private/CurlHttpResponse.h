/*
 * Declares the response type, which is read-only once made and owns the URL, status code, header
 * lines and body it was given.
 */
#pragma once

// A response as the transfer thread received it.

#include "Interfaces/IHttpResponse.h"

class FCurlHttpResponse : public IHttpResponse
{
public:
    FCurlHttpResponse(FString InURL, int32 InCode, TArray<FString> InHeaders, TArray<uint8> InBody);

    FString GetURL() const override { return URL; }
    FString GetHeader(const FString& Name) const override;
    TArray<FString> GetAllHeaders() const override { return Headers; }
    FString GetContentType() const override { return GetHeader(TEXT("Content-Type")); }
    // The number of body bytes received, which the body-size limit caps.
    int32 GetContentLength() const override { return Body.Num(); }
    const TArray<uint8>& GetContent() const override { return Body; }
    int32 GetResponseCode() const override { return Code; }
    FString GetContentAsString() const override;

private:
    FString URL;
    int32 Code;
    TArray<FString> Headers;
    TArray<uint8> Body;
};
