#pragma once

// The playback thread of a media player and what it shares with the player's game-thread side.

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "HAL/Event.h"
#include "HAL/Runnable.h"
#include "HAL/RunnableThread.h"
#include "MediaVideoDecoder.h"
#include "Templates/UniquePtr.h"
#include "UObject/WeakObjectPtrTemplates.h"

class UMediaPlayer;

enum class EMediaPlayerEvent : uint8
{
    Opened,
    OpenFailed,
    EndReached,
    Resumed,
    Suspended,
    Closed,
    PlaybackError,
};

// What the playback thread (and the player itself) leave for the game thread: events and the
// newest frame, each tagged with the session that made it. One game-thread task at a time is
// queued to hand them to the player.
struct FMediaPlayerShared
{
    struct FPendingEvent
    {
        uint32 Session = 0;
        EMediaPlayerEvent Event = EMediaPlayerEvent::Opened;
        FString Url;
    };

    explicit FMediaPlayerShared(UMediaPlayer* InOwner);

    // Any thread.
    static void PushEvent(const TSharedPtr<FMediaPlayerShared>& Shared, uint32 Session, EMediaPlayerEvent Event, const FString& Url = FString());
    // Any thread; replaces a frame the game thread has not taken yet.
    static void PushFrame(const TSharedPtr<FMediaPlayerShared>& Shared, uint32 Session, FMediaVideoFrame&& Frame);

    // Game thread: takes the events and the newest frame of Session (a frame of another session
    // is dropped). True when a frame was taken.
    bool Take(uint32 Session, TArray<FPendingEvent>& OutEvents, FMediaVideoFrame& OutFrame);

private:
    static void ScheduleLocked(const TSharedPtr<FMediaPlayerShared>& Shared);

    // Written once on the game thread, read only there.
    TWeakObjectPtr<UMediaPlayer> Owner;

    FCriticalSection Lock;
    TArray<FPendingEvent> Events;
    FMediaVideoFrame Frame;
    uint32 FrameSession = 0;
    bool bHasFrame = false;
    bool bScheduled = false;
};

// Decodes one opened media on its own thread and hands each frame over when its presentation
// time comes. The commands may come from any thread; the destructor stops the thread and waits.
class FMediaPlaybackThread : public FRunnable
{
public:
    FMediaPlaybackThread(TSharedPtr<FMediaPlayerShared> InShared, uint32 InSession, TUniquePtr<FMediaVideoDecoder> InDecoder, bool bInPlaying,
                         bool bInLooping, double InSeekSeconds);
    ~FMediaPlaybackThread() override;

    void SetPlaying(bool bPlaying);
    void SetLooping(bool bLooping);
    void RequestRewind();

    uint32 Run() override;
    void Stop() override;

private:
    // Decodes the next frame into Pending; handles the end of the media and errors.
    void DecodeAhead();

    TSharedPtr<FMediaPlayerShared> Shared;
    const uint32 Session;
    TUniquePtr<FMediaVideoDecoder> Decoder;

    FCriticalSection CommandLock;
    bool bPlayingCommand;
    bool bLoopingCommand;
    bool bRewindCommand = false;
    bool bStopping = false;
    FEvent* Wake;

    // Playback-thread state.
    double SeekSeconds;
    FMediaVideoFrame Pending;
    bool bHavePending = false;
    bool bEnded = false;
    bool bLooping = false;
    double LastFrameTime = -1.0;
    int32 FramesThisPass = 0;
    // Frame times are measured from ClockStart while playing.
    double ClockStart = 0.0;
    double Position = 0.0;

    FRunnableThread* Thread = nullptr;
};
