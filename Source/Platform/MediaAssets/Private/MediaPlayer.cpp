/*
 * UMediaPlayer is the game-thread side of playback. Opening builds a decoder, reads its size and
 * rate, and starts an FMediaPlaybackThread under a new SessionId. Commands update State at once
 * and are forwarded to the thread. Events and frames return through FMediaPlayerShared to
 * ProcessPendingWork, which ignores anything tagged with an older session, hands the frame to
 * textures still showing this player, and broadcasts the events.
 */
#include "MediaPlayer.h"

#include "FileMediaSource.h"
#include "MediaAssetsLog.h"
#include "MediaPlaybackThread.h"
#include "MediaSource.h"
#include "MediaTexture.h"

namespace
{
// Enabled and Disabled force the option; any other value keeps the player's own setting.
bool ResolveOverride(EMediaPlayerOptionBooleanOverride Override, bool bPlayerSetting)
{
    switch (Override)
    {
    case EMediaPlayerOptionBooleanOverride::Enabled:
        return true;
    case EMediaPlayerOptionBooleanOverride::Disabled:
        return false;
    default:
        return bPlayerSetting;
    }
}
} // namespace

UMediaPlayer::UMediaPlayer() = default;

const TSharedPtr<FMediaPlayerShared>& UMediaPlayer::GetShared()
{
    // Made on first use, once the object is fully registered, so that it can refer back to it.
    if (!Shared)
    {
        // The shared block holds only a weak pointer back to this player.
        Shared = MakeShared<FMediaPlayerShared>(this);
    }
    return Shared;
}

UMediaPlayer::~UMediaPlayer()
{
    // Both the destructor and BeginDestroy stop playback; the second call finds Playback already
    // empty.
    StopPlayback();
}

void UMediaPlayer::BeginDestroy()
{
    StopPlayback();
    Super::BeginDestroy();
}

void UMediaPlayer::StopPlayback()
{
    // The destructor waits for the thread to end.
    Playback.Reset();
}

void UMediaPlayer::FailOpen(const FString& Url, const FString& Reason)
{
    UE_LOG(LogMediaAssets, Error, TEXT("UMediaPlayer::OpenSource: %s"), *Reason);
    State = EMediaState::Error;
    // The failure is broadcast later, from ProcessPendingWork on the game thread, not during this
    // call.
    FMediaPlayerShared::PushEvent(GetShared(), SessionId, EMediaPlayerEvent::OpenFailed, Url);
}

bool UMediaPlayer::OpenSource(UMediaSource* MediaSource)
{
    return OpenSourceWithOptions(MediaSource, FMediaPlayerOptions());
}

bool UMediaPlayer::OpenFile(const FString& FilePath)
{
    UFileMediaSource* Source = NewObject<UFileMediaSource>(this);
    Source->SetFilePath(FilePath);
    return OpenSource(Source);
}

bool UMediaPlayer::OpenSourceWithOptions(UMediaSource* MediaSource, const FMediaPlayerOptions& Options)
{
    // The old thread is stopped and waited for before SessionId is raised, so its leftover events
    // carry the old session and are ignored.
    StopPlayback();
    ++SessionId;
    OpenedUrl.Empty();
    VideoDimensions = FIntPoint(0, 0);
    VideoFrameRate = 0.0f;
    FramesDelivered = 0;
    // Reset together with the new thread, whose PlaysTaken also starts at 0.
    PlaysGiven = 0;
    if (MediaSource == nullptr)
    {
        FailOpen(FString(), TEXT("no media source"));
        return false;
    }
    LastSource = MediaSource;
    LastOptions = Options;
    const FString Url = MediaSource->GetUrl();
    if (Url.IsEmpty())
    {
        FailOpen(Url, FString::Printf(TEXT("media source '%s' names no media"), *MediaSource->GetName()));
        return false;
    }
    auto Decoder = MakeUnique<FMediaVideoDecoder>();
    FString Error;
    if (!Decoder->Open(Url, Error))
    {
        FailOpen(Url, Error);
        return false;
    }
    // The resolved value is stored in bLoop, so a forced Loop option stays in effect as the
    // player's setting afterwards.
    bLoop = ResolveOverride(Options.Loop, bLoop);
    const bool bPlay = ResolveOverride(Options.PlayOnOpen, PlayOnOpen);
    OpenedUrl = Url;
    VideoDimensions = FIntPoint(Decoder->GetWidth(), Decoder->GetHeight());
    VideoFrameRate = static_cast<float>(Decoder->GetFrameRate());
    Playback = MakeUnique<FMediaPlaybackThread>(GetShared(), SessionId, MoveTemp(Decoder), bPlay, bLoop, Options.SeekTime.GetTotalSeconds());
    State = bPlay ? EMediaState::Playing : EMediaState::Stopped;
    // Opened is queued before Resumed, so listeners get them in that order.
    FMediaPlayerShared::PushEvent(GetShared(), SessionId, EMediaPlayerEvent::Opened, Url);
    if (bPlay)
    {
        FMediaPlayerShared::PushEvent(GetShared(), SessionId, EMediaPlayerEvent::Resumed);
    }
    return true;
}

