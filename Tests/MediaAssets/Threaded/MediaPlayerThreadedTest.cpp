// The player's commands race its playback thread: play, pause, rewind, looping and reopening
// while frames are decoded and handed over, then closing and collecting it mid-playback; pausing
// and playing again when the thread has stopped at the end or on a decoding error that the game
// thread has not heard of yet.

#include "Async/TaskGraphInterfaces.h"
#include "FileMediaSource.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Logging/LogCapture.h"
#include "MediaPlayer.h"
#include "MediaTexture.h"
#include "Support/MediaTestSupport.h"
#include "Support/TestVideoWriter.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(MediaPlayerThreadedTest, CommandsRaceThePlaybackThread)
{
    TArray<FColor> Colors;
    for (int32 Index = 0; Index < 12; ++Index)
    {
        Colors.Add(FColor(static_cast<uint8>(Index * 20), 40, 200));
    }
    const FString Path = QvTestVideo::TempPath(TEXT(".mkv"));
    FString Error;
    ASSERT_TRUE(QvTestVideo::WriteSolidColorVideo(Path, 16, 8, Colors, 100, Error)) << Error.ToUTF8();

    UMediaPlayer* Player = NewObject<UMediaPlayer>();
    UMediaTexture* Texture = NewObject<UMediaTexture>();
    Texture->AddToRoot();
    Texture->SetMediaPlayer(Player);
    UFileMediaSource* Source = NewObject<UFileMediaSource>(Player);
    Source->SetFilePath(Path);
    FMediaPlayerOptions Options;
    Options.Loop = EMediaPlayerOptionBooleanOverride::Enabled;
    ASSERT_TRUE(Player->OpenSourceWithOptions(Source, Options));

    for (int32 Round = 0; Round < 40; ++Round)
    {
        switch (Round % 5)
        {
        case 0:
            Player->Pause();
            break;
        case 1:
            Player->Play();
            break;
        case 2:
            Player->Rewind();
            break;
        case 3:
            Player->SetLooping(Round % 2 == 0);
            Player->Play();
            break;
        default:
            if (Round % 10 == 4)
            {
                ASSERT_TRUE(Player->Reopen());
            }
            break;
        }
        // The next command comes once the thread has moved on: it has handed another frame over,
        // or it has taken every command and waits (paused, at the end when not looping, or for
        // its next frame's time). A thread that lost a command's wake-up does neither.
        const int32 Before = Player->GetFramesDelivered();
        ASSERT_TRUE(QvMediaTest::PumpUntil([&] { return Player->GetFramesDelivered() > Before || Player->IsPlaybackIdle(); }))
            << "round " << Round;
    }
    Player->SetLooping(true);
    Player->Play();
    ASSERT_TRUE(QvMediaTest::PumpUntil([&] { return Player->GetFramesDelivered() >= 3; }));
    EXPECT_EQ(QvMediaTest::CurrentColor(Texture).B, 200);
    EXPECT_EQ(Texture->GetWidth(), 16);

    // Collected while it plays: its thread is stopped before it is freed.
    Texture->SetMediaPlayer(nullptr);
    const TWeakObjectPtr<UMediaPlayer> Weak(Player);
    CollectGarbage();
    EXPECT_FALSE(Weak.IsValid());
    // The thread has ended: what it left finds no player and is dropped.
    QvMediaTest::Pump();
    Texture->RemoveFromRoot();
    std::remove(Path.ToUTF8().c_str());
}

namespace
{
const FColor Red(255, 0, 0);
const FColor Green(0, 255, 0);
const FColor Blue(0, 0, 255);
const FColor White(255, 255, 255);

using QvMediaTest::WaitWithoutPumping;
} // namespace

