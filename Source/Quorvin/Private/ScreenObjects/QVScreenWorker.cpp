#include "ScreenObjects/QVScreenWorker.h"

#include "CellBuffer/Payloads/QVCellBufferPayload.h"
#include "CellBuffer/QVGlyphDump.h"
#include "CellBuffer/QVPixelBuffer.h"
#include "CellBuffer/QVRectRenderData.h"
#include "CellBuffer/QuorvinCellBufferLayer.h"
#include "CoreGlobals.h"
#include "Debug/QVDebugStats.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Misc/ScopeLock.h"
#include "Rendering/QVRenderData.h"
#include "Utils/QuorvinConsole.h"

#include <chrono>

namespace
{
float MillisecondsSince(double StartSeconds)
{
    return static_cast<float>((FPlatformTime::Seconds() - StartSeconds) * 1000.0);
}

TSharedPtr<FQVPixelBuffer> CopyBuffer(const TSharedPtr<FQVPixelBuffer>& Buffer)
{
    return Buffer.IsValid() ? TSharedPtr<FQVPixelBuffer>(MakeShared<FQVPixelBuffer>(*Buffer)) : nullptr;
}

/** The copy keeps the scalar buffer's erase rule. */
TSharedPtr<FQVPixelBuffer> CopyScalarBuffer(const TSharedPtr<FQVPixelBuffer>& Buffer)
{
    return Buffer.IsValid() ? TSharedPtr<FQVPixelBuffer>(MakeShared<FQVScalarPixelBuffer>(*Buffer)) : nullptr;
}

/** What the hovered cell shows; its z-index and owner are not part of it. */
bool LooksTheSame(const FQuorvinCell& A, const FQuorvinCell& B)
{
    return A.bEmpty == B.bEmpty && A.Glyph == B.Glyph && A.CellStyle == B.CellStyle && A.FontName == B.FontName &&
           A.BGColor == B.BGColor && A.FGColor == B.FGColor && A.Brightness == B.Brightness;
}

/**
 * Hands every item of Queue, oldest first, to Handle; a stop request ends it before the next item.
 * False when it was ended so.
 */
template <typename TItem, EQueueMode Mode, typename THandler>
bool DrainQueue(TQueue<TItem, Mode>& Queue, const FQVBaseWorker& Worker, THandler&& Handle)
{
    TItem Item;
    while (!Queue.IsEmpty())
    {
        if (Worker.IsStopRequested())
        {
            return false;
        }
        Queue.Dequeue(Item);
        Handle(Item);
        // Released here, not when the next item replaces it.
        Item = TItem();
    }
    return true;
}

template <typename T>
void AddToStat(T& Field, T Amount)
{
    FQVDebugStats::Store(Field, FQVDebugStats::Load(Field) + Amount);
}
} // namespace

FQVScreenWorkerCommand::FQVScreenWorkerCommand()
    // Producers may run off the game thread while the engine loop advances the counter.
    : Frame(GFrameCounter.load())
{
}

FQVScreenWorker::FQVScreenWorker(const FQuorvinID& InRootID, TSharedPtr<FQVDebugStats> InStats, ERunMode InRunMode)
    : Stats(MoveTemp(InStats))
    , RootID(InRootID)
    , CellBuffer(this, &FontAtlas)
    , RunMode(InRunMode)
{
    FontAtlas.Stats = Stats;
    FontAtlas.RootID = RootID.GetID();
    if (RunMode == ERunMode::Stepped)
    {
        // The thread blocks before its first iteration until the first Step.
        Pause();
    }
}

FQVScreenWorker::~FQVScreenWorker()
{
    // No iteration may run while the members below are released.
    RequestShutdownAndWait();
}

TSharedPtr<FQVScreenWorker> FQVScreenWorker::Create(const FQuorvinID& InRootID, TSharedPtr<FQVDebugStats> InStats,
                                                    ERunMode InRunMode)
{
    return MakeWorker<FQVScreenWorker>(InRootID, MoveTemp(InStats), InRunMode);
}

// ---------------------------------------------------------------------------------------------
// Requests

