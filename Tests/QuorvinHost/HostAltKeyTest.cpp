// Alt with a character reaches a program run in the terminal as ESC and the character, as from any
// terminal (bash's Alt+B, Alt+F, Alt+D and Alt+. read it so): typed by --keys offscreen, and typed
// on the keyboard of a real window under a virtual X server.

#include "HostProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::string TempPath(const std::string& Name)
{
    return testing::TempDir() + "qvaltkey_" + std::to_string(getpid()) + "_" + Name;
}

/** What od -c prints for ESC b ESC . x and the line's end: the bytes the program read. */
const char* const AltBytesRead = "033   b 033   .   x  \\n";
} // namespace

TEST(HostAltKeyTest, ScriptedAltKeysReachAProgramAfterAnEscape)
{
    const std::string Cells = TempPath("od.json"), Log = TempPath("od.log");
    std::string Screen, Output;
    int Status = -1;
    // The program's output comes on its own time: a run that ends before it came is made again
    // with more frames.
    for (const int Frames : {60, 240, 960})
    {
        Status = FTestProcess::Run({QV_HOST_EXE, "--offscreen", "--plain", "--size", "1000x400", "--max-fps", "60", "--frames",
                                    std::to_string(Frames), "--app", "run od -c", "--keys", "{Alt+B}{Alt+.}x{Enter}{Ctrl+D}",
                                    "--cells-out", Cells},
                                   {}, Log, 600.0);
        Output = FTestProcess::ReadFile(Log);
        Screen.clear();
        for (const std::vector<int>& Row : ReadCellGlyphRows(FTestProcess::ReadFile(Cells)))
        {
            for (const int Code : Row)
            {
                Screen += Code >= 32 && Code < 127 ? static_cast<char>(Code) : '?';
            }
            Screen += "\n";
        }
        if (Status != 0 || Screen.find("PROCESS TERMINATED") != std::string::npos)
        {
            break;
        }
    }
    std::remove(Cells.c_str());
    std::remove(Log.c_str());
    ASSERT_EQ(Status, 0) << Output;
    EXPECT_NE(Screen.find(AltBytesRead), std::string::npos) << Screen;
}

TEST(HostAltKeyTest, AltKeysTypedInAWindowReachAProgramAfterAnEscape)
{
    const std::string XLog = TempPath("xvfb.log");
    FTestXServer Server;
    if (!Server.Start("1024x768x24", XLog))
    {
        std::remove(XLog.c_str());
        GTEST_SKIP() << Server.Error;
    }
    ASSERT_EQ(access("/usr/bin/xdotool", X_OK), 0) << "xdotool is missing (Scripts/test.sh installs it)";
    // The desktop libraries SDL loads leave blocks behind at exit that are not ours.
    const std::vector<std::string> Env = {"DISPLAY=" + Server.DisplayName, "SDL_RENDER_DRIVER=software",
                                          "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1"};
    const std::string Read = TempPath("read.txt"), HostLog = TempPath("window.log"), ToolLog = TempPath("xdotool.log");
    // The program writes what it read into a file once its input ends: the test waits for that.
    const pid_t Host = FTestProcess::Start({QV_HOST_EXE, "--plain", "--size", "640x400", "--app", "run sh -c \"od -c > " + Read + "\""},
                                           Env, HostLog);
    const int Found = FTestProcess::Run({"timeout", "120", "xdotool", "search", "--onlyvisible", "--sync", "--name", "^Quorvin$"}, Env, ToolLog, 130.0);
    std::string WindowId = FTestProcess::ReadFile(ToolLog);
    WindowId = WindowId.substr(0, WindowId.find('\n'));
    EXPECT_EQ(Found, 0) << "no window appeared: " << FTestProcess::ReadFile(HostLog);
    std::string Bytes;
    if (Found == 0)
    {
        EXPECT_EQ(FTestProcess::Run({"xdotool", "windowfocus", "--sync", WindowId}, Env, ToolLog, 30.0), 0);
        EXPECT_EQ(FTestProcess::Run({"xdotool", "key", "--delay", "60", "alt+b", "alt+period", "x", "Return", "ctrl+d"}, Env, ToolLog, 30.0), 0);
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // od ends with the count of bytes read, on a line of its own.
        const auto LineCount = [&Bytes] { return std::count(Bytes.begin(), Bytes.end(), '\n'); };
        while (LineCount() < 2 && std::chrono::steady_clock::now() < Deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Bytes = FTestProcess::ReadFile(Read);
        }
    }
    kill(Host, SIGTERM);
    EXPECT_EQ(FTestProcess::Wait(Host, 120.0), 0) << FTestProcess::ReadFile(HostLog);
    Server.Stop();
    EXPECT_NE(Bytes.find(AltBytesRead), std::string::npos) << Bytes << FTestProcess::ReadFile(HostLog);
    for (const std::string& Path : {Read, HostLog, ToolLog, XLog})
    {
        std::remove(Path.c_str());
    }
}
