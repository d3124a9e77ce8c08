// Image element: a video played into a media texture, its frames recorded while it plays (within
// the recording bounds) and replayed in a loop once it has stopped.

#include "ScreenObjects/Elements/QVImageElement.h"

#include "Debug/QVLogUtils.h"
#include "HAL/PlatformTime.h"
#include "MediaPlayer.h"
#include "MediaSource.h"
#include "MediaTexture.h"
#include "Rendering/QVTextureUtils.h"
#include "UserWidgets/QuorvinWidget.h"

#include <random>

namespace
{
// "QuorvinMediaPlayer_" and 32 random hex digits, as a new GUID would give.
FName MakeMediaPlayerName()
{
    // Seeded once from std::random_device and shared by every call; each of the two 64-bit draws
    // prints as two 8-digit upper-case hex halves.
    static std::mt19937_64 Generator{std::random_device{}()};
    FString Name = TEXT("QuorvinMediaPlayer_");
    for (int32 Half = 0; Half < 2; ++Half)
    {
        const uint64 Bits = Generator();
        Name += FString::Printf(TEXT("%08X%08X"), static_cast<uint32>(Bits >> 32), static_cast<uint32>(Bits));
    }
    return FName(*Name);
}
} // namespace

void UQVImageElement::ExtraOnTickPaused_Implementation()
{
    // Only a playing player is paused, and the time is kept so TickVideo can shift the recording's
    // start when it resumes.
    if (MediaPlayer != nullptr && MediaPlayer->IsPlaying())
    {
        MediaPlayer->Pause();
        PauseTime = FPlatformTime::Seconds();
    }
}

bool UQVImageElement::TickVideo()
{
    // Without a video source, player or texture nothing happens and no change is reported.
    if (ImageSource != EQVImageSource::Video || MediaPlayer == nullptr || MediaTexture == nullptr)
    {
        return false;
    }
    const double Now = FPlatformTime::Seconds();
    bool bChanged = false;
    // A paused player resumes on the next tick. While recording, VideoDuration holds the second
    // frame's time; example: start at 10 s, paused at 12 s, resumed at 15 s gives 13 s. During
    // replay it already holds a length and is left alone.
    if (MediaPlayer->IsPaused())
    {
        MediaPlayer->Play();
        if (!bReplayingVideo && VideoDuration > 0.0)
        {
            // The recording's start moves forward by the length of the pause.
            VideoDuration = FMath::Max(0.0, Now - PauseTime + VideoDuration);
        }
    }
    else if (MediaPlayer->IsPlaying())
    {
        // Playing again ends any replay, and every playing tick tries to record a frame.
        bReplayingVideo = false;
        bChanged = RecordVideoFrame(Now);
    }
    else if (MediaPlayerIsStopped() && bLoopVideo && !bReplayingVideo && VideoFrames.Num() > 0)
    {
        // VideoDuration turns from the start time into the recorded length; example: second frame
        // at 10 s and stop at 14 s give 4 s.
        bReplayingVideo = true;
        VideoDuration = Now - VideoDuration;
        ReplayStartTime = Now;
        bChanged = true;
    }

    const int32 NumFrames = VideoFrames.Num();
    if (bReplayingVideo && NumFrames >= 1 && VideoDuration > 0.0)
    {
        // Frames are spread over the length in N-1 steps. With 5 frames and 4 s, 2 s in gives
        // frame 2 and 4 s gives frame 4; at 5 s the index is 5, wraps to 0 and the start moves on
        // by 4 s. With one frame the index stays 0.
        int32 Index = static_cast<int32>((Now - ReplayStartTime) / VideoDuration * static_cast<double>(NumFrames - 1));
        if (Index >= NumFrames)
        {
            Index %= NumFrames;
            ReplayStartTime += VideoDuration;
        }
        if (Index != CurrentVideoFrame)
        {
            CurrentVideoFrame = Index;
            bChanged = true;
        }
    }
    return bChanged;
}

