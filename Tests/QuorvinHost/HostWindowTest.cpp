// The desktop window under a virtual X server: a new window is painted black by the server while
// the program starts, instead of showing what lies under it, and later exposures keep its picture.

#include "Common/QvScopedTempDir.h"
#include "Framework/Application/SlateApplication.h"
#include "HostProcess.h"
#include "HostWindow.h"
#include "HostNativeWindow.h"
#include "HostX11Window.h"
#include "Slate/SlateSoftwareRenderer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

// Xlib last: its macros would clash with the engine's names.
#include "HostX11Pixels.h"

// The desktop libraries SDL starts (on the window's own thread, where leak checking cannot be
// turned off from here) keep blocks until the process ends, which are not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libSDL2\nleak:libX11\nleak:libdbus\nleak:libxkbcommon\n";
}

namespace
{
/** The pixels of a rectangle of Drawable that are not black; -1 when it cannot be read. */
int CountLitPixels(Display* XDisplay, Drawable Target, int X, int Y, int Width, int Height)
{
    return CountX11Pixels(XDisplay, Target, X, Y, Width, Height, [](unsigned long Rgb) { return Rgb != 0; });
}

/** A painted picture of one colour. */
FSlatePaintedImage MakeImage(int32 Width, int32 Height, FColor Color)
{
    FSlatePaintedImage Image;
    Image.Width = Width;
    Image.Height = Height;
    Image.Pixels.Init(Color, Width * Height);
    return Image;
}

/** A virtual X server with a window of the host open on it (skipped without one). */
class HostWindowPresentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        XLog = QvTest::ProcessTempDir() + "qvpresent_" + std::to_string(getpid()) + "_xvfb.log";
        if (!Server.Start("640x480x24", XLog))
        {
            GTEST_SKIP() << Server.Error;
        }
        setenv("DISPLAY", Server.DisplayName.c_str(), 1);
        FSlateApplication::Create();
        Window = std::make_unique<FHostWindow>();
        FString Error;
        ASSERT_TRUE(Window->Open(TEXT("Quorvin present test"), Width, Height, Error)) << TCHAR_TO_UTF8(*Error);
        void* Handle = nullptr;
        ASSERT_TRUE(GetHostX11Window(Window->GetSDLWindow(), Handle, XWindow));
        XDisplay = static_cast<Display*>(Handle);
    }

    void TearDown() override
    {
        Window.reset();
        if (FSlateApplication::IsInitialized())
        {
            FSlateApplication::Shutdown();
        }
        unsetenv("DISPLAY");
        std::remove(XLog.c_str());
    }

    int ShownLitPixels()
    {
        XSync(XDisplay, False);
        return CountLitPixels(XDisplay, XWindow, 0, 0, Width, Height);
    }

    static constexpr int32 Width = 160;
    static constexpr int32 Height = 120;
    std::string XLog;
    FTestXServer Server;
    std::unique_ptr<FHostWindow> Window;
    Display* XDisplay = nullptr;
    unsigned long XWindow = 0;
};
} // namespace

TEST_F(HostWindowPresentTest, APreparedPictureShowsOnlyWhenPresentedAndAPresentAloneShowsItsImage)
{
    const FSlatePaintedImage White = MakeImage(Width, Height, FColor::White);
    const FSlatePaintedImage Black = MakeImage(Width, Height, FColor::Black);
    ASSERT_EQ(ShownLitPixels(), 0);
    // Copied ahead: the window still shows what it showed.
    Window->PreparePresent(White);
    EXPECT_EQ(ShownLitPixels(), 0);
    Window->Present(White);
    EXPECT_EQ(ShownLitPixels(), Width * Height);
    // A present without a prepared picture copies its own image; the prepared one was used up.
    Window->Present(Black);
    EXPECT_EQ(ShownLitPixels(), 0);
}