bool UMediaPlayer::Reopen()
{
    if (LastSource == nullptr)
    {
        return false;
    }
    return OpenSourceWithOptions(LastSource, LastOptions);
}

bool UMediaPlayer::HasPlaybackReachedEnd() const
{
    return Playback != nullptr && Playback->HasReportedEnd();
}

bool UMediaPlayer::IsPlaybackIdle() const
{
    return Playback != nullptr && Playback->IsIdle();
}

void UMediaPlayer::Close()
{
    const bool bWasOpen = State != EMediaState::Closed;
    StopPlayback();
    // SessionId is raised before Closed is pushed, so the Closed event carries the new session and
    // passes the filter.
    ++SessionId;
    State = EMediaState::Closed;
    OpenedUrl.Empty();
    VideoDimensions = FIntPoint(0, 0);
    VideoFrameRate = 0.0f;
    if (bWasOpen)
    {
        FMediaPlayerShared::PushEvent(GetShared(), SessionId, EMediaPlayerEvent::Closed);
    }
}

bool UMediaPlayer::Play()
{
    if (!Playback)
    {
        return false;
    }
    if (State == EMediaState::Error)
    {
        UE_LOG(LogMediaAssets, Error, TEXT("UMediaPlayer::Play: '%s' stopped on a playback error; open it again to play it"), *OpenedUrl);
        return false;
    }
    if (State != EMediaState::Playing)
    {
        Playback->Play();
        // One count for each Play forwarded; the thread's PlaysTaken counts the same commands.
        ++PlaysGiven;
        State = EMediaState::Playing;
        FMediaPlayerShared::PushEvent(GetShared(), SessionId, EMediaPlayerEvent::Resumed);
    }
    return true;
}

bool UMediaPlayer::Pause()
{
    if (!Playback)
    {
        return false;
    }
    if (State == EMediaState::Playing)
    {
        Playback->Pause();
        State = EMediaState::Paused;
        FMediaPlayerShared::PushEvent(GetShared(), SessionId, EMediaPlayerEvent::Suspended);
    }
    return true;
}

bool UMediaPlayer::Rewind()
{
    if (!Playback || State == EMediaState::Error)
    {
        return false;
    }
    // State is not changed: the thread keeps its own play state and starts over from the first
    // frame.
    Playback->RequestRewind();
    return true;
}

bool UMediaPlayer::SetLooping(bool bLooping)
{
    // Stored even with no thread running, so the next open uses it as the default.
    bLoop = bLooping;
    if (Playback)
    {
        Playback->SetLooping(bLooping);
    }
    return true;
}

void UMediaPlayer::RegisterTexture(UMediaTexture* Texture)
{
    if (Texture != nullptr)
    {
        Textures.AddUnique(TWeakObjectPtr<UMediaTexture>(Texture));
    }
}

void UMediaPlayer::ProcessPendingWork()
{
    TArray<FMediaPlayerShared::FPendingEvent> Events;
    FMediaVideoFrame Frame;
    if (GetShared()->Take(SessionId, Events, Frame))
    {
        ++FramesDelivered;
        // Walks backward, so RemoveAt does not skip the next entry.
        for (int32 Index = Textures.Num() - 1; Index >= 0; --Index)
        {
            UMediaTexture* Texture = Textures[Index].Get();
            // A texture that now shows another player no longer takes this one's frames.
            if (Texture == nullptr || Texture->GetMediaPlayer() != this)
            {
                Textures.RemoveAt(Index);
                continue;
            }
            Texture->SetFrame(Frame.Width, Frame.Height, Frame.Pixels);
        }
    }
    // Events are handled whether or not a frame was taken.
    for (const FMediaPlayerShared::FPendingEvent& Pending : Events)
    {
        if (Pending.Session != SessionId)
        {
            continue;
        }
        switch (Pending.Event)
        {
        case EMediaPlayerEvent::Opened:
            OnMediaOpened.Broadcast(Pending.Url);
            break;
        case EMediaPlayerEvent::OpenFailed:
            OnMediaOpenFailed.Broadcast(Pending.Url);
            break;
        case EMediaPlayerEvent::EndReached:
            // The thread stopped at the end unless a Play given since has started it over (a Pause
            // given since found it stopped already).
            if (Pending.PlaysTaken == PlaysGiven && (State == EMediaState::Playing || State == EMediaState::Paused))
            {
                State = EMediaState::Stopped;
            }
            OnEndReached.Broadcast();
            break;
        case EMediaPlayerEvent::Resumed:
            OnPlaybackResumed.Broadcast();
            break;
        case EMediaPlayerEvent::Suspended:
            OnPlaybackSuspended.Broadcast();
            break;
        case EMediaPlayerEvent::Closed:
            OnMediaClosed.Broadcast();
            break;
        case EMediaPlayerEvent::PlaybackError:
            // Only State changes; Play and Rewind then refuse until the media is opened again.
            State = EMediaState::Error;
            break;
        }
    }
}