TSharedPtr<FQVScreenWorkerCommand> FQVScreenWorker::MakeCommand(EQuorvinEvent Type)
{
    TSharedPtr<FQVScreenWorkerCommand> Command = MakeShared<FQVScreenWorkerCommand>();
    Command->Type = Type;
    return Command;
}

void FQVScreenWorker::QueueCommand(const TSharedPtr<FQVScreenWorkerCommand>& Command)
{
    NumCommandsInFlight.fetch_add(1);
    NumQueuedWork.fetch_add(1);
    CommandQueue.Enqueue(Command);
    WakeForWork();
}

void FQVScreenWorker::WakeForWork()
{
    bTerminalPaused.store(0);
    WakeIfFreeRunning();
}

void FQVScreenWorker::WakeIfFreeRunning()
{
    if (RunMode == ERunMode::FreeRunning)
    {
        Wake();
    }
}

void FQVScreenWorker::SetTermTheme(const FQuorvinTheme& Theme, float FontScale, uint64 Sequence)
{
    if (!IsInGameThread())
    {
        return;
    }
    TSharedPtr<FQVScreenWorkerCommand> Command = MakeCommand(EQuorvinEvent::ThemeChanged);
    Command->Theme = MakeShared<FQuorvinTheme>(Theme);
    // Made here on the game thread, so that the collector cannot free the font while the worker
    // loads glyphs from it.
    Command->ThemeFont = TStrongObjectPtr<UFont>(Theme.Font);
    Command->FontScale = FontScale;
    Command->ThemeSequence = Sequence;
    QueueCommand(Command);
}

void FQVScreenWorker::SetFontSize(int32 InFontSize, float FontScale, uint64 Sequence)
{
    if (!IsInGameThread())
    {
        return;
    }
    TSharedPtr<FQVScreenWorkerCommand> Command = MakeCommand(EQuorvinEvent::FontSizeChanged);
    Command->FontSize = InFontSize;
    Command->FontScale = FontScale;
    Command->FontSizeSequence = Sequence;
    QueueCommand(Command);
}

void FQVScreenWorker::SetSpecialScreenMode(EQuorvinSpecialScreenMode Mode)
{
    if (!IsInGameThread())
    {
        return;
    }
    TSharedPtr<FQVScreenWorkerCommand> Command = MakeCommand(EQuorvinEvent::SetSpecialScreenMode);
    Command->SpecialScreenMode = Mode;
    QueueCommand(Command);
}

void FQVScreenWorker::LoadFont(const FName& FontName, const FString& FontPath)
{
    if (!IsInGameThread() || FontPath.IsEmpty())
    {
        return;
    }
    TSharedPtr<FQVScreenWorkerCommand> Command = MakeCommand(EQuorvinEvent::LoadFont);
    Command->FontName = FontName;
    Command->FontPath = FontPath;
    QueueCommand(Command);
}

void FQVScreenWorker::ResetFontAtlas()
{
    if (!IsInGameThread())
    {
        return;
    }
    QueueCommand(MakeCommand(EQuorvinEvent::ResetFontAtlas));
}

void FQVScreenWorker::RequestGlyphDump(TSharedPtr<FQVGlyphDump> Request)
{
    if (!IsInGameThread())
    {
        return;
    }
    GlyphDumpQueue.Enqueue(MoveTemp(Request));
}

void FQVScreenWorker::EnqueuePayload(const TSharedRef<FQVCellBufferPayload>& Payload)
{
    if (IsInWorkerThread())
    {
        return;
    }
    if (!IsInGameThread() && GetNumQueuedPayloads() >= MaxQueuedPayloadsOffGameThread && !WaitForRoom(*Payload))
    {
        return;
    }
    Payload->FrameNumber = GFrameCounter.load();
    Payload->Prepare(Payload->FrameNumber);
    NumQueuedWork.fetch_add(1);
    NumPayloadsQueued.fetch_add(1);
    PayloadQueue.Enqueue(TSharedPtr<FQVCellBufferPayload>(Payload));
    bPayloadsPending.exchange(1);
}

