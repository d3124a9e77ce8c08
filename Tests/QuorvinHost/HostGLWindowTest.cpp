// The window drawn with OpenGL (--renderer gl under a virtual X server): the window's own pixels,
// read back from the X server, show the terminal and the text typed into it; no render target is
// read back while frames are shown, and a still window is neither drawn nor presented.

#include "Common/QvScopedTempDir.h"
#include "HostProcess.h"

#include <gtest/gtest.h>

#if __has_include(<X11/Xlib.h>)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#define QV_TEST_XLIB 1
#endif

#include <cstdio>
#include <map>

namespace
{
std::string TempPath(const std::string& Name)
{
    return QvTest::ProcessTempDir() + "qvglwindow_" + std::to_string(getpid()) + "_" + Name;
}

bool HasTool(const char* Path)
{
    return access(Path, X_OK) == 0;
}

/** The counts --stats reports over the frames (0 when missing). */
struct FWork
{
    int Frames = -1, IdleFrames = -1, TrailingIdleFrames = -1;
    unsigned long long Passes = 0, Uploads = 0, Repaints = 0, Presents = 0, ReadBacks = ~0ull;
};

bool ReadWork(const std::string& Log, FWork& Out)
{
    const size_t At = Log.find("Quorvin host stats: ", Log.find("image of the terminal"));
    double CPU = 0.0;
    return At != std::string::npos &&
           std::sscanf(Log.c_str() + At,
                       "Quorvin host stats: %d frames, CPU %lf ms per frame (process CPU time / frames), %d idle frames, the last %d in a "
                       "row; %llu passes, %llu uploads, %llu repaints, %llu presents, %llu read-backs",
                       &Out.Frames, &CPU, &Out.IdleFrames, &Out.TrailingIdleFrames, &Out.Passes, &Out.Uploads, &Out.Repaints,
                       &Out.Presents, &Out.ReadBacks) == 9;
}

#ifdef QV_TEST_XLIB
/** A window's pixels as the X server holds them, 0xRRGGBB. */
struct FGrab
{
    int Width = 0;
    int Height = 0;
    std::vector<unsigned> Pixels;

    unsigned At(int X, int Y) const { return Pixels[static_cast<size_t>(Y) * Width + X]; }

    /** The most common colour and the share of the pixels it takes. */
    unsigned Dominant(double& OutShare) const
    {
        std::map<unsigned, int> Counts;
        for (const unsigned P : Pixels)
        {
            ++Counts[P];
        }
        std::pair<unsigned, int> Best{0, 0};
        for (const auto& Entry : Counts)
        {
            if (Entry.second > Best.second)
            {
                Best = {Entry.first, Entry.second};
            }
        }
        OutShare = Pixels.empty() ? 0.0 : double(Best.second) / double(Pixels.size());
        return Best.first;
    }