bool UQVImageElement::RecordVideoFrame(double Now)
{
    // A texture smaller than 3x3 is not counted as a frame.
    if (MediaTexture->GetWidth() < 3 || MediaTexture->GetHeight() < 3)
    {
        return false;
    }
    ++VideoFramesSeen;
    // The first frames of a video are often blank while the player starts: skip three.
    if (VideoFramesSeen <= 3)
    {
        return false;
    }
    const FIntPoint DrawSize = GetDrawSize();
    const int32 RowsPerCell = ImageStyle == EQuorvinImageStyle::SquarePixel ? 2 : 1;
    // At most this many colours come back for the frame (fitting the aspect ratio only shrinks it).
    const int64 FrameBytes = static_cast<int64>(FMath::Max(DrawSize.X, 1)) * FMath::Max(DrawSize.Y, 1) * RowsPerCell *
                             static_cast<int64>(sizeof(FColor));
    // The limit is checked before sampling. The player is closed but not released, so replay can
    // start once MediaPlayerIsStopped reports it stopped.
    if (VideoFrames.Num() >= MaxVideoFrames || RecordedVideoBytes + FrameBytes > MaxVideoBytes)
    {
        QVLogUtils::Warning(FString::Printf(
            TEXT("WARNING :: UQVImageElement::OnTickStart() :: Video recording stopped at %d frames (%lld bytes): the limit of %d frames or %lld bytes is reached. The player is closed and the recorded frames are replayed."),
            VideoFrames.Num(), static_cast<long long>(RecordedVideoBytes), MaxVideoFrames, static_cast<long long>(MaxVideoBytes)));
        CloseMediaPlayer();
        return false;
    }
    int32 Width = DrawSize.X;
    int32 Height = DrawSize.Y;
    TArray<FColor>& Frame = VideoFrames.AddDefaulted_GetRef();
    UMediaTexture* Texture = MediaTexture;
    ScaleForStyle(Width, Height, Frame, [this, Texture](int32& W, int32& H, TArray<FColor>& Out, FIntPoint CellSize) {
        TextureUtils::ScaleMediaTextureToColorArray(Texture, W, H, Out, bMaintainAspectRatio, CellSize);
    });
    // An empty result is popped so no empty frame is kept; a kept frame becomes the shown one and
    // adds its actual size to RecordedVideoBytes.
    if (Frame.Num() > 0)
    {
        RecordedVideoBytes += static_cast<int64>(Frame.Num()) * static_cast<int64>(sizeof(FColor));
        CurrentVideoFrame = VideoFrames.Num() - 1;
        if (CurrentVideoFrame == 1)
        {
            // The recording's time starts at its second frame.
            VideoDuration = Now;
        }
    }
    else
    {
        VideoFrames.Pop();
    }
    // Returns true even when the frame was dropped.
    ImageSizeInCells = FIntPoint(Width, Height);
    return true;
}

bool UQVImageElement::LoadVideoFromMediaLibrary(FName VideoName)
{
    if (VideoName.IsNone())
    {
        return false;
    }
    const UQuorvinWidget* Widget = GetParentWidget_();
    if (Widget == nullptr)
    {
        return false;
    }
    // Needs a parent widget and an entry with both a source and a texture; otherwise it returns
    // false and the current source stays.
    const FQuorvinVideoSource& Video = Widget->GetVideoFromMediaLibrary(VideoName);
    if (Video.MediaSource == nullptr || Video.MediaTexture == nullptr)
    {
        return false;
    }
    LoadVideo(Video.MediaSource, Video.MediaTexture);
    return true;
}

void UQVImageElement::LoadVideo(UMediaSource* _MediaSource, UMediaTexture* _MediaTexture)
{
    if (_MediaSource == nullptr || _MediaTexture == nullptr)
    {
        return;
    }
    // The previous player is closed, not left decoding in the background until it is collected.
    ReleaseMediaPlayer();
    ResetAllPointers();
    ImageSource = EQVImageSource::Video;
    Reset();
    // A new player for each load, owned by this element and named by MakeMediaPlayerName.
    MediaPlayer = NewObject<UMediaPlayer>(this, UMediaPlayer::StaticClass(), MakeMediaPlayerName());
    _MediaTexture->SetMediaPlayer(MediaPlayer);
    MediaTexture = _MediaTexture;
    FMediaPlayerOptions Options;
    // Only the first audio and video tracks are selected, and the other track kinds are set to -1.
    // Playback starts on open from time zero. Looping is off so the player reaches Stopped and
    // TickVideo's own replay takes over.
    Options.Tracks.Audio = 0;
    Options.Tracks.Video = 0;
    Options.Tracks.Caption = Options.Tracks.Metadata = Options.Tracks.Script = Options.Tracks.Subtitle = Options.Tracks.Text = -1;
    Options.SeekTime = FTimespan::Zero();
    Options.PlayOnOpen = EMediaPlayerOptionBooleanOverride::Enabled;
    Options.Loop = EMediaPlayerOptionBooleanOverride::Disabled;
    MediaPlayer->OpenSourceWithOptions(_MediaSource, Options);
}

bool UQVImageElement::MediaPlayerIsStopped() const
{
    // No player, or one without a native player, counts as stopped.
    if (MediaPlayer == nullptr || !MediaPlayer->HasNativePlayer())
    {
        return true;
    }
    return MediaPlayer->GetState() == EMediaState::Stopped;
}

void UQVImageElement::ReleaseMediaPlayer()
{
    if (MediaPlayer != nullptr)
    {
        // Closes and clears the player, unlike CloseMediaPlayer, which keeps it so its state can
        // still be checked.
        MediaPlayer->Close();
        MediaPlayer = nullptr;
    }
}

void UQVImageElement::CloseMediaPlayer()
{
    if (MediaPlayer != nullptr)
    {
        MediaPlayer->Close();
    }
}

void UQVImageElement::SetVideoRecordingLimits(int32 MaxFrames, int64 MaxBytes)
{
    // Both limits are clamped to at least 1.
    MaxVideoFrames = FMath::Max(MaxFrames, 1);
    MaxVideoBytes = FMath::Max<int64>(MaxBytes, 1);
}

void UQVImageElement::ReloadVideo()
{
    if (ImageSource != EQVImageSource::Video || MediaPlayer == nullptr || MediaTexture == nullptr)
    {
        return;
    }
    // Drops the recorded frames so recording restarts on the reopened player; the texture is
    // rebound only when Reopen succeeds.
    Reset();
    if (MediaPlayer->Reopen())
    {
        MediaTexture->SetMediaPlayer(MediaPlayer);
    }
    MarkRenderDirty();
}