bool FQVScreenWorker::WaitForRoom(const FQVCellBufferPayload& Payload)
{
    const auto HasRoom = [this] { return GetNumQueuedPayloads() < MaxQueuedPayloadsOffGameThread; };
    // Layer operations wait for an iteration each time, so that even they cannot be queued much
    // faster than the worker iterates while it makes no room.
    if (bProducersStalled.load() == 0 || !Payload.bDiscardIfLate)
    {
        std::unique_lock<std::mutex> Lock(BackPressureMutex);
        // The iteration running now may have started before this wait, even before the payloads
        // that filled the queue: only the one after it shows that the worker could make no room.
        const uint64 LastIteration = NumIterationsEnded + 2;
        ++NumWaitingProducers;
        // A worker paused because its terminal stopped ticking must still run that iteration;
        // the terminal stays paused, so the worker pauses again when nobody waits.
        WakeIfFreeRunning();
        RoomForPayloads.wait(Lock, [this, &HasRoom, LastIteration] {
            return HasRoom() || IsStopRequested() || NumIterationsEnded >= LastIteration;
        });
        if (--NumWaitingProducers == 0 && bTerminalPaused.load() != 0)
        {
            // The terminal does not tick: no iteration is kept for anyone now.
            Pause();
        }
        if (IsStopRequested())
        {
            return false;
        }
        if (HasRoom())
        {
            return true;
        }
        // No frame marker let the worker take payloads: the game thread may be paused, its
        // markers refused, or it may be waiting for this very producer. Waiting on could be forever.
        bProducersStalled.store(1);
    }
    if (IsStopRequested())
    {
        return false;
    }
    if (!Payload.bDiscardIfLate)
    {
        // Losing a layer operation would leave its layer wrong for good.
        return true;
    }
    // Shed like a late payload: the game thread draws its whole tree again. One pending request
    // covers every shed payload: a producer that sheds without waiting, while nobody takes the
    // requests, would otherwise carry the count past its largest value and lose the request.
    int32 NonePending = 0;
    RedrawRequests.compare_exchange_strong(NonePending, 1);
    return false;
}

int64 FQVScreenWorker::GetNumQueuedPayloads() const
{
    // Taken first: what was taken was queued before, so the difference never falls below zero.
    const uint64 Taken = NumPayloadsTaken.load();
    const uint64 Queued = NumPayloadsQueued.load();
    return static_cast<int64>(Queued - Taken);
}

void FQVScreenWorker::PauseForIdleTerminal()
{
    // Under the lock the producers register under, with their wake-up: a producer either woke the
    // worker after this pause, or is seen here.
    std::lock_guard<std::mutex> Lock(BackPressureMutex);
    bTerminalPaused.store(1);
    if (NumWaitingProducers == 0)
    {
        Pause();
    }
}

int32 FQVScreenWorker::GetNumWaitingProducers() const
{
    std::lock_guard<std::mutex> Lock(BackPressureMutex);
    return NumWaitingProducers;
}

void FQVScreenWorker::ReleaseWaitingProducers()
{
    if (GetNumQueuedPayloads() < MaxQueuedPayloadsOffGameThread)
    {
        // Under the lock: a producer between its check and its wait cannot miss the wake-up.
        {
            std::lock_guard<std::mutex> Lock(BackPressureMutex);
        }
        RoomForPayloads.notify_all();
    }
}

void FQVScreenWorker::EndIterationForProducers()
{
    std::lock_guard<std::mutex> Lock(BackPressureMutex);
    ++NumIterationsEnded;
    if (NumWaitingProducers > 0)
    {
        RoomForPayloads.notify_all();
    }
}

void FQVScreenWorker::EnqueueHoverPosition(const FIntPoint& Position)
{
    if (!IsInGameThread())
    {
        return;
    }
    HoverQueue.Enqueue(Position);
    WakeForWork();
}

