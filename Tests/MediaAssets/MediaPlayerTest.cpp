#include "FileMediaSource.h"
#include "HAL/DeferredLibrary.h"
#include "Logging/LogCapture.h"
#include "MediaPlayer.h"
#include "MediaTexture.h"
#include "MediaVideoDecoder.h"
#include "HAL/PlatformTime.h"
#include "Misc/FileHelper.h"
#include "Support/MediaTestSupport.h"
#include "Support/TestVideoWriter.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

namespace
{
const FColor Red(255, 0, 0);
const FColor Green(0, 255, 0);
const FColor Blue(0, 0, 255);
const FColor White(255, 255, 255);
const FColor Grey(128, 128, 128);
const FColor Yellow(255, 255, 0);

// A video file written for one test and removed after it.
class FTestVideo
{
public:
    FTestVideo(const TArray<FColor>& Colors, int32 FramesPerSecond, int32 Width = 8, int32 Height = 6)
        : Path(QvTestVideo::TempPath(TEXT(".mkv")))
    {
        FString Error;
        bWritten = QvTestVideo::WriteSolidColorVideo(Path, Width, Height, Colors, FramesPerSecond, Error);
        EXPECT_TRUE(bWritten) << Error.ToUTF8();
    }
    ~FTestVideo() { std::remove(Path.ToUTF8().c_str()); }

    FString Path;
    bool bWritten = false;
};

using QvMediaTest::FPlayerRig;

// Colours seen on the texture while pumping until Done, without repeats.
TArray<FColor> WatchColors(const FPlayerRig& Rig, TFunction<bool()> Done)
{
    TArray<FColor> Seen;
    QvMediaTest::PumpUntil([&] {
        const FColor Now = QvMediaTest::CurrentColor(Rig.Texture);
        if (Now.A != 0 && (Seen.Num() == 0 || Seen.Last() != Now))
        {
            Seen.Add(Now);
        }
        return Done();
    });
    return Seen;
}

// A clock that moves only when the test sets it, for the playback thread too: it starts where
// the real clock stood, and frames are due when it reaches their time.
class FSteppedClock
{
public:
    void Set(double SecondsFromStart) { Now.store(Start + SecondsFromStart); }

private:
    const double Start = FPlatformTime::Seconds();
    std::atomic<double> Now{Start};
    FScopedTestClock Installed{[this] { return Now.load(); }};
};
} // namespace

TEST(MediaVideoDecoderTest, DecodesEveryFrameWithItsColourAndTime)
{
    const TArray<FColor> Colors = {Red, Green, Blue, Grey};
    FTestVideo Video(Colors, 10, 10, 6);
    ASSERT_TRUE(Video.bWritten);

    FMediaVideoDecoder Decoder;
    FString Error;
    ASSERT_TRUE(Decoder.Open(Video.Path, Error)) << Error.ToUTF8();
    EXPECT_EQ(Decoder.GetWidth(), 10);
    EXPECT_EQ(Decoder.GetHeight(), 6);
    EXPECT_NEAR(Decoder.GetFrameRate(), 10.0, 1e-6);

    for (int32 Pass = 0; Pass < 2; ++Pass)
    {
        for (int32 Index = 0; Index < Colors.Num(); ++Index)
        {
            FMediaVideoFrame Frame;
            ASSERT_EQ(Decoder.DecodeNextFrame(Frame, Error), EMediaDecodeResult::Frame) << Error.ToUTF8();
            ASSERT_EQ(Frame.Pixels.Num(), 60);
            EXPECT_EQ(Frame.Pixels[0], Colors[Index]) << "pass " << Pass << " frame " << Index;
            EXPECT_EQ(Frame.Pixels[59], Colors[Index]);
            EXPECT_NEAR(Frame.Time, Index * 0.1, 1e-3);
        }
        FMediaVideoFrame Frame;
        EXPECT_EQ(Decoder.DecodeNextFrame(Frame, Error), EMediaDecodeResult::EndOfStream);
        // A rewound decoder plays the same frames again from time 0.
        ASSERT_TRUE(Decoder.Rewind());
    }
}

