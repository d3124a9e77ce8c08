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

#include <atomic>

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
        // EndReached: how many play commands the thread had taken when it stopped at the end, so
        // that the game thread can tell an end that a later Play has already overtaken.
        uint32 PlaysTaken = 0;
    };

    explicit FMediaPlayerShared(UMediaPlayer* InOwner);

    // Any thread.
    static void PushEvent(const TSharedPtr<FMediaPlayerShared>& Shared, uint32 Session, EMediaPlayerEvent Event, const FString& Url = FString(),
                          uint32 PlaysTaken = 0);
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
// time comes. Commands may come from any thread; they are queued with the time they were given
// and the thread takes them in order, so a Pause and a Play given between two of its looks are
// both seen. Only the thread changes its play state, also when it stops at the end or on an
// error. The destructor stops the thread and waits.
//
// At the end of the media (not looping) the thread stops; the next Play starts over from the
// first frame. After a decoding error the thread plays no more: Play and Rewind are ignored
// until the media is opened again.
class FMediaPlaybackThread : public FRunnable
{
public:
    FMediaPlaybackThread(TSharedPtr<FMediaPlayerShared> InShared, uint32 InSession, TUniquePtr<FMediaVideoDecoder> InDecoder, bool bInPlaying,
                         bool bInLooping, double InSeekSeconds);
    ~FMediaPlaybackThread() override;

    void Play();
    void Pause();
    void SetLooping(bool bLooping);
    void RequestRewind();
    // Any thread: the thread stopped at the end of the media and has left its EndReached for the
    // game thread, which may not have taken it yet.
    bool HasReportedEnd() const { return bEndReported.load(); }
    // Any thread: the thread has applied every command given to it so far and waits, for the next
    // command when it has nothing to play (paused, stopped at the end or by an error), or while
    // playing for the clock to reach its next frame's time. Until then it hands nothing over.
    bool IsIdle() const { return bIdle.load(); }

    uint32 Run() override;
    void Stop() override;

private:
    enum class ECommand : uint8
    {
        Play,
        Pause,
        Rewind,
        LoopOn,
        LoopOff,
    };
    struct FCommand
    {
        ECommand Kind;
        // When the command was given, in platform seconds.
        double Time;
    };

    void PushCommand(ECommand Kind);
    void ApplyCommand(const FCommand& Command);
    // Back to the first frame, keeping the play state; Now starts the clock when playing.
    void RestartFromFirstFrame(double Now);
    // Decodes the next frame into Pending; handles the end of the media and errors.
    void DecodeAhead();
    // Waits for a command, or for Seconds when positive; idle meanwhile unless a command waits.
    void WaitIdle(double Seconds);

    TSharedPtr<FMediaPlayerShared> Shared;
    const uint32 Session;
    TUniquePtr<FMediaVideoDecoder> Decoder;

    FCriticalSection CommandLock;
    TArray<FCommand> Commands;
    bool bStopping = false;
    // Set (under CommandLock) only when the thread starts to wait with no command waiting;
    // cleared by every command given and when the wait ends.
    std::atomic<bool> bIdle{false};
    FEvent* Wake;

    // Playback-thread state.
    bool bPlaying;
    bool bLooping;
    // Stopped at the end of the media: the next Play starts over.
    bool bEnded = false;
    // Set once the end has been pushed to the game thread, cleared when playing starts over.
    std::atomic<bool> bEndReported{false};
    // Stopped by a decoding error for good.
    bool bFailed = false;
    uint32 PlaysTaken = 0;
    double SeekSeconds;
    FMediaVideoFrame Pending;
    bool bHavePending = false;
    double LastFrameTime = -1.0;
    int32 FramesThisPass = 0;
    // Frame times are measured from ClockStart while playing; Position is the media time reached
    // while not playing.
    double ClockStart = 0.0;
    double Position = 0.0;

    FRunnableThread* Thread = nullptr;
};
