// The host reports a failure as one: a console command nothing takes, a start-up program that
// cannot start, a picture the renderer cannot draw, a world without OpenGL and a terminal without
// its themes each say so on standard error and end the run with status 1, and what can still be
// written is.

#include "Common/QvScopedTempDir.h"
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
    return QvTest::ProcessTempDir() + "qvfailure_" + std::to_string(getpid()) + "_" + Name;
}

struct FFailedRun
{
    int Status = -1;
    std::string Output;
    std::string Errors;
};

/**
 * One run of the host with Options, its standard error kept apart: offscreen, or in a window on the
 * X display Display. A run still going after TimeoutSeconds is killed (status -1).
 */
FFailedRun RunHost(const std::string& Name, const std::vector<std::string>& Options, const std::string& Display = "",
                   double TimeoutSeconds = 600.0, const std::vector<std::string>& ExtraEnvironment = {})
{
    const std::string Log = TempPath(Name + ".log"), ErrorsPath = TempPath(Name + ".err");
    std::vector<std::string> Args = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$QV_ERRORS\"", QV_HOST_EXE, "--plain"};
    std::vector<std::string> Environment = {"QV_ERRORS=" + ErrorsPath};
    Environment.insert(Environment.end(), ExtraEnvironment.begin(), ExtraEnvironment.end());
    if (Display.empty())
    {
        Args.push_back("--offscreen");
    }
    else
    {
        // The desktop libraries keep blocks until the process ends, which are not ours.
        Environment.insert(Environment.end(), {"DISPLAY=" + Display, "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1", "SDL_RENDER_DRIVER=software"});
    }
    Args.insert(Args.end(), Options.begin(), Options.end());
    FFailedRun Run;
    Run.Status = FTestProcess::Run(Args, Environment, Log, TimeoutSeconds);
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

// Whatever fails, the line that says so goes to standard error, never to standard output, and the
// run ends with status 1: the world mode asked of the CPU renderer (the world is drawn on the GPU
// only), a content folder without the themes table (no terminal can start).
TEST(HostFailureTest, EveryFailureIsSaidOnStandardError)
{
    struct FCase
    {
        std::string Label;
        std::vector<std::string> Options;
        std::vector<std::string> Environment;
        std::vector<std::string> Lines;
    };
    const FCase Cases[] = {
        {"the world on the CPU renderer", {"--world", "--renderer", "cpu", "--frames", "1"}, {},
         {"Quorvin host: --world: the world is drawn on the GPU only"}},
        {"no themes table", {"--frames", "1"}, {"QUORVIN_CONTENT_DIR=" + TempPath("no-content")},
         {"Default themes table: could not be loaded", "Quorvin host: the terminal could not start"}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Label);
        const FFailedRun Run = RunHost("said", Case.Options, "", 600.0, Case.Environment);
        EXPECT_EQ(Run.Status, 1) << Run.Output << Run.Errors;
        for (const std::string& Line : Case.Lines)
        {
            EXPECT_NE(Run.Errors.find(Line), std::string::npos) << Run.Errors;
            EXPECT_EQ(Run.Output.find(Line), std::string::npos) << Run.Output;
        }
    }
}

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
        {"run qv-no-such-program", "qv-no-such-program: no such program on the PATH"},
        {"run /etc/passwd", "cannot run /etc/passwd: not executable"},
        {"run /", "cannot run /: is a directory"},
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
        // The creation's log line and the host's own, not a line every frame; each says the
        // reason alone (no pseudo console failed).
        EXPECT_LE(CountOf(Run.Errors, Case.Why), 2) << Run.Errors;
        EXPECT_EQ(Run.Errors.find("pseudoconsole"), std::string::npos) << Run.Errors;
        const size_t Why = Screen.find(Case.Why);
        EXPECT_NE(Why, std::string::npos) << Case.App << "\n" << Screen;
        const size_t Closing = Screen.find("THE PROGRAM COULD NOT START. PRESS ANY KEY TO EXIT.");
        EXPECT_TRUE(Why != std::string::npos && Closing != std::string::npos && Closing > Why) << Screen;
    }
}

