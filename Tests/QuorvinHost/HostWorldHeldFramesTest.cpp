// The world mode's frames in which no time passes (those that wait for the terminals' first
// images, and those that wait for their pictures at the end) hold every terminal's time, so that a
// terminal's tick in them counts no frame (UQuorvinWidget::bTimeHeld); the frames asked for do
// not. The session runs in this process, with an engine tick of the test's that looks at the
// level's terminals in every engine frame.

#include "Engine/AssetLoading.h"
#include "EngineLoop.h"
#include "HostSession.h"
#include "HostWindow.h"
#include "HostWorldSession.h"
#include "HostWorldTerminal.h"
#include "OpenGLDrv.h"
#include "UObject/UObjectIterator.h"
#include "UserWidgets/QuorvinWidget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(HostWorldHeldFramesTest, TheFramesInWhichNoTimePassesHoldEveryTerminalsTime)
{
    FString Renderer;
    FString Error;
    ASSERT_TRUE(FOpenGLDrv::Start(Renderer, Error)) << TCHAR_TO_UTF8(*Error);
    FEngineLoop Loop;
    ASSERT_EQ(Loop.PreInit(), 0);
    ASSERT_EQ(Loop.Init(), 0);
    FContentMount::SetContentDir(FString(QV_CONTENT_DIR));

    struct FSeen
    {
        int32 Frames = 0;
        /** Terminals looked at in these frames, and those whose time was not as the frame's. */
        int32 Terminals = 0;
        int32 Wrong = 0;
    };
    FSeen Held, Timed;
    // Called by the session inside each of its frames, after the terminals' time was set for it.
    const auto TickEngine = [&Loop, &Held, &Timed](float Step)
    {
        const bool bHeld = Step == 0.0f;
        FSeen& Seen = bHeld ? Held : Timed;
        ++Seen.Frames;
        for (TObjectIterator<AQuorvinHostWorldTerminal> It; It; ++It)
        {
            if (const UQuorvinWidget* Widget = It->GetTerminal())
            {
                ++Seen.Terminals;
                Seen.Wrong += Widget->bTimeHeld != bHeld ? 1 : 0;
            }
        }
        Loop.Tick(bHeld ? 0.0f : Step);
    };

    const std::string Png = testing::TempDir() + "qvworldheld_" + std::to_string(getpid()) + ".png";
    FHostOptions Options;
    Options.bWorld = true;
    Options.bOffscreen = true;
    Options.Frames = 3;
    Options.bFramesGiven = true;
    Options.Width = 320;
    Options.Height = 200;
    Options.TerminalPngPath = FString(Png.c_str());
    EXPECT_EQ(RunHostWorldSession(Options, nullptr, TickEngine, 0.0), 0);
    std::remove(Png.c_str());

    EXPECT_EQ(Timed.Frames, 3);
    EXPECT_GT(Held.Frames, 0);
    EXPECT_GT(Held.Terminals, 0) << "the waiting frames had terminals to hold";
    EXPECT_EQ(Held.Wrong, 0) << "of " << Held.Terminals << " terminal ticks in frames in which no time passes";
    EXPECT_GT(Timed.Terminals, 0);
    EXPECT_EQ(Timed.Wrong, 0) << "of " << Timed.Terminals << " terminal ticks in the frames asked for";

    FContentMount::ForgetLoadedAssets();
    Loop.Exit();
    FOpenGLDrv::Stop();
}