TEST(MediaVideoDecoderTest, RejectsFilesThatAreNotPlayableVideo)
{
    const FString Garbage = QvTestVideo::TempPath(TEXT(".mkv"));
    const FString Empty = QvTestVideo::TempPath(TEXT(".avi"));
    ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("this is not a media container at all"), *Garbage));
    ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT(""), *Empty));
    // A real container whose data is cut short after its header.
    FTestVideo Video({Red, Green}, 10);
    TArray<uint8> Bytes;
    ASSERT_TRUE(FFileHelper::LoadFileToArray(Bytes, *Video.Path));
    Bytes.SetNum(FMath::Min(Bytes.Num(), 24));
    const FString Truncated = QvTestVideo::TempPath(TEXT(".mkv"));
    ASSERT_TRUE(FFileHelper::SaveArrayToFile(Bytes, *Truncated));

    for (const FString& Path : {FString(TEXT("/nonexistent/dir/video.mkv")), Garbage, Empty, Truncated})
    {
        FMediaVideoDecoder Decoder;
        FString Error;
        EXPECT_FALSE(Decoder.Open(Path, Error)) << Path.ToUTF8();
        EXPECT_FALSE(Error.IsEmpty());
        EXPECT_FALSE(Decoder.IsOpen());
        FMediaVideoFrame Frame;
        EXPECT_EQ(Decoder.DecodeNextFrame(Frame, Error), EMediaDecodeResult::Error);
    }
    for (const FString& Path : {Garbage, Empty, Truncated})
    {
        std::remove(Path.ToUTF8().c_str());
    }
}

TEST(MediaVideoDecoderTest, PathsAreLocalFilesNeverProtocolUrls)
{
    // A readable video named through the library's protocols must not be opened: a media path
    // that could pick a protocol could also reach other files or the network.
    FTestVideo Video({Red, Green}, 10);
    const std::string Path = Video.Path.ToUTF8();
    for (const std::string& Url : {"concat:" + Path, "subfile,,start,0,end,0,,:" + Path})
    {
        FMediaVideoDecoder Decoder;
        FString Error;
        EXPECT_FALSE(Decoder.Open(FString::FromUTF8(Url), Error)) << Url;
        EXPECT_FALSE(Error.IsEmpty());
    }
    FMediaVideoDecoder Decoder;
    FString Error;
    EXPECT_TRUE(Decoder.Open(Video.Path, Error)) << Error.ToUTF8();
}

TEST(MediaPlayerTest, OpenFailuresAreLoggedAndReportedOnTheGameThread)
{
    FPlayerRig Rig;
    const FString Garbage = QvTestVideo::TempPath(TEXT(".mkv"));
    ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("garbage bytes, no container"), *Garbage));
    const FString Missing = TEXT("/nonexistent/video.mkv");

    for (const FString& Path : {Missing, Garbage})
    {
        FLogCapture Log;
        Rig.Events->Entries.Reset();
        EXPECT_FALSE(Rig.Player->OpenSource(Rig.Source(Path)));
        EXPECT_TRUE(Log.Contains(TEXT("LogMediaAssets: Error: UMediaPlayer::OpenSource:")));
        EXPECT_TRUE(Log.Contains(*Path));
        EXPECT_EQ(Rig.Player->GetState(), EMediaState::Error);
        EXPECT_FALSE(Rig.Player->HasNativePlayer());
        EXPECT_FALSE(Rig.Player->Play());
        // The event waits for the game thread's pump.
        EXPECT_EQ(Rig.Events->Entries.Num(), 0);
        QvMediaTest::Pump();
        EXPECT_EQ(Rig.Events->Entries, TArray<FString>({TEXT("OpenFailed ") + Path}));
    }
    FLogCapture Log;
    EXPECT_FALSE(Rig.Player->OpenSource(nullptr));
    EXPECT_TRUE(Log.Contains(TEXT("no media source")));
    std::remove(Garbage.ToUTF8().c_str());
}