// A key closes the failure screen of a start-up program that cannot start, for good: with nothing
// else to show the run ends there, with status 1, the failure said once (one start of the program,
// whose creation the log notes, and the host's line: two lines with the reason), offscreen as in a
// window. Beside another start-up applet the run goes on with that applet.
TEST(HostFailureTest, AKeyClosingAStartUpProgramThatCannotStartEndsItForGood)
{
    const std::string Why = "qv-no-such-program: no such program on the PATH";
    const std::string Logged = "CreateChildProcess_WithPseudoConsole() :: " + Why;
    const std::string HostLine = "Quorvin host: --app: the program could not start: ";
    const std::string Ended = "nothing is left to show; the run ends.";
    {
        SCOPED_TRACE("alone, offscreen");
        const FFailedRun Run = RunHost("alone", {"--app", "run qv-no-such-program", "--keys", "xyz", "--frames", "60"});
        EXPECT_EQ(Run.Status, 1) << Run.Output << Run.Errors;
        EXPECT_EQ(CountOf(Run.Errors, HostLine), 1) << Run.Errors;
        EXPECT_EQ(CountOf(Run.Errors, Why), 2) << Run.Errors;
        EXPECT_EQ(CountOf(Run.Errors, Logged), 1) << Run.Errors;
        EXPECT_NE(Run.Output.find(Ended), std::string::npos) << Run.Output;
        EXPECT_EQ(Run.Output.find("60 frames shown"), std::string::npos) << "the run ended at the key\n" << Run.Output;
    }
    {
        SCOPED_TRACE("beside the about applet");
        const FFailedRun Run = RunHost("beside", {"--app", "about", "--app", "run qv-no-such-program", "--keys", "xyz", "--frames", "30"});
        EXPECT_EQ(Run.Status, 1) << Run.Output << Run.Errors;
        EXPECT_EQ(CountOf(Run.Errors, Why), 2) << Run.Errors;
        EXPECT_EQ(CountOf(Run.Errors, Logged), 1) << Run.Errors;
        EXPECT_EQ(Run.Output.find(Ended), std::string::npos) << Run.Output;
        EXPECT_NE(Run.Output.find("30 frames shown"), std::string::npos) << Run.Output;
        EXPECT_NE(Run.Output.find("focused QVAboutApp"), std::string::npos) << Run.Output;
    }
    {
        SCOPED_TRACE("alone, in a window");
        FTestXServer Server;
        if (!Server.Start("800x600x24", TempPath("xvfb.log")))
        {
            GTEST_SKIP() << Server.Error;
        }
        // No frame count: a window runs until it is closed, or until nothing is left to show.
        const FFailedRun Run = RunHost("window", {"--app", "run qv-no-such-program", "--keys", "x", "--size", "640x400"},
                                       Server.DisplayName, 300.0);
        EXPECT_EQ(Run.Status, 1) << Run.Output << Run.Errors;
        EXPECT_EQ(CountOf(Run.Errors, HostLine), 1) << Run.Errors;
        EXPECT_EQ(CountOf(Run.Errors, Why), 2) << Run.Errors;
        EXPECT_EQ(CountOf(Run.Errors, Logged), 1) << Run.Errors;
        EXPECT_NE(Run.Output.find(Ended), std::string::npos) << Run.Output;
    }
}

// A picture the renderer cannot draw at the terminal's size (a glow target of no pixels, for a
// terminal one pixel high) is refused before the frames run, naming the size and why; no picture
// is written, the cells (which come from the worker) are written all the same, and the run fails.
TEST(HostFailureTest, APictureTheRendererCannotDrawIsSaidAtOnceAndTheCellsAreWritten)
{
    struct FCase
    {
        std::string Size;
        std::string Picture;
        std::string Said;
    };
    const FCase Cases[] = {
        {"1x1", "--terminal-png", "Quorvin host: the renderer cannot draw the terminal's image at 1 x 1 pixels (its glow would be 0 x 0 "
                                  "pixels); no picture written."},
        {"8192x1", "--png", "Quorvin host: the renderer cannot draw the terminal's image at 8192 x 1 pixels (its glow would be 4608 x "
                            "0 pixels); no picture written."},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Size);
        const std::string Cells = TempPath("tiny.json"), Png = TempPath("tiny.png");
        const FFailedRun Run = RunHost("tiny", {"--size", Case.Size, "--cells-out", Cells, Case.Picture, Png});
        const std::string Json = FTestProcess::ReadFile(Cells);
        const bool bPng = std::filesystem::exists(Png);
        std::remove(Cells.c_str());
        std::remove(Png.c_str());
        EXPECT_EQ(Run.Status, 1) << Run.Output << Run.Errors;
        EXPECT_EQ(CountOf(Run.Errors, Case.Said), 1) << Run.Errors;
        EXPECT_EQ(Run.Errors.find("render chain broke"), std::string::npos) << Run.Errors;
        EXPECT_EQ(Run.Output.find("cannot draw"), std::string::npos) << Run.Output;
        EXPECT_NE(Json.find("\"rows\":1,"), std::string::npos) << Json.substr(0, 80);
        EXPECT_EQ(ReadCellGlyphRows(Json).size(), 1u) << Json.substr(0, 80);
        EXPECT_FALSE(bPng);
    }
    // At once: before the frames run, so the line comes before the host's line on them.
    const std::string Log = TempPath("tiny-both.log"), Png = TempPath("tiny-both.png");
    const int Status = FTestProcess::Run({"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", QV_HOST_EXE, "--plain", "--offscreen", "--size",
                                          "1x1", "--terminal-png", Png},
                                         {}, Log, 600.0);
    const std::string Both = FTestProcess::ReadFile(Log);
    std::remove(Log.c_str());
    std::remove(Png.c_str());
    EXPECT_EQ(Status, 1) << Both;
    const size_t Said = Both.find(Cases[0].Said), Frames = Both.find(" frames shown;");
    ASSERT_NE(Said, std::string::npos) << Both;
    ASSERT_NE(Frames, std::string::npos) << Both;
    EXPECT_LT(Said, Frames) << Both;
}
