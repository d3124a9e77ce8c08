// The demonstration terminal run by the host program offscreen: typed keys move the focus and
// write into the focused box, and the terminal image the renderer publishes shows it.

#include "Common/QvScopedTempDir.h"
#include "HostProcess.h"
#include "HostTerminalScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
std::string TempPath(const std::string& Name)
{
    return QvTest::ProcessTempDir() + "qvterm_" + std::to_string(getpid()) + "_" + Name;
}

struct FRegion
{
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
};

/** Mean of the red, green and blue bytes over a region. */
double MeanLevel(const FTestImage& Image, const FRegion& R)
{
    double Sum = 0.0;
    for (int Y = R.Y0; Y < R.Y1; ++Y)
    {
        for (int X = R.X0; X < R.X1; ++X)
        {
            const unsigned P = Image.Pixel(X, Y);
            Sum += ((P >> 16) & 0xFF) + ((P >> 8) & 0xFF) + (P & 0xFF);
        }
    }
    return Sum / (3.0 * (R.X1 - R.X0) * (R.Y1 - R.Y0));
}

/** One run of the host that writes the terminal image; its output and the image. */
struct FTerminalRun
{
    std::string Output;
    /** The terminal image the renderer published, and the host's last painted frame. */
    FTestImage Image;
    FTestImage Painted;
    int TermWidth = 0;
    int TermHeight = 0;
    int CellWidth = 0;
    int CellHeight = 0;
};

void RunTerminal(const std::string& Name, const std::vector<std::string>& Extra, FTerminalRun& Run)
{
    const std::string Png = TempPath(Name + ".png"), Frame = TempPath(Name + "-frame.png"), Log = TempPath(Name + ".log");
    std::vector<std::string> Args = {QV_HOST_EXE, "--offscreen", "--plain", "--demo-scene", "--frames", "4", "--size", "800x480",
                                     "--terminal-png", Png, "--png", Frame};
    Args.insert(Args.end(), Extra.begin(), Extra.end());
    const int Status = FTestProcess::Run(Args, {}, Log, 600.0);
    Run.Output = FTestProcess::ReadFile(Log);
    ASSERT_EQ(Status, 0) << Run.Output;
    ASSERT_TRUE(Run.Image.Load(Png)) << Run.Output;
    ASSERT_TRUE(Run.Painted.Load(Frame)) << Run.Output;
    const size_t At = Run.Output.find("; terminal ");
    ASSERT_NE(At, std::string::npos) << Run.Output;
    ASSERT_EQ(std::sscanf(Run.Output.c_str() + At, "; terminal %d x %d cells of %d x %d pixels", &Run.TermWidth, &Run.TermHeight,
                          &Run.CellWidth, &Run.CellHeight),
              4)
        << Run.Output;
    std::remove(Png.c_str());
    std::remove(Frame.c_str());
    std::remove(Log.c_str());
}

/**
 * Box Index's pixels in the image (the cells sit in its middle), without the outer Inset pixels:
 * the barrel distortion bends the picture a little towards the edges.
 */
FRegion BoxPixels(const FTerminalRun& Run, int Index, int Inset)
{
    const FQVIntRect Cells = UQuorvinHostTerminalScreen::BoxRect(Index, FIntPoint(Run.TermWidth, Run.TermHeight));
    const int OffX = (Run.Image.Width - Run.TermWidth * Run.CellWidth) / 2, OffY = (Run.Image.Height - Run.TermHeight * Run.CellHeight) / 2;
    return {OffX + Cells.X0 * Run.CellWidth + Inset, OffY + Cells.Y0 * Run.CellHeight + Inset, OffX + Cells.X1 * Run.CellWidth - Inset,
            OffY + Cells.Y1 * Run.CellHeight - Inset};
}
} // namespace