TEST(HostWindowTest, ANewWindowShowsBlackUntilItsFirstImageAndKeepsItsPictureWhenExposed)
{
    const std::string XLog = QvTest::ProcessTempDir() + "qvwindow_" + std::to_string(getpid()) + "_xvfb.log";
    FTestXServer Server;
    if (!Server.Start("640x480x24", XLog))
    {
        GTEST_SKIP() << Server.Error;
    }
    // The screen is white first: a window that is not painted shows what lay under it. (The
    // connection stays open: the server resets the screen when its last client leaves.)
    Display* Painter = XOpenDisplay(Server.DisplayName.c_str());
    ASSERT_NE(Painter, nullptr);
    XSetWindowBackground(Painter, DefaultRootWindow(Painter), 0xFFFFFFul);
    XClearWindow(Painter, DefaultRootWindow(Painter));
    XSync(Painter, False);
    setenv("DISPLAY", Server.DisplayName.c_str(), 1);
    FSlateApplication::Create();
    {
        FHostWindow Window;
        FString Error;
        ASSERT_TRUE(Window.Open(TEXT("Quorvin window test"), 200, 150, Error)) << TCHAR_TO_UTF8(*Error);
        void* Handle = nullptr;
        unsigned long XWindow = 0;
        ASSERT_TRUE(GetHostX11Window(Window.GetSDLWindow(), Handle, XWindow));
        Display* XDisplay = static_cast<Display*>(Handle);
        XSync(XDisplay, False);
        // The root beside the window is still white, so black in the window is the window's own paint.
        EXPECT_EQ(CountLitPixels(XDisplay, DefaultRootWindow(XDisplay), 0, 0, 64, 64), 64 * 64);
        EXPECT_EQ(CountLitPixels(XDisplay, XWindow, 0, 0, 200, 150), 0);

        // An exposure (a clear of the window) leaves what was drawn there: the background is none again.
        GC White = XCreateGC(XDisplay, XWindow, 0, nullptr);
        XSetForeground(XDisplay, White, 0xFFFFFFul);
        XFillRectangle(XDisplay, XWindow, White, 0, 0, 200, 150);
        XClearWindow(XDisplay, XWindow);
        XSync(XDisplay, False);
        EXPECT_EQ(CountLitPixels(XDisplay, XWindow, 0, 0, 200, 150), 200 * 150);
        XFreeGC(XDisplay, White);
    }
    FSlateApplication::Shutdown();
    XCloseDisplay(Painter);
    unsetenv("DISPLAY");
    std::remove(XLog.c_str());
}

// A window run says the vertical sync its window uses, at the open and at the end, and the two
// agree: without --vsync the run asks for none and the window waits for no refresh from its first
// frame; with --vsync 1 it waits, or says that its renderer refused and ends saying off.
TEST(HostWindowTest, AWindowRunSaysTheVerticalSyncItUsesAtTheOpenAndAtTheEnd)
{
    const std::string Prefix = QvTest::ProcessTempDir() + "qvvsync_" + std::to_string(getpid());
    FTestXServer Server;
    if (!Server.Start("800x600x24", Prefix + "_xvfb.log"))
    {
        GTEST_SKIP() << Server.Error;
    }
    const auto LineWith = [](const std::string& Output, const std::string& Part)
    {
        std::istringstream Lines(Output);
        std::string Line;
        while (std::getline(Lines, Line))
        {
            if (Line.find(Part) != std::string::npos)
            {
                return Line;
            }
        }
        return std::string();
    };
    for (const std::vector<std::string>& Asked : {std::vector<std::string>{}, std::vector<std::string>{"--vsync", "1"}})
    {
        const bool bAsked = !Asked.empty();
        SCOPED_TRACE(bAsked ? "--vsync 1" : "no --vsync");
        std::vector<std::string> Args = {QV_HOST_EXE, "--plain", "--app", "about", "--frames", "20", "--size", "640x400"};
        Args.insert(Args.end(), Asked.begin(), Asked.end());
        const std::string Log = Prefix + ".log";
        const int ExitStatus = FTestProcess::Run(
            Args, {"DISPLAY=" + Server.DisplayName, "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1", "SDL_RENDER_DRIVER=software"}, Log, 600.0);
        const std::string Output = FTestProcess::ReadFile(Log);
        std::remove(Log.c_str());
        ASSERT_EQ(ExitStatus, 0) << Output;
        const std::string Opened = LineWith(Output, "Quorvin host: window open");
        const std::string Ended = LineWith(Output, "; VSync ");
        ASSERT_FALSE(Opened.empty()) << Output;
        ASSERT_FALSE(Ended.empty()) << Output;
        const bool bOpenedSynced = Opened.find("vertical sync") != std::string::npos;
        const bool bEndedSynced = Ended.find("VSync on") != std::string::npos;
        EXPECT_EQ(bOpenedSynced, bEndedSynced) << Opened << "\n" << Ended;
        if (!bAsked)
        {
            EXPECT_FALSE(bOpenedSynced) << Opened;
            EXPECT_NE(Ended.find("VSync off"), std::string::npos) << Ended;
        }
        else if (!bOpenedSynced)
        {
            EXPECT_NE(Output.find("the renderer cannot switch vertical sync on"), std::string::npos) << Output;
        }
    }
    std::remove((Prefix + "_xvfb.log").c_str());
}
