/*
 * The game-thread player and its playback thread exchange work through FMediaPlayerShared. The
 * thread pushes events and frames under its lock, and ScheduleLocked keeps at most one game-thread
 * task queued; that task runs the player's ProcessPendingWork, which drains everything with Take.
 * Player commands go into a locked queue along with the time they were given. Run applies them in
 * order, decodes one frame ahead, waits until ClockStart plus that frame's media time, then pushes
 * the frame. ClockStart maps media seconds onto the platform clock and is moved by Play, Rewind
 * and each loop pass.
 */
#include "MediaPlaybackThread.h"

#include "Async/TaskGraphInterfaces.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "MediaAssetsLog.h"
#include "MediaPlayer.h"
#include "Misc/ScopeLock.h"

namespace
{
// A frame time that runs backwards or jumps ahead by more than this is taken as the next frame
// at the stream's rate, so damaged timestamps neither stall nor rush the playback.
constexpr double MaxFrameGapSeconds = 5.0;
} // namespace

FMediaPlayerShared::FMediaPlayerShared(UMediaPlayer* InOwner) : Owner(InOwner)
{
}

void FMediaPlayerShared::PushEvent(const TSharedPtr<FMediaPlayerShared>& Shared, uint32 Session, EMediaPlayerEvent Event, const FString& Url,
                                   uint32 PlaysTaken)
{
    FScopeLock ScopeLock(&Shared->Lock);
    Shared->Events.Add(FPendingEvent{Session, Event, Url, PlaysTaken});
    ScheduleLocked(Shared);
}

void FMediaPlayerShared::PushFrame(const TSharedPtr<FMediaPlayerShared>& Shared, uint32 Session, FMediaVideoFrame&& NewFrame)
{
    FScopeLock ScopeLock(&Shared->Lock);
    // Only the newest frame is kept: a frame the game thread has not taken yet is overwritten.
    Shared->Frame = MoveTemp(NewFrame);
    Shared->FrameSession = Session;
    Shared->bHasFrame = true;
    ScheduleLocked(Shared);
}

void FMediaPlayerShared::ScheduleLocked(const TSharedPtr<FMediaPlayerShared>& Shared)
{
    // bScheduled keeps the queue to one task; it is cleared by Take, or by the task itself when
    // the owner is gone.
    if (Shared->bScheduled)
    {
        return;
    }
    Shared->bScheduled = true;
    // The lambda holds its own reference to Shared, so the shared block outlives the player until
    // the task has run.
    AsyncTask(ENamedThreads::GameThread, [Shared]() {
        if (UMediaPlayer* Player = Shared->Owner.Get())
        {
            Player->ProcessPendingWork();
        }
        else
        {
            // With the player gone, pending work is discarded and bScheduled is cleared, so later
            // pushes can schedule again.
            FScopeLock ScopeLock(&Shared->Lock);
            Shared->Events.Empty();
            Shared->bHasFrame = false;
            Shared->bScheduled = false;
        }
    });
}

bool FMediaPlayerShared::Take(uint32 Session, TArray<FPendingEvent>& OutEvents, FMediaVideoFrame& OutFrame)
{
    FScopeLock ScopeLock(&Lock);
    // bScheduled is cleared under the same lock as the push, so a push made after this Take queues
    // a new task.
    bScheduled = false;
    OutEvents = MoveTemp(Events);
    Events.Reset();
    // A frame from an older session is not handed over, but it is still cleared.
    const bool bTaken = bHasFrame && FrameSession == Session;
    if (bTaken)
    {
        OutFrame = MoveTemp(Frame);
    }
    bHasFrame = false;
    return bTaken;
}