TEST(MediaPlayerTest, AMissingDecodingLibraryFailsTheOpenOnceLoggedAndPlaysAgainOnceItIsBack)
{
    FTestVideo Video({Red, Green}, 10);
    FPlayerRig Rig;
    // The decoding library is looked for under a name that is not there, then under the FFmpeg
    // library's name but for a function it does not export.
    const FString MediaFolder = FDeferredLibrary::FolderOf(reinterpret_cast<const void*>(&FMediaVideoDecoder::SetBackendLibraryForTesting));
    FDeferredLibrary Missing(TEXT("libQvNoSuchDecoder.so"), "QvCreateMediaVideoDecoderBackend",
                             reinterpret_cast<const void*>(&FMediaVideoDecoder::SetBackendLibraryForTesting), TEXT("videos cannot be played"));
    FDeferredLibrary NoFunction(MediaFolder + FMediaVideoDecoder::FFmpegLibraryName, "QvNoSuchFactory", nullptr,
                                TEXT("videos cannot be played"));
    for (FDeferredLibrary* Library : {&Missing, &NoFunction})
    {
        FMediaVideoDecoder::SetBackendLibraryForTesting(Library);
        FLogCapture Log;
        for (int32 Attempt = 0; Attempt < 2; ++Attempt)
        {
            Rig.Events->Entries.Reset();
            EXPECT_FALSE(Rig.Player->OpenSource(Rig.Source(Video.Path)));
            EXPECT_EQ(Rig.Player->GetState(), EMediaState::Error);
            QvMediaTest::Pump();
            EXPECT_EQ(Rig.Events->Entries, TArray<FString>({TEXT("OpenFailed ") + Video.Path}));
            FMediaVideoDecoder Decoder;
            FString Error;
            EXPECT_FALSE(Decoder.Open(Video.Path, Error));
            EXPECT_FALSE(Decoder.IsOpen());
            EXPECT_TRUE(Error.Contains(TEXT("cannot be loaded")) || Error.Contains(TEXT("has no function QvNoSuchFactory"))) << Error.ToUTF8();
        }
        // The library's failure is logged once; each failed open says its reason in its own line.
        EXPECT_EQ(Log.Count(TEXT("videos cannot be played")), 1);
        EXPECT_EQ(Log.Count(TEXT("UMediaPlayer::OpenSource:")), 2);
    }
    FMediaVideoDecoder::SetBackendLibraryForTesting(nullptr);
    ASSERT_TRUE(Rig.Player->OpenSource(Rig.Source(Video.Path)));
    EXPECT_EQ(Rig.Player->GetVideoDimensions(), FIntPoint(8, 6));
}

TEST(MediaPlayerTest, PlaysToTheEndShowingEachFrameInOrder)
{
    const TArray<FColor> Colors = {Red, Green, Blue, White, Grey, Yellow};
    FTestVideo Video(Colors, 10);
    FPlayerRig Rig;
    FSteppedClock Clock;
    ASSERT_TRUE(Rig.Player->OpenSource(Rig.Source(Video.Path)));
    EXPECT_TRUE(Rig.Player->IsPlaying());
    EXPECT_EQ(Rig.Player->GetVideoDimensions(), FIntPoint(8, 6));
    EXPECT_FLOAT_EQ(Rig.Player->GetVideoFrameRate(), 10.0f);

    for (int32 Index = 0; Index < Colors.Num(); ++Index)
    {
        // Ten frames a second: each is handed over when the clock reaches its time...
        Clock.Set(Index * 0.1);
        ASSERT_EQ(Rig.NextColor(), Colors[Index]) << "frame " << Index;
        // ...and not before: once the thread waits for the next frame's time (or has stopped at
        // the end), nothing else has been handed over.
        ASSERT_TRUE(QvMediaTest::PumpUntilPlaybackIdle(Rig.Player));
        ASSERT_EQ(Rig.Player->GetFramesDelivered(), Index + 1) << "frame " << Index;
        ASSERT_EQ(Rig.Events->Count(TEXT("EndReached")), Index + 1 == Colors.Num() ? 1 : 0) << "frame " << Index;
    }
    EXPECT_EQ(Rig.Events->Entries[0], TEXT("Opened ") + Video.Path);
    EXPECT_EQ(Rig.Events->Entries[1], FString(TEXT("Resumed")));
    EXPECT_EQ(Rig.Player->GetState(), EMediaState::Stopped);
    EXPECT_FALSE(Rig.Player->IsPlaying());

    // Playing after the end starts over from the first frame (the clock standing still, no later
    // one can be due by the time the game thread pumps).
    ASSERT_TRUE(Rig.Player->Play());
    EXPECT_EQ(Rig.NextColor(), Red);
}