void FQVScreenWorker::SubmitFrame(const FQVTermMetrics& Metrics)
{
    if (IsInGameThread() && bPayloadsPending.load() != 0)
    {
        bPayloadsPending.exchange(0);
        TSharedPtr<FQVFrameMarker> Marker = MakeShared<FQVFrameMarker>();
        Marker->Frame = GFrameCounter.load();
        Marker->Metrics = Metrics;
        if (SubmittedMarkerFrame != Marker->Frame)
        {
            EarlierSubmittedMarkerFrame = SubmittedMarkerFrame;
        }
        SubmittedMarkerFrame = Marker->Frame;
        NumQueuedWork.fetch_add(1);
        FrameMarkerQueue.Enqueue(Marker);
    }
    // The queues themselves may only be asked by their consumer, the worker.
    if (NumQueuedWork.load() > 0)
    {
        WakeForWork();
    }
}

bool FQVScreenWorker::WaitForSubmittedFrame(double TimeoutSeconds)
{
    if (!IsInGameThread() || RunMode != ERunMode::FreeRunning || !HasThread() || IsStopRequested() ||
        SubmittedMarkerFrame != GFrameCounter.load())
    {
        return false;
    }
    std::unique_lock<std::mutex> Lock(MarkerMutex);
    return MarkerDone.wait_for(Lock, std::chrono::duration<double>(TimeoutSeconds),
                               [this] { return FinishedMarkerFrame >= SubmittedMarkerFrame || IsStopRequested(); }) &&
           FinishedMarkerFrame >= SubmittedMarkerFrame;
}

bool FQVScreenWorker::IsBehindEarlierFrame()
{
    if (!IsInGameThread())
    {
        return false;
    }
    const uint64 Frame = GFrameCounter.load();
    const uint64 Earlier = SubmittedMarkerFrame == Frame ? EarlierSubmittedMarkerFrame : SubmittedMarkerFrame;
    if (Earlier == 0)
    {
        return false;
    }
    std::lock_guard<std::mutex> Lock(MarkerMutex);
    return FinishedMarkerFrame < Earlier;
}

bool FQVScreenWorker::ExpectsFrameResultWithin(double TimeoutSeconds)
{
    if (!IsInGameThread() || IsBehindEarlierFrame())
    {
        return false;
    }
    std::lock_guard<std::mutex> Lock(MarkerMutex);
    return LastMarkerIterationSeconds <= TimeoutSeconds;
}

void FQVScreenWorker::AnnounceFinishedMarker()
{
    const double Seconds = FPlatformTime::Seconds() - IterationStartSeconds;
    {
        std::lock_guard<std::mutex> Lock(MarkerMutex);
        if (FinishedMarkerFrame == TakenMarkerFrame)
        {
            return;
        }
        FinishedMarkerFrame = TakenMarkerFrame;
        LastMarkerIterationSeconds = Seconds;
    }
    MarkerDone.notify_all();
}

bool FQVScreenWorker::HasQueuedWork() const
{
    // Worker thread only: a queue's emptiness is its consumer's to ask.
    return !CommandQueue.IsEmpty() || !FrameMarkerQueue.IsEmpty() || !PayloadQueue.IsEmpty();
}

// ---------------------------------------------------------------------------------------------
// Results

FIntPoint FQVScreenWorker::GetCellSize() const
{
    return FIntPoint(CellSizeX.load(), CellSizeY.load());
}

bool FQVScreenWorker::ConsumeFlag(std::atomic<int32>& Flag, bool bClear)
{
    return (bClear ? Flag.exchange(0) : Flag.load()) != 0;
}

int32 FQVScreenWorker::GetNumRedrawRequests() const
{
    return RedrawRequests.load();
}

bool FQVScreenWorker::ConsumeRedrawRequest()
{
    // One exchange, so that a request raised between a read and a reset is not lost.
    return RedrawRequests.load() > 0 && RedrawRequests.exchange(0) > 0;
}

FQuorvinCell FQVScreenWorker::GetHoveredCell() const
{
    FScopeLock Lock(&HoveredCellLock);
    return HoveredCell;
}

void FQVScreenWorker::GetFrameResult(TSharedPtr<FQVRenderData>& Out)
{
    FScopeLock Lock(&FrameResultLock);
    if (FrameResult.IsValid())
    {
        Out = MoveTemp(FrameResult);
        FrameResult.Reset();
    }
}

bool FQVScreenWorker::HasFrameResult()
{
    FScopeLock Lock(&FrameResultLock);
    return FrameResult.IsValid();
}

