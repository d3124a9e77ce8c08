// Offscreen runs show the terminal after exactly the frames asked for: the frames in which the host
// waits for the terminal (its font at the start, its image and cells at the end) step nothing, so a
// run paced slowly gives the same picture and cells as one run flat out. A terminal that draws on
// every frame still hands over its cells and its picture.

#include "Common/QvScopedTempDir.h"
#include "HostProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::string TempPath(const std::string& Name)
{
    return QvTest::ProcessTempDir() + "qvoffscreen_" + std::to_string(getpid()) + "_" + Name;
}

struct FOffscreenRun
{
    int Status = -1;
    std::string Output;
    std::string Cells;
    FTestImage Image;
    /** The painted window (--png). */
    FTestImage Painted;
};

/** One offscreen run of the host that writes the terminal image, the painted window and the cells. */
FOffscreenRun RunOffscreen(const std::string& Name, const std::vector<std::string>& Extra)
{
    FOffscreenRun Run;
    const std::string Png = TempPath(Name + ".png"), Json = TempPath(Name + ".json"), Log = TempPath(Name + ".log");
    const std::string Window = TempPath(Name + "_window.png");
    std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--size", "640x400", "--terminal-png", Png,
                                     "--cells-out", Json, "--png", Window};
    Args.insert(Args.end(), Extra.begin(), Extra.end());
    Run.Status = FTestProcess::Run(Args, {}, Log, 600.0);
    Run.Output = FTestProcess::ReadFile(Log);
    Run.Cells = FTestProcess::ReadFile(Json);
    Run.Image.Load(Png);
    Run.Painted.Load(Window);
    for (const std::string& Path : {Png, Json, Log, Window})
    {
        std::remove(Path.c_str());
    }
    return Run;
}

/** The host's description of the terminal: its size in cells, the cell size, the focus. */
std::string DescribedTerminal(const std::string& Output)
{
    const size_t At = Output.find("; terminal ");
    return At != std::string::npos ? Output.substr(At, Output.find('\n', At) - At) : std::string();
}

/** The frames that stepped the game, from the host's closing line "Ran N frames..."; -1 without it. */
int CountSteps(const std::string& Output)
{
    const size_t At = Output.rfind("Ran ");
    int Frames = -1;
    return At != std::string::npos && std::sscanf(Output.c_str() + At, "Ran %d frames", &Frames) == 1 ? Frames : -1;
}
} // namespace

// Flat out the host waits many frames for the worker to load the font and to finish the last
// image; at 8 frames a second it waits a few. Either way the game is stepped exactly the frames
// asked for: the scrolling hills stand at the same place, the shell's cursor is in the same half
// of its blink, in the picture and in the cells alike.
TEST(HostOffscreenRunTest, ARunGivesTheSamePictureAndCellsAtAnyPace)
{
    struct FCase
    {
        std::string Name;
        std::vector<std::string> Args;
        int Steps;
    };
    const FCase Cases[] = {
        {"hills", {"--app", "hills", "--frames", "60"}, 60},
        {"help", {"--keys", "help{Enter}", "--frames", "30"}, 30},
    };
    for (const FCase& Case : Cases)
    {
        std::vector<std::string> Slow = Case.Args;
        Slow.insert(Slow.end(), {"--max-fps", "8"});
        const FOffscreenRun Fast = RunOffscreen(Case.Name + "_fast", Case.Args);
        const FOffscreenRun Paced = RunOffscreen(Case.Name + "_paced", Slow);
        ASSERT_EQ(Fast.Status, 0) << Case.Name << "\n" << Fast.Output;
        ASSERT_EQ(Paced.Status, 0) << Case.Name << "\n" << Paced.Output;
        for (const FOffscreenRun* Run : {&Fast, &Paced})
        {
            EXPECT_EQ(CountSteps(Run->Output), Case.Steps) << Case.Name << "\n" << Run->Output;
        }
        EXPECT_EQ(DescribedTerminal(Fast.Output), DescribedTerminal(Paced.Output)) << Case.Name;
        ASSERT_GT(Fast.Image.Width, 0) << Case.Name;
        ASSERT_EQ(Fast.Image.Width, Paced.Image.Width) << Case.Name;
        ASSERT_EQ(Fast.Image.Height, Paced.Image.Height) << Case.Name;
        // The same cells give the same picture to the last level, however the font atlas came to
        // be filled on the way (which follows the frames the worker happened to apply).
        EXPECT_EQ(Fast.Image.MaxDifference(Paced.Image), 0) << Case.Name;
        ASSERT_EQ(Fast.Painted.Width, Paced.Painted.Width) << Case.Name;
        ASSERT_GT(Fast.Painted.Width, 0) << Case.Name;
        EXPECT_EQ(Fast.Painted.MaxDifference(Paced.Painted), 0) << Case.Name << ": the painted windows differ";
        ASSERT_FALSE(Fast.Cells.empty()) << Case.Name;
        EXPECT_TRUE(Fast.Cells == Paced.Cells) << Case.Name << ": the cells differ";
    }
}

// The stress test draws every cell on every frame, in a single-layer buffer: asking for its cells
// still gets them, with the glyphs it shows, and the picture is written too.
TEST(HostOffscreenRunTest, AnAppletThatDrawsEveryFrameGivesItsCellsAndPicture)
{
    const FOffscreenRun Run = RunOffscreen("stest", {"--app", "stest", "--frames", "3"});
    ASSERT_EQ(Run.Status, 0) << Run.Output;
    EXPECT_GT(Run.Image.Width, 0) << Run.Output;
    const std::vector<std::vector<int>> Rows = ReadCellGlyphRows(Run.Cells);
    ASSERT_GT(Rows.size(), 8u) << Run.Output;
    // Below the statistics text every cell is one of the stress glyphs, '!' to 'z'.
    for (size_t Y = 8; Y < Rows.size(); ++Y)
    {
        for (size_t X = 0; X < Rows[Y].size(); ++X)
        {
            ASSERT_TRUE(Rows[Y][X] >= 33 && Rows[Y][X] <= 122) << "row " << Y << ", column " << X << ": " << Rows[Y][X];
        }
    }
}
