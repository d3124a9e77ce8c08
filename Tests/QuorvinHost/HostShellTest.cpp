// The host program's default terminal: the command shell opens at start-up, typed lines reach it
// and its answers show in the published image; "quit" ends the run.

#include "Common/QvScopedTempDir.h"
#include "HostProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::string TempPath(const std::string& Name)
{
    return QvTest::ProcessTempDir() + "qvshell_" + std::to_string(getpid()) + "_" + Name;
}

/** Pixel rows of the image in which some pixels are lit like text. */
int CountLitRows(const FTestImage& Image)
{
    int Rows = 0;
    for (int Y = 0; Y < Image.Height; ++Y)
    {
        int Lit = 0;
        for (int X = 0; X < Image.Width; ++X)
        {
            const unsigned P = Image.Pixel(X, Y);
            Lit += ((P >> 16) & 0xFF) + ((P >> 8) & 0xFF) + (P & 0xFF) > 240 ? 1 : 0;
        }
        Rows += Lit >= 3 ? 1 : 0;
    }
    return Rows;
}

struct FShellRun
{
    int Status = -1;
    std::string Output;
    FTestImage Image;
};

FShellRun RunShell(const std::string& Name, const std::vector<std::string>& Extra, const std::string& Size = "800x480")
{
    FShellRun Run;
    const std::string Png = TempPath(Name + ".png"), Log = TempPath(Name + ".log");
    std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--size", Size, "--terminal-png", Png};
    Args.insert(Args.end(), Extra.begin(), Extra.end());
    Run.Status = FTestProcess::Run(Args, {}, Log, 600.0);
    Run.Output = FTestProcess::ReadFile(Log);
    Run.Image.Load(Png);
    std::remove(Png.c_str());
    std::remove(Log.c_str());
    return Run;
}

/** The glyph codes of a --cells-out file, row by row. */
std::vector<std::vector<int>> ReadCellCodes(const std::string& Path)
{
    return ReadCellGlyphRows(FTestProcess::ReadFile(Path));
}

/** The rows of a --cells-out file as text (U+FFFD as '~', other characters past ASCII as '?'). */
std::vector<std::string> ReadCellRows(const std::string& Path)
{
    std::vector<std::string> Rows;
    for (const std::vector<int>& Codes : ReadCellCodes(Path))
    {
        std::string Row;
        for (const int Code : Codes)
        {
            Row += Code >= 32 && Code < 127 ? static_cast<char>(Code) : Code == 0 ? ' ' : Code == 0xFFFD ? '~' : '?';
        }
        Rows.push_back(Row);
    }
    return Rows;
}

/** Whether some cell of the file holds a lone UTF-16 half. */
bool HasLoneHalf(const std::string& Path)
{
    for (const std::vector<int>& Codes : ReadCellCodes(Path))
    {
        for (const int Code : Codes)
        {
            if (Code >= 0xD800 && Code <= 0xDFFF)
            {
                return true;
            }
        }
    }
    return false;
}

/** The index of the first row that reads Text between blanks, or -1. */
int FindRow(const std::vector<std::string>& Rows, const std::string& Text)
{
    for (size_t Index = 0; Index < Rows.size(); ++Index)
    {
        const std::string& Row = Rows[Index];
        const size_t Start = Row.find_first_not_of(' ');
        if (Start != std::string::npos && Row.compare(Start, Text.size(), Text) == 0 &&
            Row.find_first_not_of(' ', Start + Text.size()) == std::string::npos)
        {
            return static_cast<int>(Index);
        }
    }
    return -1;
}

std::string Join(const std::vector<std::string>& Rows)
{
    std::string Screen;
    for (const std::string& Row : Rows)
    {
        Screen += Row + "\n";
    }
    return Screen;
}
} // namespace

TEST(HostShellTest, TheShellOpensAtStartAndShowsTheHelpTyped)
{
    const FShellRun Prompt = RunShell("prompt", {"--frames", "4"});
    const FShellRun Help = RunShell("help", {"--keys", "help{Enter}"});
    ASSERT_EQ(Prompt.Status, 0) << Prompt.Output;
    ASSERT_EQ(Help.Status, 0) << Help.Output;
    EXPECT_NE(Prompt.Output.find("focused QVTextInputElement"), std::string::npos) << Prompt.Output;
    ASSERT_GT(Prompt.Image.Width, 0);
    ASSERT_EQ(Prompt.Image.Width, Help.Image.Width);

    // The prompt alone is one row of text; the help fills the screen with rows of text.
    const int PromptRows = CountLitRows(Prompt.Image), HelpRows = CountLitRows(Help.Image);
    EXPECT_GT(PromptRows, 0) << "the prompt shows";
    EXPECT_GT(HelpRows, 4 * PromptRows) << "prompt " << PromptRows << " rows, help " << HelpRows << " rows";
    EXPECT_GT(HelpRows, Help.Image.Height / 4);
}

