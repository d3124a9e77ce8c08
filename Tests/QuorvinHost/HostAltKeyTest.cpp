// Keys with Alt or Ctrl reach a program run in the terminal as from any terminal: Alt with a
// character as ESC and the character (bash's Alt+B, Alt+F, Alt+D and Alt+. read it so), Alt with
// Backspace or Enter as ESC and the key's byte, Ctrl+Left as xterm's ESC [1;5D: typed by --keys
// offscreen, and typed on the keyboard of a real window under a virtual X server.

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

/**
 * The program: it reads the bytes as they come, without the line editing that would take
 * Backspace's byte as an erase and Enter's carriage return as a line feed, and without their echo
 * in front of what it prints, the first sixteen bytes with od -c; Ready names a file it writes
 * first, once the keys may come.
 */
std::string ReadingProgram(const std::string& Ready, const std::string& Output)
{
    return "run sh -c \"stty -icanon -icrnl -echo; : > " + Ready + "; head -c 16 | od -c" + (Output.empty() ? "" : " > " + Output) + "\"";
}

/** What od -c prints for Alt+B, Alt+., x, Alt+Backspace, Alt+Enter, Ctrl+Left and Enter. */
const char* const BytesRead = "033   b 033   .   x 033  \\b 033  \\r 033   [   1   ;   5   D  \\r";
} // namespace

TEST(HostAltKeyTest, ScriptedModifiedKeysReachAProgramAsTerminalsSendThem)
{
    const std::string Cells = TempPath("od.json"), Log = TempPath("od.log"), Ready = TempPath("ready");
    std::string Screen, Output;
    int Status = -1;
    // The program's output comes on its own time: a run that ends before it came is made again
    // with more frames. Keys that came before the program turned the line editing off were edited
    // by it (Backspace's byte erased the ESC before it, and the program waits for a sixteenth
    // byte): the next run holds them back longer behind Shift presses, which send nothing.
    for (const auto& [Frames, HeldBack] : {std::pair{60, 4}, std::pair{240, 30}, std::pair{960, 120}})
    {
        std::string Keys;
        for (int Step = 0; Step < HeldBack; ++Step)
        {
            Keys += "{LeftShift}";
        }
        Keys += "{Alt+B}{Alt+.}x{Alt+BackSpace}{Alt+Enter}{Ctrl+Left}{Enter}";
        Status = FTestProcess::Run({QV_HOST_EXE, "--offscreen", "--plain", "--size", "1000x400", "--max-fps", "60", "--frames",
                                    std::to_string(Frames), "--app", ReadingProgram(Ready, ""), "--keys", Keys, "--cells-out", Cells},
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
    for (const std::string& Path : {Cells, Log, Ready})
    {
        std::remove(Path.c_str());
    }
    ASSERT_EQ(Status, 0) << Output;
    EXPECT_NE(Screen.find(BytesRead), std::string::npos) << Screen;
}

TEST(HostAltKeyTest, ModifiedKeysTypedInAWindowReachAProgramAsTerminalsSendThem)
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
    const std::string Read = TempPath("read.txt"), Ready = TempPath("ready"), HostLog = TempPath("window.log"),
                      ToolLog = TempPath("xdotool.log");
    // The program writes what it read into a file once it has its bytes: the test waits for that.
    const pid_t Host = FTestProcess::Start({QV_HOST_EXE, "--plain", "--size", "640x400", "--app", ReadingProgram(Ready, Read)}, Env, HostLog);
    const int Found = FTestProcess::Run({"timeout", "120", "xdotool", "search", "--onlyvisible", "--sync", "--name", "^Quorvin$"}, Env, ToolLog, 130.0);
    std::string WindowId = FTestProcess::ReadFile(ToolLog);
    WindowId = WindowId.substr(0, WindowId.find('\n'));
    EXPECT_EQ(Found, 0) << "no window appeared: " << FTestProcess::ReadFile(HostLog);
    std::string Bytes;
    if (Found == 0)
    {
        EXPECT_EQ(FTestProcess::Run({"xdotool", "windowfocus", "--sync", WindowId}, Env, ToolLog, 30.0), 0);
        // The keys go once the program has turned the line editing off.
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (access(Ready.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < Deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(FTestProcess::Run({"xdotool", "key", "--delay", "60", "alt+b", "alt+period", "x", "alt+BackSpace", "alt+Return",
                                     "ctrl+Left", "Return"},
                                    Env, ToolLog, 30.0),
                  0);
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
    EXPECT_NE(Bytes.find(BytesRead), std::string::npos) << Bytes << FTestProcess::ReadFile(HostLog);
    for (const std::string& Path : {Read, Ready, HostLog, ToolLog, XLog})
    {
        std::remove(Path.c_str());
    }
}
