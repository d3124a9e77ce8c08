// Keys with Alt or Ctrl reach a program run in the terminal as from any terminal: Alt with a
// character as ESC and the character (bash's Alt+B, Alt+F, Alt+D and Alt+. read it so), Alt with
// Backspace or Enter as ESC and the key's byte, Ctrl+Left as xterm's ESC [1;5D; Delete and Insert
// with a modifier as the plain key, which vim reads as that key: typed by --keys offscreen, and
// typed on the keyboard of a real window under a virtual X server.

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

/** The file vim edits: 30 lines "LINE 1 abcdefgh" and on. */
std::string VimFileText()
{
    std::string Text;
    for (int Line = 1; Line <= 30; ++Line)
    {
        Text += "LINE " + std::to_string(Line) + " abcdefgh\n";
    }
    return Text;
}

/**
 * What vim leaves after the modified editing keys, typed on line 6 in normal mode (Ctrl+Delete
 * deletes a character) and on line 7 after Alt+Insert, which enters insert mode as Insert does,
 * where Shift+Delete deletes a character and X is typed. ESC [3;5~ was Escape and [3;5~ to vim,
 * which switched the case of five characters.
 */
std::string VimFileAfterKeys()
{
    std::string Text = VimFileText();
    Text.replace(Text.find("LINE 6"), 1, "");
    Text.replace(Text.find("LINE 7"), 1, "X");
    return Text;
}

void WriteWhole(const std::string& Path, const std::string& Text)
{
    std::FILE* File = std::fopen(Path.c_str(), "w");
    if (File != nullptr)
    {
        std::fputs(Text.c_str(), File);
        std::fclose(File);
    }
}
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

TEST(HostAltKeyTest, ScriptedModifiedEditingKeysEditInVimAsThePlainKeys)
{
    const std::string File = TempPath("vim.txt"), Log = TempPath("vim.log");
    std::string Saved;
    int Status = -1;
    // vim reads what was typed before it was ready once it is; a run that ends before vim saved
    // the file is made again with more frames.
    for (const auto& [Frames, HeldBack] : {std::pair{240, 30}, std::pair{960, 240}, std::pair{2400, 900}})
    {
        WriteWhole(File, VimFileText());
        std::string Keys;
        for (int Step = 0; Step < HeldBack; ++Step)
        {
            Keys += "{LeftShift}";
        }
        Keys += "5j{Ctrl+Delete}j{Alt+Insert}{Shift+Delete}X{Escape}:wq{Enter}";
        Status = FTestProcess::Run({QV_HOST_EXE, "--offscreen", "--plain", "--size", "800x480", "--max-fps", "60", "--frames",
                                    std::to_string(Frames), "--app", "run vim --clean -n " + File, "--keys", Keys},
                                   {}, Log, 600.0);
        Saved = FTestProcess::ReadFile(File);
        if (Status != 0 || Saved != VimFileText())
        {
            break;
        }
    }
    const std::string Output = FTestProcess::ReadFile(Log);
    for (const std::string& Path : {File, Log})
    {
        std::remove(Path.c_str());
    }
    ASSERT_EQ(Status, 0) << Output;
    EXPECT_EQ(Saved, VimFileAfterKeys());
}

TEST(HostAltKeyTest, ModifiedKeysTypedInAWindowReachAProgramAsTerminalsSendThem)
{
    FTestWindowHost Window(TempPath("odwin_"));
    if (!Window.StartServer())
    {
        GTEST_SKIP() << Window.Error;
    }
    const std::string Read = TempPath("read.txt"), Ready = TempPath("ready");
    // The program writes what it read into a file once it has its bytes: the test waits for that.
    const bool bShown = Window.StartHost({QV_HOST_EXE, "--plain", "--size", "640x400", "--app", ReadingProgram(Ready, Read)});
    EXPECT_TRUE(bShown) << Window.Error;
    std::string Bytes;
    if (bShown)
    {
        // The keys go once the program has turned the line editing off.
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (access(Ready.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < Deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(Window.Tool({"key", "--delay", "60", "alt+b", "alt+period", "x", "alt+BackSpace", "alt+Return", "ctrl+Left", "Return"}), 0);
        // od ends with the count of bytes read, on a line of its own.
        const auto LineCount = [&Bytes] { return std::count(Bytes.begin(), Bytes.end(), '\n'); };
        while (LineCount() < 2 && std::chrono::steady_clock::now() < Deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Bytes = FTestProcess::ReadFile(Read);
        }
    }
    EXPECT_EQ(Window.Stop(), 0) << Window.HostOutput();
    EXPECT_NE(Bytes.find(BytesRead), std::string::npos) << Bytes << Window.HostOutput();
    for (const std::string& Path : {Read, Ready})
    {
        std::remove(Path.c_str());
    }
}

TEST(HostAltKeyTest, ModifiedEditingKeysTypedInAWindowEditInVimAsThePlainKeys)
{
    FTestWindowHost Window(TempPath("vimwin_"));
    if (!Window.StartServer())
    {
        GTEST_SKIP() << Window.Error;
    }
    const std::string File = TempPath("winvim.txt"), Ready = TempPath("winvim.ready");
    WriteWhole(File, VimFileText());
    // vim writes Ready once it has started and waits for keys: the test types them then.
    const bool bShown = Window.StartHost({QV_HOST_EXE, "--plain", "--size", "640x400", "--app",
                                          "run vim --clean -n -c \"call writefile([], '" + Ready + "')\" " + File});
    EXPECT_TRUE(bShown) << Window.Error;
    std::string Saved;
    if (bShown)
    {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (access(Ready.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < Deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(Window.Tool({"key", "--delay", "60", "5", "j", "ctrl+Delete", "j", "alt+Insert", "shift+Delete", "X", "Escape", "colon",
                               "w", "q", "Return"}),
                  0);
        // The file changes once vim has saved it.
        while ((Saved = FTestProcess::ReadFile(File)) == VimFileText() && std::chrono::steady_clock::now() < Deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    EXPECT_EQ(Window.Stop(), 0) << Window.HostOutput();
    EXPECT_EQ(Saved, VimFileAfterKeys()) << Window.HostOutput();
    for (const std::string& Path : {File, Ready})
    {
        std::remove(Path.c_str());
    }
}