// ---------------------------------------------------------------------------------------------
// Stepping

bool FQVScreenWorker::Step(double TimeoutSeconds)
{
    if (RunMode != ERunMode::Stepped || !HasThread() || IsInWorkerThread() || IsStopRequested())
    {
        // A stopped thread runs no further iteration: no point waiting for one.
        return false;
    }
    std::unique_lock<std::mutex> Lock(StepMutex);
    const uint64 Target = ++StepsGranted;
    StepGate.notify_all();
    // The thread may also be blocked on its run event, where the iteration's own pause sent it.
    Wake();
    return StepDone.wait_for(Lock, std::chrono::duration<double>(TimeoutSeconds),
                             [this, Target] { return StepsDone >= Target; });
}

void FQVScreenWorker::Stop()
{
    FQVBaseWorker::Stop();
    // Under the locks, so that a thread between its check and its wait cannot miss the stop.
    {
        std::lock_guard<std::mutex> Lock(StepMutex);
    }
    StepGate.notify_all();
    {
        std::lock_guard<std::mutex> Lock(BackPressureMutex);
    }
    RoomForPayloads.notify_all();
    {
        std::lock_guard<std::mutex> Lock(MarkerMutex);
    }
    MarkerDone.notify_all();
}

void FQVScreenWorker::DoWork()
{
    if (RunMode == ERunMode::FreeRunning)
    {
        RunIteration();
        return;
    }
    {
        // One iteration per granted step: the loop may call in more often (a wake-up left
        // signalled, the 1 ms poll), and those calls only wait here.
        std::unique_lock<std::mutex> Lock(StepMutex);
        StepGate.wait(Lock, [this] { return StepsGranted > StepsDone || IsStopRequested(); });
        if (StepsGranted <= StepsDone)
        {
            return;
        }
    }
    RunIteration();
    bLastStepPausedItself.store(IsPauseRequested());
    {
        std::lock_guard<std::mutex> Lock(StepMutex);
        ++StepsDone;
    }
    StepDone.notify_all();
}

// ---------------------------------------------------------------------------------------------
// Worker thread

void FQVScreenWorker::RunIteration()
{
    IterationStartSeconds = FPlatformTime::Seconds();
    ProcessCommands();
    PublishCellSize();
    ApplyQueuedPayloads();
    ReleaseWaitingProducers();
    UpdateHoveredCell();
    BuildFrameResult();
    AnnounceFinishedMarker();
    ServeGlyphDumps();
    EndIterationForProducers();
    if (IsStopRequested())
    {
        // Ended early: no pause, no count.
        return;
    }
    // Hover positions and glyph dumps do not keep the worker running.
    if (!HasQueuedWork())
    {
        Pause();
    }
    ++IterationCount;
    NumCompletedIterations.fetch_add(1);
}

void FQVScreenWorker::ProcessCommands()
{
    if (CommandQueue.IsEmpty())
    {
        return;
    }
    const double Start = FPlatformTime::Seconds();
    const bool bDone = DrainQueue(CommandQueue, *this, [this](const TSharedPtr<FQVScreenWorkerCommand>& Command) {
        NumQueuedWork.fetch_sub(1);
        if (Command.IsValid())
        {
            HandleCommand(*Command);
        }
        // After its notices and its cell size are up: whoever sees none in flight sees them.
        NumCommandsInFlight.fetch_sub(1);
    });
    if (bDone && Stats.IsValid())
    {
        FQVDebugStats::Store(Stats->ProcessEventsTime, MillisecondsSince(Start));
    }
}