TEST(HostTerminalTest, TypedKeysMoveTheFocusAndWriteIntoTheFocusedBoxOfThePublishedImage)
{
    FTerminalRun Plain, Typed;
    RunTerminal("plain", {}, Plain);
    // "ab" into the first box; Tab to the second: "cd", Backspace, "e", Enter, "f"; then Right to
    // the third, Shift+Tab back, Up to the first, Left round to the third, Right round to the
    // first, Down to the second.
    RunTerminal("typed", {"--keys", "ab{Tab}cd{Backspace}e{Enter}f{Right}{Shift+Tab}{Up}{Left}{Right}{Down}"}, Typed);
    if (HasFatalFailure())
    {
        return;
    }
    EXPECT_NE(Plain.Output.find("focused box SYSTEM; SYSTEM typed \"\"; NOTES typed \"\"; LINK typed \"\""), std::string::npos)
        << Plain.Output;
    EXPECT_NE(Typed.Output.find("focused box NOTES; SYSTEM typed \"ab\"; NOTES typed \"ce\\nf\"; LINK typed \"\""), std::string::npos)
        << Typed.Output;

    ASSERT_EQ(Plain.Image.Width, Typed.Image.Width);
    ASSERT_EQ(Plain.Image.Height, Typed.Image.Height);
    ASSERT_GE(Plain.TermWidth, 40) << "800 pixels hold at least 40 columns";
    ASSERT_GE(Plain.TermHeight, 12);
    ASSERT_EQ(Plain.TermWidth, Typed.TermWidth);
    ASSERT_GT(Plain.CellWidth, 0);
    ASSERT_GT(Plain.CellHeight, 0);
    ASSERT_LE(Plain.TermWidth * Plain.CellWidth, Plain.Image.Width);
    ASSERT_LE(Plain.TermHeight * Plain.CellHeight, Plain.Image.Height);

    // The focused box is drawn brighter (its bright heavy frame and highlighted title): the focus
    // left the first box and reached the second.
    const int CellH = Plain.CellHeight;
    const FRegion System = BoxPixels(Plain, 0, CellH / 2), Notes = BoxPixels(Plain, 1, CellH / 2), Link = BoxPixels(Plain, 2, CellH / 2);
    EXPECT_GT(MeanLevel(Plain.Image, System), MeanLevel(Typed.Image, System) + 1.0) << "the first box lost the focus";
    EXPECT_GT(MeanLevel(Typed.Image, Notes), MeanLevel(Plain.Image, Notes) + 1.0) << "the second box gained it";
    // The typed characters: the rows of the second box below its fixed lines differ.
    const FRegion TypedRows = {Notes.X0, Notes.Y0 + 3 * CellH, Notes.X1, Notes.Y0 + 6 * CellH};
    EXPECT_TRUE(Typed.Image.DiffersIn(Plain.Image, TypedRows.X0, TypedRows.Y0, TypedRows.X1, TypedRows.Y1));
    // The third box, away from its frame (where the neighbour's glow may reach), is the same picture.
    const FRegion LinkInside = BoxPixels(Plain, 2, 3 * CellH);
    EXPECT_FALSE(Typed.Image.DiffersIn(Plain.Image, LinkInside.X0, LinkInside.Y0, LinkInside.X1, LinkInside.Y1));
    EXPECT_GT(MeanLevel(Plain.Image, Link), 2.0) << "the third box is drawn at all";

    // Scan lines: in the middle of the picture (where the barrel distortion bends least), over the
    // empty lower part of the middle box, the pixel rows alternate darker and lighter.
    const int MidY = Plain.Image.Height / 2;
    const FRegion Band = {Notes.X0 + Plain.CellWidth, MidY - 2 * CellH, Notes.X1 - Plain.CellWidth, MidY + 2 * CellH};
    ASSERT_LT(Band.X0, Band.X1);
    std::vector<double> Rows;
    for (int Y = Band.Y0; Y < Band.Y1; ++Y)
    {
        Rows.push_back(MeanLevel(Plain.Image, {Band.X0, Y, Band.X1, Y + 1}));
    }
    for (size_t Y = 1; Y + 1 < Rows.size(); ++Y)
    {
        const bool bDark = Rows[Y] < Rows[Y - 1] && Rows[Y] < Rows[Y + 1], bLight = Rows[Y] > Rows[Y - 1] && Rows[Y] > Rows[Y + 1];
        EXPECT_TRUE(bDark || bLight) << "row " << Y << ": " << Rows[Y - 1] << ", " << Rows[Y] << ", " << Rows[Y + 1];
    }
    EXPECT_GT(*std::max_element(Rows.begin(), Rows.end()), 1.15 * *std::min_element(Rows.begin(), Rows.end()));

    // The host's own frame shows the terminal image over the whole viewport, at the same size (up
    // to a level of rounding between the two ways to bytes).
    ASSERT_EQ(Typed.Painted.Width, Typed.Image.Width);
    ASSERT_EQ(Typed.Painted.Height, Typed.Image.Height);
    EXPECT_LE(Typed.Painted.MaxDifference(Typed.Image), 1);
}

TEST(HostTerminalTest, CtrlAltShiftUpAndDownChangeTheFontSizeAndLeaveTheFocus)
{
    // The worker applies a font size asked for in its own time, and the host describes the
    // terminal whose font matches its worker's, which it also does while the request is still on
    // its way: the frames after the keys are paced, and their 20 s only bound a hang.
    FTerminalRun Larger, Smaller;
    RunTerminal("larger", {"--keys", "{Ctrl+Alt+Shift+Up}{Ctrl+Alt+Shift+Up}", "--frames", "600", "--max-fps", "30"}, Larger);
    RunTerminal("smaller", {"--keys", "{Ctrl+Alt+Shift+Down}{Ctrl+Alt+Shift+Down}", "--frames", "600", "--max-fps", "30"}, Smaller);
    if (HasFatalFailure())
    {
        return;
    }
    EXPECT_GT(Larger.CellHeight, Smaller.CellHeight) << Larger.Output << Smaller.Output;
    EXPECT_LT(Larger.TermHeight, Smaller.TermHeight);
    for (const FTerminalRun* Run : {&Larger, &Smaller})
    {
        EXPECT_NE(Run->Output.find("focused box SYSTEM;"), std::string::npos) << "the arrows moved no focus: " << Run->Output;
    }
}

TEST(HostTerminalTest, AnUnwritableTerminalImagePathFailsTheRun)
{
    const std::string Log = TempPath("bad.log"), Png = TempPath("no-such-folder") + "/terminal.png";
    const int Status = FTestProcess::Run({QV_HOST_EXE, "--offscreen", "--plain", "--frames", "2", "--size", "320x200",
                                          "--terminal-png", Png},
                                         {}, Log, 600.0);
    const std::string Output = FTestProcess::ReadFile(Log);
    EXPECT_EQ(Status, 1) << Output;
    EXPECT_NE(Output.find("could not write the terminal image " + Png), std::string::npos) << Output;
    std::remove(Log.c_str());
}
