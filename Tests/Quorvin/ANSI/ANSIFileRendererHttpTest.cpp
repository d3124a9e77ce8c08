// The ANSI file renderer fetching over HTTP from a server the test runs on 127.0.0.1: bodies of
// any status are drawn, failed transfers draw nothing, and the renderer tells a fetch under way and
// why one failed; a URL is fetched once while cached, and a response that arrives after another
// file was loaded goes to its own URL's entry.

#include "ANSI/ANSIFileRendererFixture.h"
#include "HTTP/Support/QvHttpTestSupport.h"
#include "HTTP/Support/QvLocalHttpServer.h"
#include "HttpModule.h"

using ERoute = FQvLocalHttpServer::ERouteKind;

namespace
{
class FQVANSIRendererHttpTest : public FQVANSIRendererTest
{
protected:
    void SetUp() override
    {
        FQVANSIRendererTest::SetUp();
        QvHttpTest::BypassProxies();
        ASSERT_TRUE(Server.IsListening()) << Server.Error();
    }

    // Loads Url and pumps until its transfer ended (a log line when it failed); the fetch is under
    // way until then, and over after.
    void LoadAndWait(const std::string& Url, bool bExpectBody)
    {
        ASSERT_TRUE(Renderer->LoadFile(FString::FromUTF8(Url)));
        EXPECT_FALSE(Renderer->FileIsLoaded()) << "nothing can have arrived before the game thread pumps";
        EXPECT_TRUE(Renderer->IsFetching());
        EXPECT_EQ(Renderer->GetFetchError(), FString());
        ASSERT_TRUE(QvHttpTest::PumpUntil(
            [&] { return bExpectBody ? Renderer->FileIsLoaded() : Log.Contains(TEXT("LogHttp: Warning: HTTP: GET")); }));
        EXPECT_FALSE(Renderer->IsFetching());
    }

    FQvLocalHttpServer Server;
};
} // namespace

TEST_F(FQVANSIRendererHttpTest, BodiesOfAnyStatusAreDrawnAndFailuresDrawNothingAndSayWhy)
{
    Server.SetRoute("/art.ans", {ERoute::Whole, 200, "\x1b[1;33mART", ""});
    Server.SetRoute("/missing.ans", {ERoute::Whole, 404, "Not here", ""});
    Server.SetRoute("/cut.ans", {ERoute::CutMidBody, 200, std::string(400, '#'), ""});
    Server.SetRoute("/loop.ans", {ERoute::Redirect, 302, "", "/loop.ans"});
    Server.SetRoute("/slow.ans", {ERoute::Hang, 200, "late", ""});

    LoadAndWait(Server.Url("/art.ans"), true);
    Renderer->Render();
    EXPECT_EQ(Renderer->Dispatched.Last(), "S(0,0)'ART'");
    EXPECT_EQ(Renderer->GetFetchError(), FString());

    LoadAndWait(Server.Url("/missing.ans"), true);
    Renderer->Render();
    EXPECT_EQ(Renderer->Dispatched.Last(), "S(0,0)'Not here'");
    EXPECT_EQ(Renderer->GetFetchError(), FString(TEXT("the server answered with status 404")));

    FHttpModule::Get().SetHttpTimeout(0.3f);
    for (const char* Path : {"/cut.ans", "/loop.ans", "/slow.ans"})
    {
        SCOPED_TRACE(Path);
        Log.Clear();
        const int32 Before = Renderer->Dispatched.Num();
        LoadAndWait(Server.Url(Path), false);
        EXPECT_FALSE(Renderer->FileIsLoaded());
        EXPECT_EQ(Renderer->GetFetchError(), FString(TEXT("the request failed")));
        Renderer->Render();
        EXPECT_EQ(Renderer->Dispatched.Num(), Before) << "a failed transfer draws nothing";
    }
    // A file from disk has no fetch to tell of.
    ASSERT_TRUE(Renderer->LoadFile(WriteTempFile("disk")));
    EXPECT_FALSE(Renderer->IsFetching());
    EXPECT_EQ(Renderer->GetFetchError(), FString());
    FHttpModule::Get().SetHttpTimeout(FHttpModule::DefaultHttpTimeout);
}

TEST_F(FQVANSIRendererHttpTest, UrlsAreFetchedOnceAndResponsesKeepToTheirUrl)
{
    Server.SetRoute("/a.ans", {ERoute::Whole, 200, "AAA", ""});
    // Any letter case of the scheme is a URL.
    std::string Url = Server.Url("/a.ans");
    Url.replace(0, 4, "hTtP");
    const FString Local = WriteTempFile("BBB");

    // The response to the URL arrives after a file from disk was loaded: it fills the URL's entry
    // and leaves the file shown.
    ASSERT_TRUE(Renderer->LoadFile(FString::FromUTF8(Url)));
    ASSERT_TRUE(Renderer->LoadFile(Local));
    ASSERT_TRUE(QvHttpTest::PumpUntil([&] { return Renderer->Cached(FString::FromUTF8(Url)) == "AAA"; }));
    EXPECT_EQ(Renderer->Shown(), "BBB");

    // Shown again from the cache, without a second request.
    ASSERT_TRUE(Renderer->LoadFile(FString::FromUTF8(Url)));
    EXPECT_EQ(Renderer->Shown(), "AAA");
    QvHttpTest::PumpUntil([] { return true; });
    EXPECT_EQ(Server.Hits("/a.ans"), 1);
}