void FQVScreenWorker::HandleCommand(const FQVScreenWorkerCommand& Command)
{
    if (!IsInWorkerThread())
    {
        return;
    }
    switch (Command.Type)
    {
    case EQuorvinEvent::ThemeChanged:
        if (!Command.Theme.IsValid() || !Command.Theme->IsValid())
        {
            return;
        }
        TermTheme = *Command.Theme;
        TermThemeFont = Command.ThemeFont;
        FontAtlas.UpdateSettings(TermTheme);
        ThemeFrame = Command.Frame;
        CellBuffer.OnThemeChanged(TermTheme);
        ApplyFontSize(TermTheme.DefaultFontSize, Command.FontScale);
        // Whoever sees the theme applied also sees the cell size of its font.
        PublishCellSize();
        AppliedThemeSequence.store(Command.ThemeSequence);
        // Raised last: the game thread that sees the flag reads this theme's tag, not the one before.
        bThemeChanged.exchange(1);
        break;
    case EQuorvinEvent::FontSizeChanged:
        ApplyFontSize(Command.FontSize, Command.FontScale, Command.FontSizeSequence);
        break;
    case EQuorvinEvent::SetSpecialScreenMode:
        CellBuffer.SetSpecialScreenMode(Command.SpecialScreenMode);
        break;
    case EQuorvinEvent::LoadFont:
        FontAtlas.LoadFont(Command.FontName, Command.FontPath, true);
        FontSize.exchange(FontAtlas.GetFontSize());
        PublishCellSize();
        bFontSizeChanged.exchange(1);
        break;
    case EQuorvinEvent::ResetFontAtlas:
        FontAtlas.Reset();
        PublishCellSize();
        bFontSizeChanged.exchange(1);
        FQuorvinConsole::Get()->WriteLine(RootID, TEXT("Font Atlas has been reset."));
        break;
    case EQuorvinEvent::None:
    case EQuorvinEvent::TermSizeChanged:
    case EQuorvinEvent::ResetCursorPosition:
        break;
    }
}

void FQVScreenWorker::ApplyFontSize(int32 Size, float Scale, uint64 Sequence)
{
    if (Size < 1)
    {
        return;
    }
    FontSize.exchange(FontAtlas.UpdateFontSize(Size, Scale));
    // Whoever sees the notice, or the command done, sees the cells of this size.
    PublishCellSize();
    // Whoever sees the tag sees the size it gave, and the flag raised after it leads there.
    if (Sequence != 0)
    {
        AppliedFontSizeSequence.store(Sequence);
    }
    bFontSizeChanged.exchange(1);
}

void FQVScreenWorker::PublishCellSize()
{
    // Called where the font atlas may change its cells (a theme, a font size, a font, a reset),
    // before the notice of that change is raised, and once every iteration.
    const FIntPoint Size = FontAtlas.GetCellSize();
    CellSizeX.exchange(Size.X);
    CellSizeY.exchange(Size.Y);
}

