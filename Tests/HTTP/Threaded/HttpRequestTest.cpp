// GET requests through the HTTP module against a server the test runs on 127.0.0.1: what reaches
// the completion delegate (once, on the game thread) for whole bodies, error statuses, broken
// connections, time-outs, redirects and bodies over the size limit, and what is refused outright.

#include "Logging/LogCapture.h"
#include "HTTP/Support/QvHttpTestSupport.h"
#include "HTTP/Support/QvLocalHttpServer.h"

#include <gtest/gtest.h>

using ERoute = FQvLocalHttpServer::ERouteKind;

namespace
{
// Fixture for every test here. Each test gets its own local server, and SetUp ends the test before
// its body runs if that server is not listening, printing the server's error.
class HttpRequestTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Called before the listening check, so every test in this file starts after it.
        QvHttpTest::BypassProxies();
        ASSERT_TRUE(Server.IsListening()) << Server.Error();
    }

    FQvLocalHttpServer Server;
};

// One row of the table. It holds the route served at Name, the time-out passed to Fetch (0.3 s
// only for the hanging route), and what must arrive: the success flag, plus the code and body
// whenever a response exists.
struct FCase
{
    // The path served, also the case's name.
    const char* Name;
    FQvLocalHttpServer::FRoute Route;
    float Timeout;
    bool bSucceeded;
    int32 Code;
    std::string Body;
    // Null where no particular log line is expected; otherwise a fragment that must appear in the
    // lines captured for that row.
    const TCHAR* LogText;
};
} // namespace

TEST_F(HttpRequestTest, OutcomesReachTheDelegateOnceOnTheGameThread)
{
    std::string Binary;
    // 3000 bytes of Index * 7 truncated to char. Because 7 is odd, each run of 256 indices yields
    // every byte value, zero and CR/LF included; for example, Index 37 gives 259, stored as 3. A
    // body handled as text would not survive the comparison.
    for (int Index = 0; Index < 3000; ++Index)
    {
        Binary.push_back(static_cast<char>(Index * 7));
    }
    // A 404 still counts as succeeded with a valid response. The cut, timed-out and looping rows
    // expect no response and code 0.
    const FCase Cases[] = {
        {"/whole", {ERoute::Whole, 200, Binary, ""}, 0.0f, true, 200, Binary, nullptr},
        {"/status404", {ERoute::Whole, 404, "gone\r\n", ""}, 0.0f, true, 404, "gone\r\n", nullptr},
        {"/cut", {ERoute::CutMidBody, 200, Binary, ""}, 0.0f, false, 0, "", TEXT("failed: Transferred a partial file")},
        {"/slow", {ERoute::Hang, 200, Binary, ""}, 0.3f, false, 0, "", TEXT("failed: Timeout was reached")},
        {"/loop", {ERoute::Redirect, 302, "", "/loop"}, 0.0f, false, 0, "", TEXT("failed: Number of redirects")},
    };
    for (const FCase& Case : Cases)
    {
        // Tags any failure below with the row's path.
        SCOPED_TRACE(Case.Name);
        const std::string Path = Case.Name;
        Server.SetRoute(Path, Case.Route);
        // Captured fresh per row, so LogText is matched only against lines from this row's fetch.
        FLogCapture Log;
        const QvHttpTest::FOutcome Outcome = QvHttpTest::Fetch(Server.Url(Path), Case.Timeout);
        EXPECT_TRUE(Outcome.bStarted);
        EXPECT_EQ(Outcome.Completions, 1);
        EXPECT_TRUE(Outcome.bOnGameThread);
        EXPECT_EQ(Outcome.bSucceeded, Case.bSucceeded);
        // Response validity must follow success exactly, so a failed fetch never hands the
        // delegate a half-filled response.
        EXPECT_EQ(Outcome.Response.IsValid(), Case.bSucceeded);
        if (Outcome.Response.IsValid())
        {
            EXPECT_EQ(Outcome.Response->GetResponseCode(), Case.Code);
            EXPECT_EQ(QvHttpTest::BodyOf(Outcome), Case.Body);
        }
        if (Case.LogText != nullptr)
        {
            EXPECT_TRUE(Log.Contains(Case.LogText)) << "no log line with the reason";
        }
    }
    // The loop was followed to the bound: the first request and eight redirects.
    EXPECT_EQ(Server.Hits("/loop"), FHttpModule::DefaultMaxRedirects + 1);
}

// After the 302, GetURL reports the target's URL, not the one requested.
TEST_F(HttpRequestTest, RedirectIsFollowedToTheBody)
{
    Server.SetRoute("/moved", {ERoute::Redirect, 302, "", "/target"});
    Server.SetRoute("/target", {ERoute::Whole, 200, "arrived", ""});
    const QvHttpTest::FOutcome Outcome = QvHttpTest::Fetch(Server.Url("/moved"));
    ASSERT_TRUE(Outcome.bSucceeded);
    EXPECT_EQ(QvHttpTest::BodyOf(Outcome), "arrived");
    EXPECT_EQ(Outcome.Response->GetURL(), FString::FromUTF8(Server.Url("/target")));
}

