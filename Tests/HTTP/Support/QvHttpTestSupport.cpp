/*
 * Helpers that run one HTTP request to its end on the test's own thread. Listen binds the
 * request's completion delegate to an FOutcome, Fetch creates, starts and pumps a GET through
 * PumpUntil, and BodyOf reads the recorded response. A global gtest environment unloads the
 * modules when all tests have run.
 */
#include "HTTP/Support/QvHttpTestSupport.h"

#include "Async/TaskGraphInterfaces.h"
#include "Common/QvGameThreadPump.h"
#include "CoreGlobals.h"

#include "Modules/ModuleManager.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Unloads the HTTP module (stopping its transfer thread) when the tests end.
class FHttpModuleEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { FModuleManager::Get().UnloadModulesAtShutdown(); }
};
// Registered during static initialisation, before any test runs; gtest takes ownership of the
// environment object.
const ::testing::Environment* const GHttpModuleEnvironment = ::testing::AddGlobalTestEnvironment(new FHttpModuleEnvironment);
} // namespace

void QvHttpTest::Listen(const FHttpRequestRef& Request, FOutcome& Out)
{
    // The lambda holds Out by reference, so Out must outlive the completion; Fetch keeps its
    // FOutcome on its stack and pumps until the delegate has run.
    Request->OnProcessRequestComplete().BindLambda(
        [&Out](FHttpRequestPtr, FHttpResponsePtr Response, bool bSucceeded)
        {
            ++Out.Completions;
            Out.bSucceeded = bSucceeded;
            // Recorded so a test can check that completion was delivered on the game thread, not
            // on the transfer thread.
            Out.bOnGameThread = IsInGameThread();
            Out.Response = Response;
        });
}

bool QvHttpTest::PumpUntil(TFunctionRef<bool()> Done)
{
    return QvTest::PumpGameThreadUntil(Done, 60.0);
}

QvHttpTest::FOutcome QvHttpTest::Fetch(const std::string& Url, float TimeoutSeconds)
{
    FOutcome Outcome;
    FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
    Request->SetURL(FString::FromUTF8(Url));
    if (TimeoutSeconds > 0.0f)
    {
        Request->SetTimeout(TimeoutSeconds);
    }
    Listen(Request, Outcome);
    Outcome.bStarted = Request->ProcessRequest();
    // The result is ignored: if the minute runs out, Completions stays 0 and bStarted and Response
    // show how far the request got.
    PumpUntil([&] { return Outcome.Completions > 0; });
    // A second completion would be queued by now; one more pump would run it.
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    return Outcome;
}

std::string QvHttpTest::BodyOf(const FOutcome& Outcome)
{
    // A failed request may bring no response object; that gives an empty body rather than a null
    // dereference.
    if (!Outcome.Response.IsValid())
    {
        return std::string();
    }
    const TArray<uint8>& Content = Outcome.Response->GetContent();
    // The bytes are copied with their explicit length, without any encoding conversion, so
    // embedded zero bytes are kept.
    return std::string(reinterpret_cast<const char*>(Content.GetData()), static_cast<size_t>(Content.Num()));
}

void QvHttpTest::BypassProxies()
{
    // Both spellings are set and overwritten, since tools differ in which one they read.
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
}
