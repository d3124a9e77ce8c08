#pragma once

// A response that arrived whole: its status code, headers and body.

#include "Interfaces/IHttpBase.h"

namespace EHttpResponseCodes
{
enum Type
{
    Unknown = 0,
    Ok = 200,
    NotFound = 404,
};

// True for the codes 200 to 299.
inline bool IsOk(int32 Code) { return Code >= 200 && Code <= 299; }
} // namespace EHttpResponseCodes

class HTTP_API IHttpResponse : public IHttpBase
{
public:
    virtual int32 GetResponseCode() const = 0;
    // The body decoded from UTF-8.
    virtual FString GetContentAsString() const = 0;
};