TEST(HostShellTest, QuitEndsTheRunAndTheDemonstrationSceneStaysReachable)
{
    const FShellRun Quit = RunShell("quit", {"--frames", "200", "--keys", "quit{Enter}"});
    ASSERT_EQ(Quit.Status, 0) << Quit.Output;
    EXPECT_NE(Quit.Output.find("Engine exit requested"), std::string::npos) << Quit.Output;
    int Frames = 0;
    const size_t At = Quit.Output.find("Quorvin host: ");
    ASSERT_NE(At, std::string::npos);
    const size_t Shown = Quit.Output.find(" frames shown");
    ASSERT_NE(Shown, std::string::npos) << Quit.Output;
    const size_t Start = Quit.Output.rfind(' ', Shown - 1);
    Frames = std::atoi(Quit.Output.c_str() + Start + 1);
    EXPECT_LT(Frames, 20) << "the run ends at the quit, not after its 200 frames";

    const FShellRun Scene = RunShell("scene", {"--frames", "3", "--demo-scene"});
    ASSERT_EQ(Scene.Status, 0) << Scene.Output;
    EXPECT_NE(Scene.Output.find("focused box SYSTEM"), std::string::npos) << Scene.Output;
}

TEST(HostShellTest, AProgramThatIsNotFoundSaysSoOnTheScreen)
{
    const std::string Cells = TempPath("notfound.json");
    const FShellRun Run = RunShell("notfound", {"--keys", "hlpe{Enter}run no-such-program-xyz{Enter}", "--cells-out", Cells}, "1800x400");
    std::vector<std::string> Rows = ReadCellRows(Cells);
    std::remove(Cells.c_str());
    ASSERT_EQ(Run.Status, 0) << Run.Output;
    ASSERT_FALSE(Rows.empty()) << Run.Output;
    for (std::string& Row : Rows)
    {
        Row.erase(Row.find_last_not_of(' ') + 1);
        Row.erase(0, Row.find_first_not_of(' '));
    }
    // A typing error is only not found: the line after its echo says so, and the next line is
    // the echo of the run.
    const auto Typo = std::find(Rows.begin(), Rows.end(), "quorvin $ hlpe");
    ASSERT_NE(Typo, Rows.end()) << Join(Rows);
    ASSERT_LT(Typo + 2, Rows.end()) << Join(Rows);
    EXPECT_EQ(*(Typo + 1), "Command not found: 'hlpe'");
    EXPECT_EQ(*(Typo + 2), "quorvin $ run no-such-program-xyz");
    // The shell shows the program's not-found message under the echoed line, then its prompt again.
    const std::string Screen = Join(Rows);
    const size_t Echo = Screen.find("quorvin $ run no-such-program-xyz");
    const size_t Message = Screen.find("no-such-program-xyz: no such program on the PATH");
    ASSERT_NE(Echo, std::string::npos) << Screen;
    ASSERT_NE(Message, std::string::npos) << Screen;
    EXPECT_LT(Echo, Message);
    EXPECT_EQ(Screen.find("Launching"), std::string::npos) << Screen;
}

// A character beyond 16 bits typed into the shell's line (--keys types both its halves in one
// step, as the desktop does) is one character: Backspace takes it whole, the echo shows it in one
// cell, and the cells written hold no lone half, not even where an output line holds the pair.
TEST(HostShellTest, ACharacterBeyondSixteenBitsIsOneCharacterOfTheLine)
{
    const std::string Cells = TempPath("pair.json");
    const FShellRun Run = RunShell("pair", {"--keys", "ab\U0001F600{Backspace}c{Enter}x\U0001F600y{Enter}", "--cells-out", Cells}, "1000x400");
    const std::vector<std::string> Rows = ReadCellRows(Cells);
    const bool bLoneHalf = HasLoneHalf(Cells);
    std::remove(Cells.c_str());
    ASSERT_EQ(Run.Status, 0) << Run.Output;
    ASSERT_FALSE(Rows.empty()) << Run.Output;
    const std::string Screen = Join(Rows);
    EXPECT_FALSE(bLoneHalf) << Screen;
    const int Echo = FindRow(Rows, "quorvin $ abc");
    ASSERT_GE(Echo, 0) << Screen;
    EXPECT_GT(FindRow(Rows, "Command not found: 'abc'"), Echo) << Screen;
    EXPECT_GT(FindRow(Rows, "quorvin $ x~y"), Echo) << Screen;
}

// The line hands the pair on whole: a program run from it gets the character and prints it, and
// the emulator shows it in one cell. The program's output comes on its own time: a run that ends
// before the program has is made again with more frames.
TEST(HostShellTest, AProgramGetsACharacterBeyondSixteenBitsWhole)
{
    const std::string Cells = TempPath("echo.json");
    std::vector<std::string> Rows;
    FShellRun Run;
    for (const int Frames : {60, 240, 960})
    {
        Run = RunShell("echo", {"--max-fps", "60", "--frames", std::to_string(Frames), "--keys", "run echo a\U0001F600b{Enter}", "--cells-out", Cells},
                       "1000x400");
        Rows = ReadCellRows(Cells);
        if (Run.Status != 0 || Join(Rows).find("PROCESS TERMINATED") != std::string::npos)
        {
            break;
        }
    }
    const bool bLoneHalf = HasLoneHalf(Cells);
    std::remove(Cells.c_str());
    ASSERT_EQ(Run.Status, 0) << Run.Output;
    ASSERT_FALSE(Rows.empty()) << Run.Output;
    const std::string Screen = Join(Rows);
    ASSERT_NE(Screen.find("PROCESS TERMINATED"), std::string::npos) << Screen;
    EXPECT_EQ(FindRow(Rows, "a~b"), 0) << Screen;
    EXPECT_FALSE(bLoneHalf) << Screen;
}
