#include "Common/QvScopedTempDir.h"
#include "HostProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// The host's --renderer choice: a forced GL run without a context fails loudly instead of falling
// back; a forced GL run draws the terminal on the GPU as the CPU draws it; the default takes the
// CPU on a software rasterizer and says why.

namespace
{
std::string TempPath(const std::string& Name)
{
    return QvTest::ProcessTempDir() + "qvrenderer_" + std::to_string(getpid()) + "_" + Name;
}

std::vector<std::string> TerminalArgs(const std::string& Png)
{
    return {QV_HOST_EXE, "--offscreen", "--plain", "--frames", "12", "--size", "640x400", "--terminal-png", Png};
}

bool Contains(const std::string& Text, const char* Part)
{
    return Text.find(Part) != std::string::npos;
}
} // namespace

TEST(HostRendererTest, ForcedGLWithoutAnyContextFailsNamingWhy)
{
    const std::string Log = TempPath("nogl.log");
    std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--frames", "1", "--renderer", "gl"};
    // No EGL vendor library to be found: no context can be made.
    const int Status = FTestProcess::Run(Args, {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/none.json", "__EGL_VENDOR_LIBRARY_DIRS=/nonexistent"},
                                         Log, 300.0);
    const std::string Output = FTestProcess::ReadFile(Log);
    EXPECT_EQ(Status, 1) << Output;
    EXPECT_TRUE(Contains(Output, "the GL renderer was asked for but no OpenGL context could be made")) << Output;
    EXPECT_FALSE(Contains(Output, "Renderer: CPU")) << Output;
    std::remove(Log.c_str());
}

TEST(HostRendererTest, ForcedGLDrawsTheTerminalAsTheCPUDoes)
{
    const std::string GLPng = TempPath("gl.png"), CPUPng = TempPath("cpu.png");
    const std::string GLLog = TempPath("gl.log"), CPULog = TempPath("cpu.log");
    std::vector<std::string> GLArgs = TerminalArgs(GLPng), CPUArgs = TerminalArgs(CPUPng);
    GLArgs.insert(GLArgs.end(), {"--renderer", "gl"});
    CPUArgs.insert(CPUArgs.end(), {"--renderer", "cpu"});
    ASSERT_EQ(FTestProcess::Run(GLArgs, {}, GLLog, 300.0), 0) << FTestProcess::ReadFile(GLLog);
    ASSERT_EQ(FTestProcess::Run(CPUArgs, {}, CPULog, 300.0), 0) << FTestProcess::ReadFile(CPULog);
    EXPECT_TRUE(Contains(FTestProcess::ReadFile(GLLog), "Renderer: OpenGL on ")) << FTestProcess::ReadFile(GLLog);
    EXPECT_TRUE(Contains(FTestProcess::ReadFile(CPULog), "Renderer: CPU (the CPU renderer was asked for)."));

    FTestImage GL, CPU;
    ASSERT_TRUE(GL.Load(GLPng));
    ASSERT_TRUE(CPU.Load(CPUPng));
    ASSERT_EQ(GL.Width, CPU.Width);
    ASSERT_EQ(GL.Height, CPU.Height);
    int Lit = 0;
    int Apart = 0;
    int MinX = GL.Width, MinY = GL.Height, MaxX = -1, MaxY = -1;
    for (int Y = 0; Y < GL.Height; ++Y)
    {
        for (int X = 0; X < GL.Width; ++X)
        {
            const unsigned A = GL.Pixel(X, Y);
            const unsigned B = CPU.Pixel(X, Y);
            int Worst = 0;
            int Sum = 0;
            for (int Shift = 0; Shift <= 16; Shift += 8)
            {
                const int ChannelA = int((A >> Shift) & 0xFF);
                Worst = std::max(Worst, std::abs(ChannelA - int((B >> Shift) & 0xFF)));
                Sum += ChannelA;
            }
            if (Worst > 2)
            {
                ++Apart;
                MinX = std::min(MinX, X);
                MaxX = std::max(MaxX, X);
                MinY = std::min(MinY, Y);
                MaxY = std::max(MaxY, Y);
            }
            Lit += Sum > 300 ? 1 : 0;
        }
    }
    EXPECT_GT(Lit, 100) << "the shell's text shows";
    // The cursor blinks by the wall clock and the two runs take different times, so it may be on
    // in one picture and off in the other: pixels apart are allowed inside one spot the size of
    // the cursor's cell and its glow (11 x 21 pixels here), nowhere else.
    const bool bOneSpot = MaxX - MinX < 64 && MaxY - MinY < 64;
    EXPECT_TRUE(Apart <= GL.Width * GL.Height / 500 || bOneSpot)
        << Apart << " pixels differ by more than 2 levels, within x " << MinX << ".." << MaxX << ", y " << MinY << ".." << MaxY;
    for (const std::string& Path : {GLPng, CPUPng, GLLog, CPULog})
    {
        std::remove(Path.c_str());
    }
}

TEST(HostRendererTest, TheDefaultNamesTheRendererItTookAndWhy)
{
    const std::string Log = TempPath("auto.log");
    ASSERT_EQ(FTestProcess::Run({QV_HOST_EXE, "--offscreen", "--plain", "--frames", "1"}, {}, Log, 300.0), 0) << FTestProcess::ReadFile(Log);
    const std::string Output = FTestProcess::ReadFile(Log);
    // A software rasterizer (or no context, or no GPU device at all) gives the CPU; a hardware
    // renderer gives OpenGL.
    const bool bCPU = Contains(Output, "Renderer: CPU (the OpenGL renderer '") || Contains(Output, "Renderer: CPU (no OpenGL context") ||
                      Contains(Output, "Renderer: CPU (no GPU device");
    const bool bGL = Contains(Output, "Renderer: OpenGL on ");
    EXPECT_TRUE(bCPU != bGL) << Output;
    if (bCPU && Contains(Output, "llvmpipe"))
    {
        EXPECT_TRUE(Contains(Output, "is a software rasterizer")) << Output;
    }
    std::remove(Log.c_str());
}

// A window OpenGL cannot draw into (SDL's dummy video driver makes windows that are not X11
// windows): a forced GL run stops naming why; the world mode, which takes OpenGL by itself, shows
// CPU pictures instead and says why.
TEST(HostRendererTest, AWindowOpenGLCannotDrawIntoFailsAForcedRunAndIsSaidOtherwise)
{
    if (access("/usr/bin/Xvfb", X_OK) != 0)
    {
        GTEST_SKIP() << "Xvfb is not installed (Scripts/test.sh installs it)";
    }
    struct FCase
    {
        const char* Mode;
        int Status;
        const char* Said;
    };
    const FCase Cases[] = {
        {"--demo-scene", 1, "Quorvin host: error: the GL renderer was asked for but OpenGL cannot draw into the window: the window is not an X11 window."},
        {"--world", 0, "Renderer: the window shows pictures painted on the CPU, read back from the GPU, since OpenGL cannot draw into it: the window is not an X11 window."},
    };
    for (const FCase& Case : Cases)
    {
        const std::string Log = TempPath("dummy.log");
        // An X server is there, so OpenGL could draw into X11 windows; SDL's window is not one.
        FTestXServer Server;
        ASSERT_TRUE(Server.Start("640x480x24", TempPath("xvfb.log"))) << Server.Error;
        std::vector<std::string> Args = {QV_HOST_EXE, "--plain", Case.Mode, "--frames", "2", "--size", "320x200"};
        if (Case.Status == 1)
        {
            Args.insert(Args.end(), {"--renderer", "gl"});
        }
        const int Status = FTestProcess::Run(
            Args, {"DISPLAY=" + Server.DisplayName, "SDL_VIDEODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"}, Log, 600.0);
        const std::string Output = FTestProcess::ReadFile(Log);
        EXPECT_EQ(Status, Case.Status) << Case.Mode << "\n" << Output;
        EXPECT_TRUE(Contains(Output, Case.Said)) << Case.Mode << "\n" << Output;
        std::remove(Log.c_str());
    }
}
