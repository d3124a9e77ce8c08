#pragma once

// Runs one request to completion on the test's game thread and records what the delegate saw.

#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"

#include <string>

namespace QvHttpTest
{
struct FOutcome
{
    int32 Completions = 0;
    bool bSucceeded = false;
    bool bOnGameThread = false;
    FHttpResponsePtr Response;
    bool bStarted = false;
};

// Binds the completion of Request to Out, without starting it.
void Listen(const FHttpRequestRef& Request, FOutcome& Out);
// Pumps the game thread's tasks until Done() (at most a minute, so that a fault cannot hang CI).
bool PumpUntil(TFunctionRef<bool()> Done);
// Makes a GET request for Url, starts it and pumps until its completion ran.
FOutcome Fetch(const std::string& Url, float TimeoutSeconds = 0.0f);
// The response body as text.
std::string BodyOf(const FOutcome& Outcome);
// Keeps libcurl from sending the tests' requests to a proxy named in the environment.
void BypassProxies();
} // namespace QvHttpTest
