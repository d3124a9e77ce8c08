// The host does no drawing work while its terminal is still: the frames after the first image draw
// no material pass, upload no texture, and neither repaint nor present the window (counted by the
// engine layer and reported by --stats), until a key changes the terminal again.

#include "Common/QvScopedTempDir.h"
#include "HostProcess.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{
std::string TempPath(const std::string& Name)
{
    return QvTest::ProcessTempDir() + "qvidle_" + std::to_string(getpid()) + "_" + Name;
}

/** What --stats reports about the frames and their drawing work. */
struct FHostStats
{
    int Frames = -1;
    double CPUMilliseconds = -1.0;
    int IdleFrames = -1;
    int TrailingIdleFrames = -1;
    unsigned long long Passes = 0, Uploads = 0, Repaints = 0, Presents = 0;
    int ShownKeys = 0;
    double FirstImageMilliseconds = -1.0;
};

/** Runs the host with Args (and --stats) and reads its figures; false when it failed or said no figures. */
bool RunWithStats(std::vector<std::string> Args, const std::string& Name, FHostStats& Out, std::string& OutLog,
                  const std::vector<std::string>& Env = {})
{
    const std::string Log = TempPath(Name + ".log");
    Args.push_back("--stats");
    const int Status = FTestProcess::Run(Args, Env, Log, 600.0);
    OutLog = FTestProcess::ReadFile(Log);
    std::remove(Log.c_str());
    const size_t Work = OutLog.find("Quorvin host stats: ", OutLog.find("image of the terminal"));
    const size_t Keys = OutLog.find("key to image median ");
    const size_t Start = OutLog.find("image of the terminal ");
    if (Keys != std::string::npos)
    {
        double Median = 0.0;
        std::sscanf(OutLog.c_str() + Keys, "key to image median %lf ms over %d keys", &Median, &Out.ShownKeys);
    }
    if (Start != std::string::npos)
    {
        std::sscanf(OutLog.c_str() + Start, "image of the terminal %lf ms", &Out.FirstImageMilliseconds);
    }
    return Status == 0 && Work != std::string::npos &&
           std::sscanf(OutLog.c_str() + Work,
                       "Quorvin host stats: %d frames, CPU %lf ms per frame (process CPU time / frames), %d idle frames, the last %d in a "
                       "row; %llu passes, %llu uploads, %llu repaints, %llu presents",
                       &Out.Frames, &Out.CPUMilliseconds, &Out.IdleFrames, &Out.TrailingIdleFrames, &Out.Passes, &Out.Uploads,
                       &Out.Repaints, &Out.Presents) == 8;
}

bool HasTool(const char* Path)
{
    return access(Path, X_OK) == 0;
}

// The demonstration scene is still (the shell's cursor blinks, which is a change to draw). It settles
// once its first images (and those of the keys typed) are shown, which its worker draws in its own
// time; every frame after that is idle while nothing changes, and the last SettledFrames must be.
// The frames are paced, so that the run lasts long enough for a loaded machine to hand over the
// settled terminal's last images: SettleSeconds of frames before the settled ones only bound a hang
// (uncapped, idle frames pass in a blink).
constexpr int SettledFrames = 60;
constexpr int FramesPerSecond = 30;
constexpr int SettleSeconds = 20;
constexpr int Frames = SettleSeconds * FramesPerSecond + SettledFrames;
} // namespace

TEST(HostIdleTest, AStillTerminalsFramesDrawUploadRepaintAndPresentNothing)
{
    FHostStats Stats;
    std::string Log;
    ASSERT_TRUE(RunWithStats(
        {QV_HOST_EXE, "--offscreen", "--plain", "--demo-scene", "--frames", std::to_string(Frames), "--max-fps", std::to_string(FramesPerSecond), "--size", "640x400"}, "still", Stats,
        Log))
        << Log;
    EXPECT_EQ(Stats.Frames, Frames);
    EXPECT_GE(Stats.TrailingIdleFrames, SettledFrames) << "a settled, still terminal's frames do no drawing work\n" << Log;
    EXPECT_LT(Stats.Repaints, static_cast<unsigned long long>(SettledFrames)) << "only a changed picture is repainted\n" << Log;
    EXPECT_EQ(Stats.Presents, 0u) << "offscreen nothing is presented";
    EXPECT_GT(Stats.FirstImageMilliseconds, 0.0) << Log;
}

