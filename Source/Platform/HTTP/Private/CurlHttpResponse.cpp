/*
 * Holds a finished response built on the game thread. Headers stay as raw "Name: Value" lines and
 * are parsed again on each lookup.
 */
#include "CurlHttpResponse.h"

#include <string_view>

FCurlHttpResponse::FCurlHttpResponse(FString InURL, int32 InCode, TArray<FString> InHeaders, TArray<uint8> InBody)
    : URL(MoveTemp(InURL)), Code(InCode), Headers(MoveTemp(InHeaders)), Body(MoveTemp(InBody))
{
}

// Splits each line at its first colon and trims both sides: "Content-Type : text/html" matches
// "content-type" and gives "text/html". A line with no colon, or with a colon first, is skipped.
FString FCurlHttpResponse::GetHeader(const FString& Name) const
{
    for (const FString& Header : Headers)
    {
        const int32 Colon = Header.Find(TEXT(":"));
        if (Colon > 0 && Header.Left(Colon).TrimStartAndEnd().Equals(Name, ESearchCase::IgnoreCase))
        {
            return Header.Mid(Colon + 1).TrimStartAndEnd();
        }
    }
    return FString();
}

FString FCurlHttpResponse::GetContentAsString() const
{
    // Decodes exactly Body.Num() bytes as UTF-8, so no terminating zero is needed.
    return FString::FromUTF8(std::string_view(reinterpret_cast<const char*>(Body.GetData()), static_cast<size_t>(Body.Num())));
}