TEST_F(HttpRequestTest, BodyOverTheLimitFailsWithItsReason)
{
    FHttpModule& Module = FHttpModule::Get();
    // The limit is module-wide state shared with later tests, so it is restored right after the
    // two fetches and before the ASSERT_TRUE below, which could otherwise return early and leave
    // it at 1000.
    Module.SetMaxResponseBodySize(1000);
    Server.SetRoute("/big", {ERoute::Whole, 200, std::string(5000, 'x'), ""});
    // A body of exactly the limit must pass while 5000 bytes fails, so the limit is inclusive.
    Server.SetRoute("/fits", {ERoute::Whole, 200, std::string(1000, 'y'), ""});
    FLogCapture Log;
    const QvHttpTest::FOutcome Big = QvHttpTest::Fetch(Server.Url("/big"));
    const QvHttpTest::FOutcome Fits = QvHttpTest::Fetch(Server.Url("/fits"));
    Module.SetMaxResponseBodySize(FHttpModule::DefaultMaxResponseBodySize);

    EXPECT_FALSE(Big.bSucceeded);
    EXPECT_FALSE(Big.Response.IsValid());
    EXPECT_TRUE(Log.Contains(TEXT("exceeds the limit of 1000 bytes")));
    ASSERT_TRUE(Fits.bSucceeded);
    EXPECT_EQ(QvHttpTest::BodyOf(Fits).size(), 1000u);
}

TEST_F(HttpRequestTest, OtherSchemesAndVerbsAreRefusedWithACompletion)
{
    FLogCapture Log;
    const QvHttpTest::FOutcome File = QvHttpTest::Fetch("file:///etc/hostname");
    EXPECT_FALSE(File.bStarted);
    EXPECT_EQ(File.Completions, 1);
    EXPECT_FALSE(File.bSucceeded);
    EXPECT_TRUE(Log.Contains(TEXT("only http:// and https:// URLs are fetched")));

    Server.SetRoute("/post", {ERoute::Whole, 200, "posted", ""});
    QvHttpTest::FOutcome Post;
    FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
    Request->SetURL(FString::FromUTF8(Server.Url("/post")));
    Request->SetVerb(TEXT("POST"));
    QvHttpTest::Listen(Request, Post);
    // A POST is refused by ProcessRequest returning false. Its completion only arrives once the
    // game thread is pumped, and the server never sees it.
    EXPECT_FALSE(Request->ProcessRequest());
    ASSERT_TRUE(QvHttpTest::PumpUntil([&] { return Post.Completions > 0; }));
    EXPECT_FALSE(Post.bSucceeded);
    EXPECT_EQ(Server.Hits("/post"), 0);
}

TEST_F(HttpRequestTest, CancelEndsATransferInFlight)
{
    Server.SetRoute("/hang", {ERoute::Hang, 200, "never", ""});
    QvHttpTest::FOutcome Outcome;
    FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
    Request->SetURL(FString::FromUTF8(Server.Url("/hang")));
    QvHttpTest::Listen(Request, Outcome);
    ASSERT_TRUE(Request->ProcessRequest());
    // Waits for the server to record the request, so the cancel hits a transfer already in flight
    // rather than one not yet sent.
    ASSERT_TRUE(QvHttpTest::PumpUntil([&] { return Server.Hits("/hang") > 0; }));
    Request->CancelRequest();
    ASSERT_TRUE(QvHttpTest::PumpUntil([&] { return Outcome.Completions > 0; }));
    EXPECT_FALSE(Outcome.bSucceeded);
    // Cancelling leaves the request Failed, and the delegate reports failure.
    EXPECT_EQ(Request->GetStatus(), EHttpRequestStatus::Failed);
}

TEST_F(HttpRequestTest, HttpsIsSpokenOverTls)
{
    // The local server speaks plain HTTP: a TLS handshake with it cannot succeed.
    Server.SetRoute("/plain", {ERoute::Whole, 200, "plain", ""});
    std::string Url = Server.Url("/plain");
    Url.replace(0, 4, "https");
    FLogCapture Log;
    // The 5-second time-out bounds the wait should the handshake stall.
    const QvHttpTest::FOutcome Outcome = QvHttpTest::Fetch(Url, 5.0f);
    EXPECT_EQ(Outcome.Completions, 1);
    EXPECT_FALSE(Outcome.bSucceeded);
    // The log line shows the https URL, proving the request went out under the https scheme.
    EXPECT_TRUE(Log.Contains(TEXT("HTTP: GET https://127.0.0.1")));
}