void FQVScreenWorker::ApplyQueuedPayloads()
{
    const double Start = FPlatformTime::Seconds();
    TSharedPtr<FQVFrameMarker> Marker;
    const bool bDone = DrainQueue(FrameMarkerQueue, *this, [this, &Marker](const TSharedPtr<FQVFrameMarker>& Next) {
        NumQueuedWork.fetch_sub(1);
        if (Next.IsValid())
        {
            NoteFrameSize(*Next);
            Marker = Next;
        }
    });
    if (!bDone || !Marker.IsValid())
    {
        return;
    }
    // Taken, applied or not: whoever waits for it learns the iteration is over.
    TakenMarkerFrame = Marker->Frame;
    // The cell-size handshake: the game thread laid the frame out with the cell size it read from
    // this worker; a frame laid out with another size, or one without cells, is not applied.
    const FIntPoint TermSize = Marker->Metrics.TermSize;
    if (TermSize.X <= 0 || TermSize.Y <= 0 || Marker->Metrics.CellSize != GetCellSize())
    {
        // The frame's payloads wait for the next marker, but the game thread may have nothing
        // more to draw: ask it to redraw, so that a marker follows and the payloads are consumed.
        if (!PayloadQueue.IsEmpty())
        {
            RedrawRequests.fetch_add(1);
        }
        return;
    }
    // The size of the oldest frames that may still have payloads queued; the later ones follow.
    SizeCellBuffer(FrameSizes[0].TermSize);

    // Only what was queued when the marker was taken (the marker's own frame is all in it): payloads
    // that other threads keep queueing wait for the next iteration, so this one ends and publishes.
    const uint64 Taken = NumPayloadsTaken.load();
    const uint64 Budget = NumPayloadsQueued.load() - Taken;
    uint64 NumTaken = 0;
    TSet<uint64> CountedLateFrames;
    while (NumTaken < Budget)
    {
        const TSharedPtr<FQVCellBufferPayload>* Head = PayloadQueue.Peek();
        if (IsStopRequested())
        {
            return;
        }
        if (Head == nullptr)
        {
            // Counted but not visible yet: a producer counts its payload before it links it into
            // the queue, and one that is between the two hides every payload queued after it,
            // this frame's own among them. It is not waiting for anything, so the link follows.
            FPlatformProcess::YieldThread();
            continue;
        }
        const TSharedPtr<FQVCellBufferPayload> Payload = *Head;
        if (Payload.IsValid())
        {
            if (Payload->FrameNumber > Marker->Frame)
            {
                // A later frame's payload: it waits for that frame's marker.
                break;
            }
            if (Payload->bDiscardIfLate && Payload->FrameNumber < Marker->Frame)
            {
                // Overtaken by a newer frame, which the game thread drew again.
                if (Stats.IsValid() && !CountedLateFrames.Contains(Payload->FrameNumber))
                {
                    CountedLateFrames.Add(Payload->FrameNumber);
                    AddToStat(Stats->NumWorkerThreadDroppedFrames, 1);
                }
                RedrawRequests.fetch_add(1);
            }
            else if (Payload->bDiscardIfLate && Payload->FrameNumber < ThemeFrame)
            {
                // Drawn for the previous theme.
            }
            else
            {
                SizeCellBufferForFrame(Payload->FrameNumber);
                Payload->Deploy(CellBuffer);
            }
        }
        PayloadQueue.Pop();
        NumQueuedWork.fetch_sub(1);
        ++NumTaken;
        NumPayloadsTaken.store(Taken + NumTaken);
    }
    // The marker's own size, also when no payload after an earlier size was applied.
    SizeCellBufferForFrame(MAX_uint64);
    if (NumTaken > 0)
    {
        // Progress: producers that find the queue full wait for room again.
        bProducersStalled.store(0);
    }
    LastFrame = Marker->Frame;
    LastMetrics = Marker->Metrics;
    // The frame was laid into the buffer's size, which differs from the marker's when the buffer
    // refused that size: the result must not claim cells its pixel buffers do not have.
    LastMetrics.TermSize = FIntPoint(CellBuffer.GetWidth(), CellBuffer.GetHeight());
    if (Stats.IsValid())
    {
        FQVDebugStats::Store(Stats->DrawPayloadsTime, MillisecondsSince(Start));
    }
}

void FQVScreenWorker::SizeCellBuffer(const FIntPoint& TermSize)
{
    // The buffer logs each refusal. Once it refused, no size above its largest is asked for until
    // it took a size again, so a terminal that stays too large, or is dragged larger still, is
    // reported once.
    const bool bAboveLargest = TermSize.X > FQuorvinCellBuffer::MaxSize || TermSize.Y > FQuorvinCellBuffer::MaxSize;
    if (bSizeRefused && bAboveLargest)
    {
        return;
    }
    CellBuffer.Resize(TermSize.X, TermSize.Y);
    bSizeRefused = CellBuffer.GetWidth() != TermSize.X || CellBuffer.GetHeight() != TermSize.Y;
}

void FQVScreenWorker::NoteFrameSize(const FQVFrameMarker& Marker)
{
    const FIntPoint& TermSize = Marker.Metrics.TermSize;
    // A frame without cells, or laid out with a cell size this worker no longer has, is laid out
    // for no size the buffer is to take (the game thread draws it again): its payloads go with
    // those of the frames before it.
    const bool bHasOwnSize = TermSize.X > 0 && TermSize.Y > 0 && Marker.Metrics.CellSize == GetCellSize();
    if (FrameSizes.Num() > 0 && (!bHasOwnSize || FrameSizes.Last().TermSize == TermSize))
    {
        FrameSizes.Last().LastFrame = Marker.Frame;
        return;
    }
    if (bHasOwnSize)
    {
        FrameSizes.Add({Marker.Frame, TermSize});
    }
}

