#include "Common/QvScopedTempDir.h"
#include "HostProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>

// The host's world mode as a player sees it: before a use the view shows the level (several
// large regions of different colours), after E on the terminal under the crosshair its screen fills
// the view and the keys typed reach its shell, and Escape flies back to the level. Pictures are
// judged by their colours, not compared with stored ones.

namespace
{
std::string TempPath(const std::string& Name)
{
    return QvTest::ProcessTempDir() + "qvworld_" + std::to_string(getpid()) + "_" + Name;
}

/** Runs the world mode offscreen, or in a window under a virtual X server; its output. */
int RunWorld(const std::vector<std::string>& Extra, bool bWindow, std::string& OutLog)
{
    const std::string Log = TempPath("run.log");
    std::vector<std::string> Args = {QV_HOST_EXE};
    std::vector<std::string> Env;
    FTestXServer Server;
    if (bWindow)
    {
        if (!Server.Start("800x600x24", TempPath("xvfb.log")))
        {
            OutLog = Server.Error;
            return -1;
        }
        // Leak checking is off: the desktop libraries SDL loads leave blocks behind at exit that are not ours.
        Env = {"DISPLAY=" + Server.DisplayName, "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1", "SDL_RENDER_DRIVER=software"};
    }
    else
    {
        Args.push_back("--offscreen");
    }
    Args.insert(Args.end(), {"--world", "--plain", "--size", "640x400"});
    Args.insert(Args.end(), Extra.begin(), Extra.end());
    const int Status = FTestProcess::Run(Args, Env, Log, 900.0);
    OutLog = FTestProcess::ReadFile(Log);
    std::remove(Log.c_str());
    return Status;
}

/** How much of the image each colour covers (channels in steps of 16), largest first. */
std::vector<std::pair<double, unsigned>> ColourShares(const FTestImage& Image)
{
    std::map<unsigned, int> Counts;
    for (int Y = 0; Y < Image.Height; ++Y)
    {
        for (int X = 0; X < Image.Width; ++X)
        {
            ++Counts[Image.Pixel(X, Y) & 0xF0F0F0u];
        }
    }
    std::vector<std::pair<double, unsigned>> Shares;
    for (const auto& [Colour, Count] : Counts)
    {
        Shares.push_back({double(Count) / (double(Image.Width) * Image.Height), Colour});
    }
    std::sort(Shares.rbegin(), Shares.rend());
    return Shares;
}

/** The level: at least four colours (sky, wall, floor, screens, bodies) each over 2% of the view, none over 60%. */
void ExpectTheLevel(const FTestImage& Image, const std::string& Log)
{
    const auto Shares = ColourShares(Image);
    ASSERT_FALSE(Shares.empty());
    int Regions = 0;
    for (const auto& Share : Shares)
    {
        Regions += Share.first > 0.02 ? 1 : 0;
    }
    EXPECT_GE(Regions, 4) << Log;
    EXPECT_LT(Shares[0].first, 0.6) << "no single surface fills the view\n" << Log;
}

int LitPixels(const FTestImage& Image, int Y0, int Y1)
{
    int Lit = 0;
    for (int Y = Y0; Y < Y1; ++Y)
    {
        for (int X = 0; X < Image.Width; ++X)
        {
            const unsigned P = Image.Pixel(X, Y);
            Lit += std::max({(P >> 16) & 0xFFu, (P >> 8) & 0xFFu, P & 0xFFu}) >= 128u ? 1 : 0;
        }
    }
    return Lit;
}

/** Scripted steps that only pass frames (a modifier pressed and released). */
std::string Wait(int Steps)
{
    std::string Keys;
    for (int Step = 0; Step < Steps; ++Step)
    {
        Keys += "{LeftShift}";
    }
    return Keys;
}
} // namespace

TEST(HostWorldTest, BeforeUseTheLevelShowsAndAfterUseTheTerminalFillsTheViewAndTakesTheKeys)
{
    const std::string Before = TempPath("before.png");
    std::string Log;
    ASSERT_EQ(RunWorld({"--frames", "2", "--png", Before}, false, Log), 0) << Log;
    EXPECT_NE(Log.find("3 terminals; no terminal in use"), std::string::npos) << Log;
    FTestImage Level;
    ASSERT_TRUE(Level.Load(Before));
    ExpectTheLevel(Level, Log);

    const bool bWindow = access("/usr/bin/Xvfb", X_OK) == 0;
    const std::string After = TempPath("after.png"), Terminal = TempPath("terminal.png");
    ASSERT_EQ(RunWorld({"--frames", "90", "--keys", "ehelp{Enter}", "--png", After, "--terminal-png", Terminal}, bWindow, Log), 0) << Log;
    EXPECT_NE(Log.find(bWindow ? "window open" : "world mode"), std::string::npos) << Log;
    EXPECT_NE(Log.find("terminal 1 in use"), std::string::npos) << "the flat panel lies under the crosshair\n" << Log;
    FTestImage View, Screen;
    ASSERT_TRUE(View.Load(After));
    ASSERT_TRUE(Screen.Load(Terminal));
    // The terminal's own background fills most of the view.
    const auto ViewShares = ColourShares(View);
    const auto ScreenShares = ColourShares(Screen);
    EXPECT_GT(ViewShares[0].first, 0.6) << Log;
    EXPECT_EQ(ViewShares[0].second, ScreenShares[0].second) << "the view's main colour is the terminal's";
    // "help" ran in that terminal's shell: its output reaches the lower half of the screen, which a
    // fresh prompt leaves dark.
    EXPECT_GT(LitPixels(Screen, Screen.Height / 2, Screen.Height), 500);
    EXPECT_GT(LitPixels(View, View.Height / 2, View.Height), 200) << "the view shows it too";
    for (const std::string& Path : {Before, After, Terminal})
    {
        std::remove(Path.c_str());
    }
}