TEST(MediaPlayerTest, PauseHoldsTheFrameAndRewindReturnsToTheStart)
{
    const TArray<FColor> Colors = {Red, Green, Blue, White, Grey, Yellow, Red, Green, Blue, White};
    FTestVideo Video(Colors, 10);
    FPlayerRig Rig;
    FSteppedClock Clock;
    ASSERT_TRUE(Rig.Player->OpenSource(Rig.Source(Video.Path)));
    EXPECT_EQ(Rig.NextColor(), Red);
    Clock.Set(0.1);
    EXPECT_EQ(Rig.NextColor(), Green);

    ASSERT_TRUE(Rig.Player->Pause());
    EXPECT_TRUE(Rig.Player->IsPaused());
    // Far past the end of the media. The thread parks once it has taken the pause (a frame that
    // was due before may still come); one that played on would park only at the end, with its
    // end left for the game thread.
    Clock.Set(100.0);
    ASSERT_TRUE(QvMediaTest::PumpUntilPlaybackIdle(Rig.Player));
    EXPECT_EQ(Rig.Events->Count(TEXT("EndReached")), 0) << "the thread played on through the pause";
    const int32 Delivered = Rig.Player->GetFramesDelivered();
    const FColor Held = QvMediaTest::CurrentColor(Rig.Texture);

    // A command that does not play wakes the thread with every frame long overdue: it still
    // hands nothing over.
    Clock.Set(200.0);
    Rig.Player->SetLooping(false);
    ASSERT_TRUE(QvMediaTest::PumpUntilPlaybackIdle(Rig.Player));
    EXPECT_EQ(Rig.Player->GetFramesDelivered(), Delivered);
    EXPECT_EQ(QvMediaTest::CurrentColor(Rig.Texture), Held);
    EXPECT_EQ(Rig.Events->Count(TEXT("EndReached")), 0);
    EXPECT_TRUE(Rig.Player->IsPaused());
    EXPECT_EQ(Rig.Events->Count(TEXT("Suspended")), 1);

    // Rewound and played: the first frame again (the clock standing still, no later one can be
    // due by the time the game thread pumps).
    ASSERT_TRUE(Rig.Player->Rewind());
    ASSERT_TRUE(Rig.Player->Play());
    EXPECT_EQ(Rig.NextColor(), Red);
    EXPECT_EQ(Rig.Events->Count(TEXT("Resumed")), 2);
    Clock.Set(300.0);
    EXPECT_TRUE(QvMediaTest::PumpUntil([&] { return Rig.Events->Count(TEXT("EndReached")) == 1; }));
}

TEST(MediaPlayerTest, LoopingPlaysOnWithoutReachingTheEnd)
{
    const TArray<FColor> Colors = {Red, Green, Blue};
    FTestVideo Video(Colors, 20);
    FPlayerRig Rig;
    FMediaPlayerOptions Options;
    Options.Loop = EMediaPlayerOptionBooleanOverride::Enabled;
    ASSERT_TRUE(Rig.Player->OpenSourceWithOptions(Rig.Source(Video.Path), Options));
    EXPECT_TRUE(Rig.Player->IsLooping());
    // Three frames a pass: more than two passes delivered.
    TArray<FColor> Seen = WatchColors(Rig, [&] { return Rig.Player->GetFramesDelivered() >= 8; });
    EXPECT_EQ(Rig.Events->Count(TEXT("EndReached")), 0);
    EXPECT_TRUE(Rig.Player->IsPlaying());
    EXPECT_GT(Seen.FindLast(Red), 0) << "red shown again after the first pass";

    // Looping switched off: the current pass ends the media.
    Rig.Player->SetLooping(false);
    EXPECT_TRUE(QvMediaTest::PumpUntil([&] { return Rig.Events->Count(TEXT("EndReached")) == 1; }));
    EXPECT_EQ(QvMediaTest::CurrentColor(Rig.Texture), Blue);
}