void FQVScreenWorker::SizeCellBufferForFrame(uint64 Frame)
{
    // The newest size stays: payloads of a frame still to come are laid out for it until a marker
    // says otherwise.
    while (FrameSizes.Num() > 1 && FrameSizes[0].LastFrame < Frame)
    {
        FrameSizes.RemoveAt(0);
        SizeCellBuffer(FrameSizes[0].TermSize);
    }
}

void FQVScreenWorker::UpdateHoveredCell()
{
    if (!DrainQueue(HoverQueue, *this, [this](const FIntPoint& Position) { HoverPosition = Position; }))
    {
        return;
    }
    // Looked up every iteration, so a cell that changes under a resting mouse is noticed too.
    const FQuorvinCell Cell = CellBuffer.GetTopCell(HoverPosition, TArray<FQVLayerKeyChain>());
    if (LooksTheSame(Cell, HoveredCell))
    {
        return;
    }
    {
        FScopeLock Lock(&HoveredCellLock);
        HoveredCell = Cell;
    }
    bHoveredCellChanged.exchange(1);
}

void FQVScreenWorker::BuildFrameResult()
{
    const double Start = FPlatformTime::Seconds();
    if (!CellBuffer.Flatten())
    {
        return;
    }
    if (CellBuffer.GetWidth() < 1 || CellBuffer.GetHeight() < 1)
    {
        // Only a buffer that refused its first size has no cells: there is nothing to show.
        return;
    }
    TSharedPtr<FQVRenderData> Result = MakeShared<FQVRenderData>();
    Result->Frame = LastFrame;
    Result->Metrics = LastMetrics;
    Result->ForegroundColors = CopyBuffer(CellBuffer.ForegroundColors);
    Result->BackgroundColors = CopyBuffer(CellBuffer.BackgroundColors);
    Result->GlyphHeaders = CopyBuffer(CellBuffer.GlyphHeaders);
    Result->GlyphCoords = CopyBuffer(CellBuffer.GlyphCoords);
    Result->ExtraCellData = CopyScalarBuffer(CellBuffer.ExtraCellData);
    Result->Rectangles = CellBuffer.BuildRectData();
    if (FontAtlas.bAtlasChanged)
    {
        Result->FontAtlasPages = FontAtlas.GetPageBufferCopies();
        FontAtlas.bAtlasChanged = false;
    }
    PublishFrameResult(Result);

    if (Stats.IsValid())
    {
        FQVDebugStats::Store(Stats->ProcessBufferTime, MillisecondsSince(Start));
        FQVDebugStats::Store(Stats->NumOccupiedCells, CellBuffer.GetNumCells());
        const FQVCellBufLayerBase* Root = CellBuffer.GetRootLayer();
        FQVDebugStats::Store(Stats->TotalNumCellsAllLayers, Root ? Root->GetNumCells() : 0);
        FQVDebugStats::Store(Stats->TotalNumRectanglesAllLayers, Root ? Root->GetNumRects() : 0);
        FQVDebugStats::Store(Stats->NumLayers, Root ? Root->GetNumSubLayers() + 1 : 0);
    }
}

void FQVScreenWorker::PublishFrameResult(const TSharedPtr<FQVRenderData>& Result)
{
    if (!Result.IsValid())
    {
        return;
    }
    // Declared before the lock: a replaced result is freed after the lock is released.
    TSharedPtr<FQVRenderData> Replaced;
    FScopeLock Lock(&FrameResultLock);
    if (FrameResult.IsValid())
    {
        // An atlas change must reach the renderer even when the result that carried it is replaced.
        if (Result->FontAtlasPages.Num() == 0)
        {
            Result->FontAtlasPages = FrameResult->FontAtlasPages;
        }
        if (Stats.IsValid())
        {
            AddToStat(Stats->NumGameThreadDroppedFrames, 1);
        }
        Replaced = MoveTemp(FrameResult);
    }
    FrameResult = Result;
}

void FQVScreenWorker::ServeGlyphDumps()
{
    DrainQueue(GlyphDumpQueue, *this, [this](const TSharedPtr<FQVGlyphDump>& Request) {
        if (Request.IsValid())
        {
            FontAtlas.GetGlyphDump(Request);
        }
    });
}
