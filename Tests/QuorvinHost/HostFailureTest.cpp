// The host reports a failure as one: a console command nothing takes, a start-up program that
// cannot start and a picture the renderer cannot draw each say so and end the run with status 1,
// and what can still be written is.

#include "HostProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
std::string TempPath(const std::string& Name)
{
    return testing::TempDir() + "qvfailure_" + std::to_string(getpid()) + "_" + Name;
}

struct FFailedRun
{
    int Status = -1;
    std::string Output;
    std::string Errors;
};

/** One offscreen run of the host with Options, its standard error kept apart. */
FFailedRun RunHost(const std::string& Name, const std::vector<std::string>& Options)
{
    const std::string Log = TempPath(Name + ".log"), ErrorsPath = TempPath(Name + ".err");
    std::vector<std::string> Args = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$QV_ERRORS\"", QV_HOST_EXE, "--offscreen", "--plain"};
    Args.insert(Args.end(), Options.begin(), Options.end());
    FFailedRun Run;
    Run.Status = FTestProcess::Run(Args, {"QV_ERRORS=" + ErrorsPath}, Log, 600.0);
    Run.Output = FTestProcess::ReadFile(Log);
    Run.Errors = FTestProcess::ReadFile(ErrorsPath);
    std::remove(Log.c_str());
    std::remove(ErrorsPath.c_str());
    return Run;
}

int CountOf(const std::string& Text, const std::string& Part)
{
    int Count = 0;
    for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + Part.size()))
    {
        ++Count;
    }
    return Count;
}

/** The text rows of a --cells-out file, trailing blanks dropped, joined with line breaks. */
std::string CellsText(const std::string& Path)
{
    std::string Text;
    for (const std::vector<int>& Row : ReadCellGlyphRows(FTestProcess::ReadFile(Path)))
    {
        std::string Line;
        for (const int Code : Row)
        {
            Line += Code >= 32 && Code < 127 ? static_cast<char>(Code) : '?';
        }
        Text += Line.substr(0, Line.find_last_not_of(' ') + 1) + "\n";
    }
    return Text;
}
} // namespace

// The commands run in their order and the run goes on past one nothing takes; that one is said
// on standard error and the run fails.
TEST(HostFailureTest, AConsoleCommandNothingTakesFailsTheRun)
{
    const FFailedRun Run = RunHost("exec", {"--exec", "qv.no.such.command", "--exec", "t.MaxFPS"});
    EXPECT_EQ(Run.Status, 1) << Run.Output << Run.Errors;
    EXPECT_NE(Run.Errors.find("Quorvin host: --exec: Command not recognized: qv.no.such.command"), std::string::npos) << Run.Errors;
    EXPECT_NE(Run.Output.find("> t.MaxFPS\nt.MaxFPS = \""), std::string::npos) << Run.Output;
    EXPECT_NE(Run.Output.find("frames shown"), std::string::npos) << Run.Output;
}

// A run applet opened at start-up has no shell to print why its program cannot start: it shows
// why on its own screen and stays until a key, so the terminal does not open it again on every
// frame (the reason is logged once); the host says it on standard error and the run fails.
TEST(HostFailureTest, AStartUpProgramThatCannotStartSaysWhyOnceAndFailsTheRun)
{
    struct FCase
    {
        std::string App;
        std::string Why;
    };
    const FCase Cases[] = {
        {"run", "Error: No parameters."},
        {"run qv-no-such-program", "Failed to setup Windows pseudoconsole :: FILE NOT FOUND: qv-no-such-program"},
    };
    for (const FCase& Case : Cases)
    {
        const std::string Cells = TempPath("program.json");
        const FFailedRun Run = RunHost("program", {"--app", Case.App, "--frames", "60", "--size", "1800x400", "--cells-out", Cells});
        const std::string Screen = CellsText(Cells);
        std::remove(Cells.c_str());
        EXPECT_EQ(Run.Status, 1) << Case.App << "\n" << Run.Output << Run.Errors;
        EXPECT_NE(Run.Errors.find("Quorvin host: --app: the program could not start: "), std::string::npos) << Run.Errors;
        EXPECT_NE(Run.Errors.find(Case.Why), std::string::npos) << Run.Errors;
        // The host's own line and the creation's log line, not a log line every frame.
        EXPECT_LE(CountOf(Run.Errors, Case.Why), 2) << Run.Errors;
        const size_t Why = Screen.find(Case.Why);
        EXPECT_NE(Why, std::string::npos) << Case.App << "\n" << Screen;
        const size_t Closing = Screen.find("THE PROGRAM COULD NOT START. PRESS ANY KEY TO EXIT.");
        EXPECT_TRUE(Why != std::string::npos && Closing != std::string::npos && Closing > Why) << Screen;
    }
}

// At 1 x 1 pixels the renderer cannot make the glow's targets and breaks off every image: the run
// says so as soon as nothing else is left to draw, writes no picture, writes the cells (which come
// from the worker) all the same, and fails.
TEST(HostFailureTest, APictureTheRendererCannotDrawIsSaidAtOnceAndTheCellsAreWritten)
{
    const std::string Cells = TempPath("tiny.json"), Png = TempPath("tiny.png");
    const FFailedRun Run = RunHost("tiny", {"--size", "1x1", "--cells-out", Cells, "--terminal-png", Png});
    const std::string Json = FTestProcess::ReadFile(Cells);
    const bool bPng = std::filesystem::exists(Png);
    std::remove(Cells.c_str());
    std::remove(Png.c_str());
    EXPECT_EQ(Run.Status, 1) << Run.Output;
    EXPECT_NE(Run.Output.find("Quorvin host: the renderer cannot draw the terminal's image at 1 x 1 pixels"), std::string::npos)
        << Run.Output;
    EXPECT_EQ(Json.rfind("{\"columns\":1,\"rows\":1,", 0), 0u) << Json;
    EXPECT_EQ(ReadCellGlyphRows(Json).size(), 1u) << Json;
    EXPECT_FALSE(bPng);
}
