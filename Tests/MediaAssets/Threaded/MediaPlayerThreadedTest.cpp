// The player's commands race its playback thread: play, pause, rewind, looping and reopening
// while frames are decoded and handed over, then closing and collecting it mid-playback.

#include "FileMediaSource.h"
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

    int32 Frames = 0;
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
        const int32 Before = Player->GetFramesDelivered();
        QvMediaTest::PumpFor(0.01);
        Frames += FMath::Max(0, Player->GetFramesDelivered() - Before);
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
    QvMediaTest::PumpFor(0.05);
    Texture->RemoveFromRoot();
    std::remove(Path.ToUTF8().c_str());
}