TEST(MediaPlayerThreadedTest, PauseThenPlayAfterAnUnseenEndStartsOver)
{
    const FString Path = QvTestVideo::TempPath(TEXT(".mkv"));
    FString Error;
    ASSERT_TRUE(QvTestVideo::WriteSolidColorVideo(Path, 8, 6, {Red, Green, Blue}, 10, Error)) << Error.ToUTF8();

    // The thread plays the three frames and stops at the end while the game thread runs none of
    // its tasks: the player still says Playing when Pause and Play come.
    QvMediaTest::FPlayerRig Rig;
    ASSERT_TRUE(Rig.Open(Path));
    ASSERT_TRUE(WaitWithoutPumping([&] { return Rig.Player->HasPlaybackReachedEnd(); }));
    EXPECT_TRUE(Rig.Player->IsPlaying());
    {
        // The clock stands still until the game thread has taken what the thread left and the
        // first frame of the pass that the Play starts: that pass cannot get past its first frame
        // meanwhile, so no later frame takes its place before the game thread sees it, however
        // slow the machine. The end is waiting already: one pump hands it over.
        const double Now = FPlatformTime::Seconds();
        FScopedTestClock Still([Now] { return Now; });
        EXPECT_TRUE(Rig.Player->Pause());
        EXPECT_TRUE(Rig.Player->Play());
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
        ASSERT_EQ(Rig.Events->Count(TEXT("EndReached")), 1);
        const int32 End = Rig.Events->Entries.IndexOfByKey(FString(TEXT("EndReached")));
        const int32 Suspended = Rig.Events->Entries.IndexOfByKey(FString(TEXT("Suspended")));
        EXPECT_LT(End, Suspended) << "the end was left for the game thread before the pause";

        // The Play came after the end, so the player plays again from the first frame (the game
        // thread took no frame of the first pass before its end: red on the texture is the second
        // pass's)...
        EXPECT_TRUE(Rig.Player->IsPlaying());
        EXPECT_TRUE(QvMediaTest::PumpUntil([&] { return QvMediaTest::CurrentColor(Rig.Texture) == Red; }))
            << "the second pass starts at the first frame";
    }
    // ...and stops only at the end of that pass.
    ASSERT_TRUE(QvMediaTest::PumpUntil([&] { return Rig.Events->Count(TEXT("EndReached")) == 2; }));
    EXPECT_EQ(QvMediaTest::CurrentColor(Rig.Texture), Blue);
    EXPECT_EQ(Rig.Player->GetState(), EMediaState::Stopped);
    // Still not stuck: playing once more starts over again.
    const int32 Delivered = Rig.Player->GetFramesDelivered();
    ASSERT_TRUE(Rig.Player->Play());
    EXPECT_TRUE(QvMediaTest::PumpUntil([&] { return Rig.Player->GetFramesDelivered() > Delivered; }));
    EXPECT_TRUE(QvMediaTest::PumpUntil([&] { return Rig.Events->Count(TEXT("EndReached")) == 3; }));
    std::remove(Path.ToUTF8().c_str());
}

TEST(MediaPlayerThreadedTest, PauseAndPlayRacingTheEndNeverStall)
{
    // Pause and Play given back to back while the thread reaches the end: whichever order the
    // thread sees them in, the player ends up stopped at the end and plays again when asked.
    const FString Path = QvTestVideo::TempPath(TEXT(".mkv"));
    FString Error;
    ASSERT_TRUE(QvTestVideo::WriteSolidColorVideo(Path, 8, 6, {Red, Green}, 100, Error)) << Error.ToUTF8();
    QvMediaTest::FPlayerRig Rig;
    for (int32 Round = 0; Round < 20; ++Round)
    {
        Rig.Events->Entries.Reset();
        ASSERT_TRUE(Rig.Open(Path));
        // Until the thread has stopped at the end with pairs coming.
        do
        {
            Rig.Player->Pause();
            Rig.Player->Play();
            FPlatformProcess::Sleep(0.0001f);
        } while (!Rig.Player->HasPlaybackReachedEnd());
        ASSERT_TRUE(QvMediaTest::PumpUntil([&] { return Rig.Player->GetState() == EMediaState::Stopped; })) << "round " << Round;
        const int32 Delivered = Rig.Player->GetFramesDelivered();
        ASSERT_TRUE(Rig.Player->Play());
        ASSERT_TRUE(QvMediaTest::PumpUntil([&] { return Rig.Player->GetFramesDelivered() > Delivered; })) << "round " << Round;
    }
    std::remove(Path.ToUTF8().c_str());
}