    /** Pixels of the rectangle brighter than the level in some channel. */
    int Lit(int X0, int Y0, int X1, int Y1, unsigned Level) const
    {
        int Count = 0;
        for (int Y = Y0; Y < std::min(Y1, Height); ++Y)
        {
            for (int X = X0; X < std::min(X1, Width); ++X)
            {
                const unsigned P = At(X, Y);
                Count += std::max({(P >> 16) & 0xFFu, (P >> 8) & 0xFFu, P & 0xFFu}) >= Level ? 1 : 0;
            }
        }
        return Count;
    }
};

/** Errors of requests on a window that is not (yet) viewable are answers here, not the end of the test. */
int IgnoreXError(::Display*, XErrorEvent*)
{
    return 0;
}

bool Grab(::Display* Server, unsigned long Window, FGrab& Out)
{
    XWindowAttributes Attributes{};
    if (XGetWindowAttributes(Server, Window, &Attributes) == 0 || Attributes.map_state != IsViewable)
    {
        return false;
    }
    XImage* Image = XGetImage(Server, Window, 0, 0, static_cast<unsigned>(Attributes.width), static_cast<unsigned>(Attributes.height), AllPlanes,
                              ZPixmap);
    if (Image == nullptr)
    {
        return false;
    }
    Out.Width = Attributes.width;
    Out.Height = Attributes.height;
    Out.Pixels.resize(static_cast<size_t>(Out.Width) * Out.Height);
    for (int Y = 0; Y < Out.Height; ++Y)
    {
        for (int X = 0; X < Out.Width; ++X)
        {
            const unsigned long P = XGetPixel(Image, X, Y);
            const unsigned R = static_cast<unsigned>((P & Image->red_mask) >> 16), G = static_cast<unsigned>((P & Image->green_mask) >> 8),
                           B = static_cast<unsigned>(P & Image->blue_mask);
            Out.Pixels[static_cast<size_t>(Y) * Out.Width + X] = (R << 16) | (G << 8) | B;
        }
    }
    XDestroyImage(Image);
    return true;
}

/** Grabs the window until Condition holds of its pixels (true), or two minutes pass (false: a hang). */
template <typename TCondition>
bool GrabUntil(::Display* Server, unsigned long Window, FGrab& Out, TCondition Condition)
{
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < Deadline)
    {
        if (Grab(Server, Window, Out) && Condition(Out))
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}
#endif
} // namespace

