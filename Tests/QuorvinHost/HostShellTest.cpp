// The host program's default terminal: the command shell opens at start-up, typed lines reach it
// and its answers show in the published image; "quit" ends the run.

#include "HostProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::string TempPath(const std::string& Name)
{
    return testing::TempDir() + "qvshell_" + std::to_string(getpid()) + "_" + Name;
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

/** The rows of a --cells-out file as text (characters past ASCII as '?'). */
std::vector<std::string> ReadCellRows(const std::string& Path)
{
    std::vector<std::string> Rows;
    for (const std::vector<int>& Codes : ReadCellGlyphRows(FTestProcess::ReadFile(Path)))
    {
        std::string Row;
        for (const int Code : Codes)
        {
            Row += Code >= 32 && Code < 127 ? static_cast<char>(Code) : (Code == 0 ? ' ' : '?');
        }
        Rows.push_back(Row);
    }
    return Rows;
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
    const FShellRun Run = RunShell("notfound", {"--keys", "run no-such-program-xyz{Enter}", "--cells-out", Cells}, "1800x400");
    const std::vector<std::string> Rows = ReadCellRows(Cells);
    std::remove(Cells.c_str());
    ASSERT_EQ(Run.Status, 0) << Run.Output;
    ASSERT_FALSE(Rows.empty()) << Run.Output;
    std::string Screen;
    for (const std::string& Row : Rows)
    {
        Screen += Row + "\n";
    }
    // The shell shows the program's not-found message under the echoed line, then its prompt again.
    const size_t Echo = Screen.find("quorvin $ run no-such-program-xyz");
    const size_t Message = Screen.find("Failed to setup Windows pseudoconsole :: FILE NOT FOUND: no-such-program-xyz");
    ASSERT_NE(Echo, std::string::npos) << Screen;
    ASSERT_NE(Message, std::string::npos) << Screen;
    EXPECT_LT(Echo, Message);
    EXPECT_EQ(Screen.find("Launching"), std::string::npos) << Screen;
}