FMediaPlaybackThread::FMediaPlaybackThread(TSharedPtr<FMediaPlayerShared> InShared, uint32 InSession, TUniquePtr<FMediaVideoDecoder> InDecoder,
                                           bool bInPlaying, bool bInLooping, double InSeekSeconds)
    : Shared(MoveTemp(InShared))
    , Session(InSession)
    , Decoder(MoveTemp(InDecoder))
    , Wake(FPlatformProcess::GetSynchEventFromPool(false))
    , bPlaying(bInPlaying)
    , bLooping(bInLooping)
    , SeekSeconds(FMath::Max(0.0, InSeekSeconds))
{
    Position = SeekSeconds;
    // ClockStart is set back by Position, so a frame at SeekSeconds is due at once. Earlier frames
    // are decoded and skipped in DecodeAhead.
    ClockStart = FPlatformTime::Seconds() - Position;
    // The thread is created last, because Run reads the fields set above.
    Thread = FRunnableThread::Create(this, TEXT("MediaPlayback"));
}

FMediaPlaybackThread::~FMediaPlaybackThread()
{
    if (Thread != nullptr)
    {
        // Kill waits for Run to return before the wake event goes back to the pool.
        Thread->Kill(true);
        delete Thread;
    }
    FPlatformProcess::ReturnSynchEventToPool(Wake);
}

void FMediaPlaybackThread::Stop()
{
    {
        FScopeLock ScopeLock(&CommandLock);
        bStopping = true;
    }
    // The event is auto-reset: a trigger that comes before Wait is kept, and that Wait returns at
    // once.
    Wake->Trigger();
}

void FMediaPlaybackThread::PushCommand(ECommand Kind)
{
    {
        FScopeLock ScopeLock(&CommandLock);
        Commands.Add(FCommand{Kind, FPlatformTime::Seconds()});
        bIdle.store(false);
    }
    Wake->Trigger();
}

void FMediaPlaybackThread::Play()
{
    PushCommand(ECommand::Play);
}

void FMediaPlaybackThread::Pause()
{
    PushCommand(ECommand::Pause);
}

void FMediaPlaybackThread::SetLooping(bool bInLooping)
{
    PushCommand(bInLooping ? ECommand::LoopOn : ECommand::LoopOff);
}

void FMediaPlaybackThread::RequestRewind()
{
    PushCommand(ECommand::Rewind);
}

void FMediaPlaybackThread::RestartFromFirstFrame(double Now)
{
    Decoder->Rewind();
    Pending = FMediaVideoFrame();
    bHavePending = false;
    bEnded = false;
    bEndReported.store(false);
    LastFrameTime = -1.0;
    FramesThisPass = 0;
    SeekSeconds = 0.0;
    Position = 0.0;
    ClockStart = Now;
}

void FMediaPlaybackThread::ApplyCommand(const FCommand& Command)
{
    switch (Command.Kind)
    {
    case ECommand::Play:
        // Counted even when the command is ignored. The player counts a PlaysGiven for each Play
        // it forwards, so the two counts match one for one.
        ++PlaysTaken;
        if (bFailed || bPlaying)
        {
            return;
        }
        if (bEnded)
        {
            // Playing from the end starts over.
            RestartFromFirstFrame(Command.Time);
        }
        bPlaying = true;
        // Resumes from Position. For example, paused at 3.2 s with Play given at platform time
        // 100, ClockStart becomes 96.8, so a frame at 3.24 s is due at 100.04.
        ClockStart = Command.Time - Position;
        return;
    case ECommand::Pause:
        if (bPlaying)
        {
            bPlaying = false;
            // Position uses the time the command was given, not the time it is applied, so late
            // handling does not shift the media time.
            Position = FMath::Max(0.0, Command.Time - ClockStart);
        }
        return;
    case ECommand::Rewind:
        if (!bFailed)
        {
            RestartFromFirstFrame(Command.Time);
        }
        return;
    case ECommand::LoopOn:
    case ECommand::LoopOff:
        bLooping = Command.Kind == ECommand::LoopOn;
        return;
    }
}