TEST(MediaPlayerTest, ClosedOrReplacedPlayerStopsDeliveringAtOnce)
{
    FTestVideo RedVideo({Red, Red, Red, Red, Red, Red, Red, Red}, 20);
    FTestVideo BlueVideo({Blue, Blue, Blue, Blue}, 20);
    FPlayerRig Rig;
    ASSERT_TRUE(Rig.Player->OpenSource(Rig.Source(RedVideo.Path)));
    ASSERT_TRUE(QvMediaTest::PumpUntil([&] { return Rig.Player->GetFramesDelivered() >= 1; }));
    // The thread plays to the end while the game thread runs none of its tasks: its last frame
    // and its end wait for the game thread.
    ASSERT_TRUE(QvMediaTest::WaitWithoutPumping([&] { return Rig.Player->HasPlaybackReachedEnd(); }));

    // Opening other media drops what the old thread left: the next frame is the new media's.
    ASSERT_TRUE(Rig.Player->OpenSource(Rig.Source(BlueVideo.Path)));
    EXPECT_EQ(Rig.Player->GetFramesDelivered(), 0);
    EXPECT_EQ(Rig.NextColor(), Blue);
    EXPECT_EQ(Rig.Events->Count(TEXT("EndReached")), 0);

    // The same when closing. Close ends the thread, so what it left is all there is: one pump
    // hands over whatever would ever arrive.
    ASSERT_TRUE(QvMediaTest::WaitWithoutPumping([&] { return Rig.Player->HasPlaybackReachedEnd(); }));
    const int32 Delivered = Rig.Player->GetFramesDelivered();
    Rig.Player->Close();
    EXPECT_FALSE(Rig.Player->HasNativePlayer());
    EXPECT_TRUE(Rig.Player->IsClosed());
    QvMediaTest::Pump();
    EXPECT_EQ(Rig.Player->GetFramesDelivered(), Delivered);
    EXPECT_EQ(Rig.Events->Count(TEXT("Closed")), 1);
    EXPECT_EQ(Rig.Events->Count(TEXT("EndReached")), 0);

    // Reopen plays the last source again from its start.
    ASSERT_TRUE(Rig.Player->Reopen());
    EXPECT_EQ(Rig.NextColor(), Blue);
}

TEST(MediaPlayerTest, TextureFollowsOnlyItsCurrentPlayer)
{
    FTestVideo RedVideo({Red, Red, Red, Red, Red, Red, Red, Red, Red, Red}, 50);
    FTestVideo GreenVideo({Green, Green, Green, Green, Green, Green, Green, Green, Green, Green}, 50);
    FPlayerRig Rig;
    UMediaPlayer* Other = NewObject<UMediaPlayer>();
    Other->AddToRoot();
    ASSERT_TRUE(Other->OpenSource(Rig.Source(GreenVideo.Path)));
    Rig.Texture->SetMediaPlayer(Other);
    ASSERT_TRUE(Rig.Player->OpenSource(Rig.Source(RedVideo.Path)));
    QvMediaTest::PumpUntil([&] { return Rig.Player->GetFramesDelivered() >= 3 && Other->GetFramesDelivered() >= 3; });
    EXPECT_EQ(QvMediaTest::CurrentColor(Rig.Texture), Green);
    EXPECT_EQ(Rig.Texture->GetWidth(), 8);
    Other->Close();
    Other->RemoveFromRoot();
}

TEST(MediaPlayerTest, CollectedPlayerStopsItsThread)
{
    FTestVideo Video({Red, Green, Blue, Red, Green, Blue}, 30);
    UMediaPlayer* Player = NewObject<UMediaPlayer>();
    UFileMediaSource* Source = NewObject<UFileMediaSource>(Player);
    Source->SetFilePath(Video.Path);
    ASSERT_TRUE(Player->OpenSource(Source));
    const TWeakObjectPtr<UMediaPlayer> Weak(Player);
    CollectGarbage();
    EXPECT_FALSE(Weak.IsValid());
    // The thread has ended: what it left behind finds no player and is dropped.
    QvMediaTest::Pump();
}