TEST(MediaPlayerThreadedTest, PlayAfterADecodingErrorReportsItInsteadOfHanging)
{
    const FString Path = QvTestVideo::TempPath(TEXT(".nut"));
    FString Error;
    ASSERT_TRUE(QvTestVideo::WriteVideoWithDamagedFrame(Path, 8, 6, {Red, Green, Blue, White, Red, Green}, 50, 3, Error)) << Error.ToUTF8();
    QvMediaTest::FPlayerRig Rig;

    // The error has reached the game thread: Play and Rewind refuse, saying why.
    {
        FLogCapture Log;
        ASSERT_TRUE(Rig.Open(Path));
        ASSERT_TRUE(QvMediaTest::PumpUntil([&] { return Rig.Player->GetState() == EMediaState::Error; }));
        EXPECT_TRUE(Log.Contains(TEXT("LogMediaAssets: Error: UMediaPlayer: playback stopped:")));
        EXPECT_EQ(QvMediaTest::CurrentColor(Rig.Texture), Blue);
        const int32 Delivered = Rig.Player->GetFramesDelivered();
        Rig.Player->Pause();
        EXPECT_FALSE(Rig.Player->Play());
        EXPECT_TRUE(Log.Contains(TEXT("LogMediaAssets: Error: UMediaPlayer::Play: '")));
        // Whatever the calls set off has happened once the thread is idle again and the game
        // thread has run what it left.
        ASSERT_TRUE(QvMediaTest::PumpUntilPlaybackIdle(Rig.Player));
        EXPECT_EQ(Rig.Player->GetState(), EMediaState::Error) << "not Playing with nothing to play";
        EXPECT_EQ(Rig.Events->Count(TEXT("Resumed")), 1) << "only the open's";
        EXPECT_FALSE(Rig.Player->Rewind());
        ASSERT_TRUE(QvMediaTest::PumpUntilPlaybackIdle(Rig.Player));
        EXPECT_EQ(Rig.Player->GetFramesDelivered(), Delivered);
        EXPECT_EQ(QvMediaTest::CurrentColor(Rig.Texture), Blue);
    }

    // Pause and Play given after the thread failed but before the game thread heard of it: the
    // player ends in the error and the thread decodes nothing more.
    {
        FLogCapture Log;
        ASSERT_TRUE(Rig.Player->Reopen());
        ASSERT_TRUE(WaitWithoutPumping([&] { return Log.Contains(TEXT("UMediaPlayer: playback stopped:")); }));
        EXPECT_TRUE(Rig.Player->Pause());
        EXPECT_TRUE(Rig.Player->Play());
        ASSERT_TRUE(QvMediaTest::PumpUntil([&] { return Rig.Player->GetState() == EMediaState::Error; }));
        const int32 Delivered = Rig.Player->GetFramesDelivered();
        {
            // The thread has taken the Pause and the Play once it is idle. With the clock long past
            // the end of the media, a thread that played again would be idle only at the end,
            // with the frames after the damaged one handed over.
            const double Later = FPlatformTime::Seconds() + 100.0;
            FScopedTestClock Clock([Later] { return Later; });
            ASSERT_TRUE(QvMediaTest::PumpUntilPlaybackIdle(Rig.Player));
        }
        EXPECT_EQ(Rig.Player->GetState(), EMediaState::Error);
        EXPECT_EQ(Rig.Player->GetFramesDelivered(), Delivered) << "the failed thread played again";
        EXPECT_EQ(QvMediaTest::CurrentColor(Rig.Texture), Blue);
        EXPECT_EQ(Rig.Events->Count(TEXT("EndReached")), 0);
        EXPECT_EQ(Log.Count(TEXT("UMediaPlayer: playback stopped:")), 1);
    }
    std::remove(Path.ToUTF8().c_str());
}

TEST(MediaPlayerThreadedTest, WhatTheThreadLeftBeforeACloseNeverArrives)
{
    const FString Path = QvTestVideo::TempPath(TEXT(".mkv"));
    FString Error;
    ASSERT_TRUE(QvTestVideo::WriteSolidColorVideo(Path, 8, 6, {Red, Green, Blue}, 10, Error)) << Error.ToUTF8();
    QvMediaTest::FPlayerRig Rig;

    // The thread plays the three frames and stops at the end while the game thread runs none of
    // its tasks, so its last frame and its end wait for the game thread when Close comes.
    ASSERT_TRUE(Rig.Open(Path));
    ASSERT_TRUE(WaitWithoutPumping([&] { return Rig.Player->HasPlaybackReachedEnd(); }));
    Rig.Player->Close();
    // The close ended the thread: what it left is all there is, and one pump hands it over.
    EXPECT_FALSE(Rig.Player->HasNativePlayer());
    FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    EXPECT_TRUE(Rig.Player->IsClosed());
    EXPECT_EQ(Rig.Player->GetFramesDelivered(), 0) << "no frame of the closed media reaches the texture";
    EXPECT_EQ(Rig.Events->Count(TEXT("EndReached")), 0);
    EXPECT_EQ(Rig.Events->Count(TEXT("Closed")), 1);
    std::remove(Path.ToUTF8().c_str());
}