TEST(HostIdleTest, KeysWakeTheTerminalUntilTheirImageIsShownThenItIsIdleAgain)
{
    FHostStats Stats;
    std::string Log;
    ASSERT_TRUE(RunWithStats({QV_HOST_EXE, "--offscreen", "--plain", "--demo-scene", "--frames", std::to_string(Frames), "--max-fps", std::to_string(FramesPerSecond), "--size",
                              "640x400", "--keys", "abc"},
                             "keys", Stats, Log))
        << Log;
    EXPECT_EQ(Stats.ShownKeys, 3) << "each typed character is timed to the image that shows it\n" << Log;
    // The first picture is painted while the font settles, before the counted frames; the keys'
    // images are repainted in them.
    EXPECT_GE(Stats.Repaints, 1u) << Log;
    EXPECT_GE(Stats.Passes, 1u) << Log;
    EXPECT_GE(Stats.TrailingIdleFrames, SettledFrames) << Log;
}

TEST(HostIdleTest, AWindowUnderAVirtualXServerIsPresentedOnlyWhenItChanged)
{
    if (!HasTool("/usr/bin/Xvfb"))
    {
        GTEST_SKIP() << "Xvfb is not installed (Scripts/test.sh installs it)";
    }
    FTestXServer Server;
    ASSERT_TRUE(Server.Start("800x600x24", TempPath("xvfb.log"))) << Server.Error;
    FHostStats Stats;
    std::string Log;
    // Leak checking is off: the desktop libraries SDL loads leave blocks behind at exit that are not ours.
    ASSERT_TRUE(RunWithStats({QV_HOST_EXE, "--plain", "--demo-scene", "--frames", std::to_string(Frames), "--max-fps", std::to_string(FramesPerSecond), "--size", "640x400"}, "window",
                             Stats, Log,
                             {"DISPLAY=" + Server.DisplayName, "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1", "SDL_RENDER_DRIVER=software"}))
        << Log;
    ASSERT_NE(Log.find("window open"), std::string::npos) << Log;
    EXPECT_GE(Stats.TrailingIdleFrames, SettledFrames) << Log;
    EXPECT_GE(Stats.Presents, 1u) << Log;
    // A present follows a repaint, or the desktop's loss of the window's picture (shown, resized).
    EXPECT_LE(Stats.Presents, Stats.Repaints + 3) << "a window is presented only when its picture changed\n" << Log;
}

TEST(HostIdleTest, TheWindowPngShowsTheTerminalEvenAfterASingleFrame)
{
    const std::string Png = TempPath("one.png"), Log = TempPath("one.log");
    ASSERT_EQ(FTestProcess::Run({QV_HOST_EXE, "--offscreen", "--plain", "--frames", "1", "--size", "640x400", "--png", Png}, {}, Log, 600.0), 0)
        << FTestProcess::ReadFile(Log);
    FTestImage Image;
    ASSERT_TRUE(Image.Load(Png));
    // The shell's prompt is lit text at the top left; the rest of a fresh shell is dark.
    int Lit = 0;
    for (int Y = 0; Y < Image.Height / 4; ++Y)
    {
        for (int X = 0; X < Image.Width / 2; ++X)
        {
            const unsigned P = Image.Pixel(X, Y);
            Lit += std::max({(P >> 16) & 0xFFu, (P >> 8) & 0xFFu, P & 0xFFu}) >= 128u ? 1 : 0;
        }
    }
    EXPECT_GE(Lit, 100) << "the prompt's glyphs are drawn";
    std::remove(Png.c_str());
    std::remove(Log.c_str());
}