void FMediaPlaybackThread::DecodeAhead()
{
    FString Error;
    switch (Decoder->DecodeNextFrame(Pending, Error))
    {
    case EMediaDecodeResult::Frame:
    {
        const double Step = 1.0 / Decoder->GetFrameRate();
        // Damaged times are repaired. For example, with the last frame at 2.0 s at 25 fps, a frame
        // stamped 1.5 s or 8.0 s is given 2.04 s.
        if (LastFrameTime >= 0.0 && (Pending.Time <= LastFrameTime || Pending.Time > LastFrameTime + MaxFrameGapSeconds))
        {
            Pending.Time = LastFrameTime + Step;
        }
        LastFrameTime = Pending.Time;
        // Frames before the seek time are decoded and discarded, but LastFrameTime still advances.
        if (Pending.Time < SeekSeconds)
        {
            // Still before the time playback was asked to start at.
            return;
        }
        bHavePending = true;
        ++FramesThisPass;
        return;
    }
    case EMediaDecodeResult::EndOfStream:
        // A pass that yielded no frame ends the media even when looping, or the loop would spin.
        if (bLooping && FramesThisPass > 0 && Decoder->Rewind())
        {
            // The next pass starts one frame after the last frame of this one.
            ClockStart += LastFrameTime + 1.0 / Decoder->GetFrameRate();
            LastFrameTime = -1.0;
            FramesThisPass = 0;
            SeekSeconds = 0.0;
            return;
        }
        bEnded = true;
        bPlaying = false;
        FMediaPlayerShared::PushEvent(Shared, Session, EMediaPlayerEvent::EndReached, FString(), PlaysTaken);
        // Set after the event is pushed, so HasReportedEnd never runs ahead of the EndReached left
        // for the game thread.
        bEndReported.store(true);
        return;
    case EMediaDecodeResult::Error:
        UE_LOG(LogMediaAssets, Error, TEXT("UMediaPlayer: playback stopped: %s"), *Error);
        bFailed = true;
        bPlaying = false;
        FMediaPlayerShared::PushEvent(Shared, Session, EMediaPlayerEvent::PlaybackError);
        return;
    }
}

void FMediaPlaybackThread::WaitIdle(double Seconds)
{
    {
        FScopeLock ScopeLock(&CommandLock);
        // Checked under CommandLock, which PushCommand also takes, so a command given at the same
        // moment cannot leave bIdle wrongly set.
        bIdle.store(Commands.IsEmpty());
    }
    if (Seconds > 0.0)
    {
        Wake->Wait(FTimespan::FromSeconds(Seconds));
    }
    else
    {
        Wake->Wait();
    }
    bIdle.store(false);
}

uint32 FMediaPlaybackThread::Run()
{
    TArray<FCommand> Taken;
    for (;;)
    {
        {
            FScopeLock ScopeLock(&CommandLock);
            if (bStopping)
            {
                break;
            }
            // Commands are swapped out under the lock and applied without it, so callers never
            // wait on decoding.
            Taken = MoveTemp(Commands);
            Commands.Reset();
        }
        for (const FCommand& Command : Taken)
        {
            ApplyCommand(Command);
        }
        Taken.Reset();

        if (!bPlaying)
        {
            // A command given after the look above has triggered the event: no wake-up is lost.
            WaitIdle(0.0);
            continue;
        }
        if (!bHavePending)
        {
            DecodeAhead();
            continue;
        }
        // For example, with ClockStart 100, a frame at 0.5 s and the time now 100.2, it waits 0.3
        // s. Anything within 0.5 ms, or already late, is pushed at once, not dropped.
        const double Wait = ClockStart + Pending.Time - FPlatformTime::Seconds();
        if (Wait > 0.0005)
        {
            WaitIdle(Wait);
            continue;
        }
        bHavePending = false;
        FMediaPlayerShared::PushFrame(Shared, Session, MoveTemp(Pending));
        // The moved-from frame is reset, so the next DecodeAhead starts from an empty frame.
        Pending = FMediaVideoFrame();
    }
    return 0;
}