TEST(HostGLWindowTest, AForcedGLWindowShowsTheTerminalAndTypedTextWithoutReadingItsImageBack)
{
#ifndef QV_TEST_XLIB
    GTEST_SKIP() << "Xlib's headers are not installed: the window's pixels cannot be read";
#else
    if (!HasTool("/usr/bin/Xvfb") || !HasTool("/usr/bin/xdotool"))
    {
        GTEST_SKIP() << "Xvfb or xdotool is not installed (Scripts/test.sh installs them)";
    }
    const std::string XLog = TempPath("xvfb.log"), HostLog = TempPath("host.log"), ToolLog = TempPath("xdotool.log");
    FTestXServer Server;
    if (!Server.Start("1024x768x24", XLog))
    {
        GTEST_SKIP() << Server.Error;
    }
    // The desktop libraries SDL and EGL load leave blocks behind at exit that are not ours.
    const std::vector<std::string> Env = {"DISPLAY=" + Server.DisplayName, "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
    const pid_t Host = FTestProcess::Start({QV_HOST_EXE, "--plain", "--renderer", "gl", "--size", "640x400", "--stats"}, Env, HostLog);
    // The window once it is mapped: only then can it take the focus and be read back.
    const int Found = FTestProcess::Run({"timeout", "120", "xdotool", "search", "--onlyvisible", "--sync", "--name", "^Quorvin$"}, Env, ToolLog, 130.0);
    std::string WindowId = FTestProcess::ReadFile(ToolLog);
    WindowId = WindowId.substr(0, WindowId.find('\n'));
    ASSERT_EQ(Found, 0) << "no window appeared: " << FTestProcess::ReadFile(HostLog);

    ::Display* Connection = XOpenDisplay(Server.DisplayName.c_str());
    ASSERT_NE(Connection, nullptr);
    XSetErrorHandler(&IgnoreXError);
    const unsigned long Window = std::stoul(WindowId);
    // The terminal shows: its background takes most of the window and the prompt is lit at its top left.
    FGrab Before;
    double Share = 0.0;
    const bool bShown = GrabUntil(Connection, Window, Before, [&Share](const FGrab& Grab) {
        Grab.Dominant(Share);
        return Grab.Width == 640 && Grab.Height == 400 && Share > 0.8 && Grab.Lit(0, 0, 320, 80, 128) >= 50;
    });
    EXPECT_TRUE(bShown) << "the window never showed the terminal (background share " << Share << ")\n" << FTestProcess::ReadFile(HostLog);
    const unsigned Background = Before.Dominant(Share);
    EXPECT_LT(std::max({(Background >> 16) & 0xFFu, (Background >> 8) & 0xFFu, Background & 0xFFu}), 64u) << "the theme's dark background";

    EXPECT_EQ(FTestProcess::Run({"xdotool", "windowfocus", "--sync", WindowId}, Env, ToolLog, 30.0), 0);
    EXPECT_EQ(FTestProcess::Run({"xdotool", "type", "--delay", "40", "hello world"}, Env, ToolLog, 30.0), 0);
    // The typed text lights pixels on the prompt's line, right of where the prompt ended.
    FGrab After;
    const int LitBefore = Before.Lit(0, 0, 640, 80, 128);
    EXPECT_TRUE(GrabUntil(Connection, Window, After, [LitBefore](const FGrab& Grab) { return Grab.Lit(0, 0, 640, 80, 128) > LitBefore + 150; }))
        << "the typed text never showed: lit " << LitBefore << " before\n" << FTestProcess::ReadFile(HostLog);
    EXPECT_LE(After.Lit(0, 120, 640, 400, 128), Before.Lit(0, 120, 640, 400, 128) + 20) << "nothing is drawn far below the prompt";
    XCloseDisplay(Connection);

    kill(Host, SIGTERM);
    EXPECT_EQ(FTestProcess::Wait(Host, 120.0), 0);
    const std::string Output = FTestProcess::ReadFile(HostLog);
    EXPECT_NE(Output.find("Quorvin host: window open (640 x 400), drawn with OpenGL"), std::string::npos) << Output;
    FWork Work;
    ASSERT_TRUE(ReadWork(Output, Work)) << Output;
    EXPECT_GE(Work.Presents, 2u) << Output;
    EXPECT_EQ(Work.ReadBacks, 0u) << "the terminal's render target was read back while frames were shown\n" << Output;
    for (const std::string& Path : {HostLog, ToolLog, XLog})
    {
        std::remove(Path.c_str());
    }
#endif
}

TEST(HostGLWindowTest, AStillGLWindowIsNeitherDrawnNorPresented)
{
    if (!HasTool("/usr/bin/Xvfb"))
    {
        GTEST_SKIP() << "Xvfb is not installed (Scripts/test.sh installs it)";
    }
    const std::string XLog = TempPath("still-xvfb.log"), Log = TempPath("still.log");
    FTestXServer Server;
    if (!Server.Start("1024x768x24", XLog))
    {
        GTEST_SKIP() << Server.Error;
    }
    // The demonstration scene is still once its first images are shown, which its worker draws in
    // its own time: the frames are paced at 30 a second, and the 20 s of them before the last 60
    // only bound a hang, so that a loaded machine's late last image still comes before those.
    constexpr int SettledFrames = 60;
    const std::string Frames = std::to_string(20 * 30 + SettledFrames);
    const int ExitStatus = FTestProcess::Run({QV_HOST_EXE, "--plain", "--demo-scene", "--renderer", "gl", "--frames", Frames, "--max-fps", "30", "--size", "640x400", "--stats"},
                                             {"DISPLAY=" + Server.DisplayName, "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"}, Log, 600.0);
    const std::string Output = FTestProcess::ReadFile(Log);
    const std::string ServerLog = FTestProcess::ReadFile(XLog);
    std::remove(Log.c_str());
    std::remove(XLog.c_str());
    ASSERT_EQ(ExitStatus, 0) << Output << "\nthe X server (" << Server.DisplayName << ") said:\n" << ServerLog;
    ASSERT_NE(Output.find("window open (640 x 400), drawn with OpenGL"), std::string::npos) << Output;
    FWork Work;
    ASSERT_TRUE(ReadWork(Output, Work)) << Output;
    EXPECT_GE(Work.TrailingIdleFrames, SettledFrames) << "a still window's frames draw no pass, upload nothing, and neither draw nor present\n" << Output;
    EXPECT_GE(Work.Presents, 1u) << Output;
    EXPECT_LE(Work.Presents, Work.Repaints + 3) << "the window is presented only when its picture changed\n" << Output;
    EXPECT_EQ(Work.ReadBacks, 0u) << Output;
}