// The scene capture viewer opened from a terminal's shell shows the level through the level's
// camera: the terminal's image holds the wall and the floor (each over a tenth of it) and the
// terminals standing there in colours of their own, where without a capture it would be a black
// screen with a notice. The square picture leaves black bands at the sides.
TEST(HostWorldTest, TheSceneCaptureViewerShowsTheLevelThroughItsCamera)
{
    const std::string Terminal = TempPath("capture.png");
    std::string Log;
    ASSERT_EQ(RunWorld({"--frames", "60", "--keys", "eSceneCaptureViewer{Enter}", "--terminal-png", Terminal}, false, Log), 0) << Log;
    EXPECT_NE(Log.find("terminal 1 in use"), std::string::npos) << Log;
    FTestImage Screen;
    ASSERT_TRUE(Screen.Load(Terminal));
    int Large = 0, Seen = 0;
    for (const auto& [Share, Colour] : ColourShares(Screen))
    {
        Large += Colour != 0 && Share > 0.1 ? 1 : 0;
        Seen += Colour != 0 && Share > 0.005 ? 1 : 0;
    }
    EXPECT_GE(Large, 2) << "the wall and the floor\n" << Log;
    EXPECT_GE(Seen, 5) << "and the terminals\n" << Log;
    std::remove(Terminal.c_str());
}

TEST(HostWorldTest, EscapeEndsTheUseAndFliesBackToTheLevel)
{
    const std::string Back = TempPath("back.png");
    std::string Log;
    ASSERT_EQ(RunWorld({"--frames", "90", "--keys", "e" + Wait(20) + "{Escape}", "--png", Back}, false, Log), 0) << Log;
    EXPECT_NE(Log.find("no terminal in use"), std::string::npos) << Log;
    FTestImage Image;
    ASSERT_TRUE(Image.Load(Back));
    ExpectTheLevel(Image, Log);
    std::remove(Back.c_str());
}

TEST(HostWorldTest, TheSpectatorKeysMoveAndTurnThePlayer)
{
    struct FCase
    {
        const char* Keys;
        const char* What;
        int Axis;
        int Sign;
    };
    // The player starts at (-450, 0, 170) facing yaw 0 (along +X); each tap moves it for a frame.
    const FCase Cases[] = {{"wwww", "forward along +X", 0, +1}, {"ssss", "back along -X", 0, -1},
                           {"dddd", "right along +Y", 1, +1},   {"    ", "up along +Z", 2, +1},
                           {"{Right}{Right}{Right}{Right}", "turned right", 3, +1}};
    const double Start[4] = {-450.0, 0.0, 170.0, 0.0};
    for (const FCase& Case : Cases)
    {
        std::string Log;
        ASSERT_EQ(RunWorld({"--frames", "6", "--keys", Case.Keys}, false, Log), 0) << Log;
        const size_t At = Log.find("the player at (");
        ASSERT_NE(At, std::string::npos) << Log;
        double Values[4] = {};
        ASSERT_EQ(std::sscanf(Log.c_str() + At, "the player at (%lf, %lf, %lf) facing yaw %lf", &Values[0], &Values[1], &Values[2],
                              &Values[3]),
                  4)
            << Log;
        const double Moved = (Values[Case.Axis] - Start[Case.Axis]) * Case.Sign;
        EXPECT_GT(Moved, 0.5) << Case.What << "\n" << Log;
        for (int Axis = 0; Axis < 4; ++Axis)
        {
            if (Axis != Case.Axis)
            {
                EXPECT_NEAR(Values[Axis], Start[Axis], 1.0) << Case.What << ": axis " << Axis << " stays";
            }
        }
    }
}

// Offscreen the world steps by a fixed 1/60 s a frame: the use's glide (0.75 s) is at the same
// place after the same number of frames, however long the frames take (capped at 4 a second, where
// real time would have ended it, or uncapped), and it has not ended after 16 frames. The frames
// that step the world are exactly those asked for: the ones that wait for the terminals' first
// images step nothing and are counted apart.
TEST(HostWorldTest, OffscreenFramesStepTheWorldByAFixedStep)
{
    struct FRun
    {
        const char* Frames;
        const char* Cap;
        std::string Place;
    };
    FRun Runs[] = {{"16", "0", ""}, {"16", "4", ""}, {"60", "0", ""}};
    for (FRun& Run : Runs)
    {
        std::string Log;
        ASSERT_EQ(RunWorld({"--frames", Run.Frames, "--keys", "e", "--max-fps", Run.Cap}, false, Log), 0) << Log;
        EXPECT_NE(Log.find(std::string("Ran ") + Run.Frames + " frames, and "), std::string::npos) << Log;
        const size_t At = Log.find("the player at (");
        ASSERT_NE(At, std::string::npos) << Log;
        Run.Place = Log.substr(At, Log.find(')', At) - At);
    }
    EXPECT_EQ(Runs[0].Place, Runs[1].Place);
    EXPECT_NE(Runs[0].Place, Runs[2].Place) << "the glide is still under way after 16 frames";
}
