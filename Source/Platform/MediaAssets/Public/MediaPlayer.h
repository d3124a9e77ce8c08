#pragma once

// UMediaPlayer: plays the video of a media source into media textures.
//
// Opening checks the file and its video stream at once; a file that cannot be played is logged
// as an error, OpenSource returns false and OnMediaOpenFailed follows. The video is decoded on
// the player's own thread at the stream's frame rate. Everything the thread produces (the newest
// frame, the end of the media) reaches the game thread through its task queue: each game-thread
// pump hands the newest frame to the media textures showing this player and fires the events,
// always on the game thread. A decoding error stops the playback for good: the state becomes
// Error and the media has to be opened again. Closing, reopening or destroying the player stops
// its thread at once.
// Only the video track is played; there is no audio output here.

#include "CoreMinimal.h"
#include "MediaPlayerOptions.h"
#include "Templates/UniquePtr.h"
#include "UObject/Object.h"
#include "MediaPlayer.generated.h"

class UMediaSource;
class UMediaTexture;
struct FMediaPlayerShared;
class FMediaPlaybackThread;

enum class EMediaState : uint8
{
    Closed,
    Error,
    Preparing,
    Paused,
    Playing,
    Stopped,
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnMediaPlayerMediaEvent);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnMediaPlayerMediaOpened, FString, OpenedUrl);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnMediaPlayerMediaOpenFailed, FString, FailedUrl);

UCLASS(BlueprintType)
class MEDIAASSETS_API UMediaPlayer : public UObject
{
    GENERATED_BODY()

public:
    UMediaPlayer();
    ~UMediaPlayer() override;

    // Opens the source (closing what was open). PlayOnOpen decides whether it starts playing.
    bool OpenSource(UMediaSource* MediaSource);
    bool OpenSourceWithOptions(UMediaSource* MediaSource, const FMediaPlayerOptions& Options);
    bool OpenFile(const FString& FilePath);
    // Opens the last opened source again, with the same options, from its start.
    bool Reopen();
    // Stops the playback thread and forgets the media; OnMediaClosed follows when media was open.
    void Close();

    // Play from the current position (from the start after the end was reached). False without
    // media, and after a playback error (logged): the media must be opened again.
    bool Play();
    bool Pause();
    // Back to the first frame, keeping the play state. False without media or after a playback error.
    bool Rewind();
    bool SetLooping(bool bLooping);
    bool IsLooping() const { return bLoop; }

    EMediaState GetState() const { return State; }
    bool IsPlaying() const { return State == EMediaState::Playing; }
    bool IsPaused() const { return State == EMediaState::Paused; }
    bool IsClosed() const { return State == EMediaState::Closed; }
    // Media is open and can be played.
    bool IsReady() const { return State == EMediaState::Paused || State == EMediaState::Playing || State == EMediaState::Stopped; }
    // Whether a playback thread exists (media is open).
    bool HasNativePlayer() const { return Playback != nullptr; }
    // Whether the playback thread has stopped at the end of the media, also while its
    // OnEndReached still waits for the game thread.
    bool HasPlaybackReachedEnd() const;
    // Whether the playback thread has applied every command given to it and waits: for the next
    // command when it has nothing to play (paused, stopped at the end or by a playback error), or
    // while playing for the clock to reach the next frame's time. Until then it hands nothing
    // over, so what it has left for the game thread is all there is.
    bool IsPlaybackIdle() const;

    FString GetUrl() const { return OpenedUrl; }
    FIntPoint GetVideoDimensions() const { return VideoDimensions; }
    float GetVideoFrameRate() const { return VideoFrameRate; }
    // Frames handed to the media textures since the media was opened.
    int32 GetFramesDelivered() const { return FramesDelivered; }

    // Called by UMediaTexture::SetMediaPlayer.
    void RegisterTexture(UMediaTexture* Texture);

    void BeginDestroy() override;

    /** Whether opened media starts playing at once. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Playback")
    bool PlayOnOpen = true;

    UPROPERTY(BlueprintAssignable, Category = "Media|Events")
    FOnMediaPlayerMediaOpened OnMediaOpened;
    UPROPERTY(BlueprintAssignable, Category = "Media|Events")
    FOnMediaPlayerMediaOpenFailed OnMediaOpenFailed;
    UPROPERTY(BlueprintAssignable, Category = "Media|Events")
    FOnMediaPlayerMediaEvent OnEndReached;
    UPROPERTY(BlueprintAssignable, Category = "Media|Events")
    FOnMediaPlayerMediaEvent OnPlaybackResumed;
    UPROPERTY(BlueprintAssignable, Category = "Media|Events")
    FOnMediaPlayerMediaEvent OnPlaybackSuspended;
    UPROPERTY(BlueprintAssignable, Category = "Media|Events")
    FOnMediaPlayerMediaEvent OnMediaClosed;

    // Game thread: runs what the playback thread and the player's own calls left for it.
    void ProcessPendingWork();

private:
    void StopPlayback();
    const TSharedPtr<FMediaPlayerShared>& GetShared();
    void FailOpen(const FString& Url, const FString& Reason);
    void SetPlaybackState(EMediaState NewState);

    UPROPERTY()
    TObjectPtr<UMediaSource> LastSource;

    FMediaPlayerOptions LastOptions;
    EMediaState State = EMediaState::Closed;
    bool bLoop = false;
    FString OpenedUrl;
    FIntPoint VideoDimensions = FIntPoint(0, 0);
    float VideoFrameRate = 0.0f;
    int32 FramesDelivered = 0;
    // Counts every open and close; work left by an older session is dropped.
    uint32 SessionId = 0;
    // Play commands given to this session's thread.
    uint32 PlaysGiven = 0;
    TArray<TWeakObjectPtr<UMediaTexture>> Textures;
    TSharedPtr<FMediaPlayerShared> Shared;
    TUniquePtr<FMediaPlaybackThread> Playback;
};
