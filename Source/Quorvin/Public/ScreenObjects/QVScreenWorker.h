#pragma once

#include "CoreMinimal.h"
#include "Structs/QVTermMetrics.h"
#include "UObject/StrongObjectPtr.h"
#include "CellBuffer/QuorvinCell.h"
#include "CellBuffer/QuorvinCellBuffer.h"
#include "CellBuffer/QuorvinFontAtlas.h"
#include "Containers/Queue.h"
#include "HAL/CriticalSection.h"
#include "ID/QuorvinID.h"
#include "ScreenObjects/QVFrameMarker.h"
#include "ScreenObjects/QVScreenWorkerCommand.h"
#include "Themes/QuorvinTheme.h"
#include "Utils/QVBaseWorker.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

class FQVCellBufferPayload;
struct FQVDebugStats;
struct FQVGlyphDump;
struct FQVRenderData;

/**
 * The thread behind one terminal. It alone touches the terminal's font atlas, its layered cell
 * buffer and its copy of the theme. The game thread talks to it through lock-free queues (commands,
 * payloads, frame markers, hover positions, glyph-dump requests) and reads its results through
 * atomics and two small locks (the hovered cell, the frame result).
 *
 * Each iteration processes the commands, publishes the cell size, applies the payloads of the
 * newest frame whose cell size still matches, resolves the hovered cell, flattens the layers and
 * publishes a frame result when anything changed, serves glyph dumps, and pauses itself when no
 * command, marker or payload is left.
 *
 * Build it with Create, which starts the thread once the worker is complete. A stepped worker
 * (tests, benchmarks) keeps its thread waiting: producers do not wake it, and each Step releases
 * it for exactly one iteration and waits for that iteration to end.
 */
class QUORVIN_API FQVScreenWorker : public FQVBaseWorker
{
public:
    enum class ERunMode : uint8
    {
        /** Woken by its producers, pauses itself when idle. */
        FreeRunning,
        /** Runs one iteration per Step and nothing else. */
        Stepped,
    };

    FQVScreenWorker(const FQuorvinID& InRootID, TSharedPtr<FQVDebugStats> InStats,
                    ERunMode InRunMode = ERunMode::FreeRunning);
    virtual ~FQVScreenWorker() override;

    /** A complete worker with its thread started. */
    static TSharedPtr<FQVScreenWorker> Create(const FQuorvinID& InRootID, TSharedPtr<FQVDebugStats> InStats,
                                              ERunMode InRunMode = ERunMode::FreeRunning);

    // Requests. Those marked game thread do nothing on another thread.
    /**
     * Game thread: applies a copy of Theme and its default font size at FontScale. Sequence tags
     * the theme: once applied, GetAppliedThemeSequence returns it.
     */
    void SetTermTheme(const FQuorvinTheme& Theme, float FontScale, uint64 Sequence = 0);
    /**
     * Game thread. Sequence tags the size: once applied, GetAppliedFontSizeSequence returns it
     * (0 leaves the tag as it is).
     */
    void SetFontSize(int32 InFontSize, float FontScale, uint64 Sequence = 0);
    /** Game thread. */
    void SetSpecialScreenMode(EQuorvinSpecialScreenMode Mode);
    /** Game thread, and only with a path: adds a font file to the atlas under FontName. */
    void LoadFont(const FName& FontName, const FString& FontPath);
    /** Game thread. */
    void ResetFontAtlas();
    /** The game thread (one producer). Served by the next iteration that runs; does not wake. */
    void RequestGlyphDump(TSharedPtr<FQVGlyphDump> Request);
    /**
     * Any thread but the worker's: stamps the payload with the engine frame, prepares it and queues
     * it. A payload made on the worker thread (while a payload is applied) is released unqueued.
     * A producer other than the game thread waits while MaxQueuedPayloadsOffGameThread payloads are
     * queued, until the worker has taken some (or is stopped, which releases the payload unqueued):
     * producers cannot queue faster than the worker applies. The game thread never waits.
     * The wait never outlasts the worker's progress: only a frame marker lets the worker take
     * payloads, and none may come (the game thread paused, its markers refused, or it waits for
     * this producer). A producer that waited through a whole iteration begun after it started
     * waiting, and still finds no room, does not wait again until the worker takes payloads:
     * drawing payloads are then released unqueued, leaving a redraw request pending;
     * layer operations are never lost and are queued past the bound, each after such an iteration.
     */
    void EnqueuePayload(const TSharedRef<FQVCellBufferPayload>& Payload);
    /** How many queued payloads make a producer other than the game thread wait. */
    static constexpr int32 MaxQueuedPayloadsOffGameThread = 16384;
    /** Any thread: iterations the thread has completed (a stop ends one uncounted). */
    uint64 GetNumCompletedIterations() const { return NumCompletedIterations.load(); }
    /**
     * Any thread: every command, marker and payload queued so far was taken, and the thread waits
     * for a wake-up; what was taken is applied and published. Read after the producers' calls.
     */
    bool IsIdle() const { return NumQueuedWork.load() == 0 && IsWaiting(); }
    /** Any thread: payloads queued and not yet taken by the worker. */
    int64 GetNumQueuedPayloads() const;
    /**
     * Any thread: a command (theme, font size, font, atlas reset, screen mode) is queued or being
     * applied; once none is, every notice the applied ones raise is up. Read after the requests.
     */
    bool HasCommandsInFlight() const { return NumCommandsInFlight.load() > 0; }
    /**
     * Game thread, when its terminal stops ticking: pauses the worker. While producers wait for
     * room, whose waits end only with the worker's iterations, the worker runs on until the last
     * of them stops waiting and then pauses; the game thread's next wake-up ends this.
     */
    void PauseForIdleTerminal();
    /** Any thread: producers now waiting for room in the payload queue. */
    int32 GetNumWaitingProducers() const;
    /** Game thread: the mouse's cell; (-1, -1) means no hover. */
    void EnqueueHoverPosition(const FIntPoint& Position);
    /** Game thread, once per frame: closes the frame's payloads with a marker and wakes the worker. */
    void SubmitFrame(const FQVTermMetrics& Metrics);
    /**
     * Game thread: when this frame's SubmitFrame queued a marker, waits until a freely running
     * worker has ended the iteration that took it (its result, if any, is published then), at
     * most TimeoutSeconds. True when it had; false at once for a stepped or stopped worker and
     * when no marker waits.
     */
    bool WaitForSubmittedFrame(double TimeoutSeconds);
    /**
     * Game thread: a frame marker queued before this engine frame's was not yet taken by an ended
     * iteration. The worker is then still drawing earlier frames (a flood of drawing that takes
     * it longer than a frame), so a wait for this frame's result would only stall the frame.
     */
    bool IsBehindEarlierFrame();
    /**
     * Game thread: whether a wait of TimeoutSeconds for this frame's result may end with it: the
     * worker is not behind an earlier frame, and the last iteration that took a frame marker took
     * no longer than TimeoutSeconds. A flood of drawing fails one or the other, and a wait would
     * then only stall the frame.
     */
    bool ExpectsFrameResultWithin(double TimeoutSeconds);

    // Results, read on the game thread.
    /** The published cell size; (-1, -1) until the first iteration. Each axis is its own atomic. */
    FIntPoint GetCellSize() const;
    /** The font size the atlas accepted last; -1 until a theme, font size or font was applied. */
    int32 GetFontSize() const { return FontSize.load(); }
    bool ConsumeThemeChanged(bool bClear) { return ConsumeFlag(bThemeChanged, bClear); }
    /** The tag of the theme applied last (0 before any); stored before the theme-changed flag is raised. */
    uint64 GetAppliedThemeSequence() const { return AppliedThemeSequence.load(); }
    /**
     * The tag of the font size applied last (0 before any); stored after GetFontSize holds that
     * size and before the font-size-changed flag is raised.
     */
    uint64 GetAppliedFontSizeSequence() const { return AppliedFontSizeSequence.load(); }
    bool ConsumeFontSizeChanged(bool bClear) { return ConsumeFlag(bFontSizeChanged, bClear); }
    bool ConsumeHoveredCellChanged(bool bClear) { return ConsumeFlag(bHoveredCellChanged, bClear); }
    /** True, clearing the requests, when a late payload was discarded since the last call. */
    bool ConsumeRedrawRequest();
    /** Any thread: redraw requests raised and not yet consumed. */
    int32 GetNumRedrawRequests() const;
    FQuorvinCell GetHoveredCell() const;
    /** Hands the stored frame result over once: Out takes it and the worker forgets it. No result leaves Out as it was. */
    void GetFrameResult(TSharedPtr<FQVRenderData>& Out);
    /** A frame result waits to be handed over: the renderer's next build draws an image of it. */
    bool HasFrameResult();

    const FQuorvinID& GetRootID() const { return RootID; }
    ERunMode GetRunMode() const { return RunMode; }

    /**
     * Stepped workers, owning thread: releases the paused thread for exactly one iteration and
     * waits until it has ended. False at once when the worker is not stepped, has no thread or
     * was stopped; false when the iteration did not end within TimeoutSeconds.
     */
    bool Step(double TimeoutSeconds = 30.0);
    /** Stepped workers: whether the last step's iteration paused the worker by itself (it was idle). */
    bool DidLastStepPauseItself() const { return bLastStepPausedItself.load(); }

    // What the cell buffer reads of its worker, on the worker thread (or before the thread starts).
    /** The identifier of the root screen the buffer belongs to. */
    int32 GetCellBufferRootID() const { return RootID.GetID(); }
    /** The stop flag, read atomically; long payloads poll it. */
    bool IsCellBufferStopRequested() const { return IsStopRequested(); }
    /** Completed iterations. */
    uint64 GetCellBufferIteration() const { return IterationCount; }
    /** The worker's copy of the current theme. */
    const FQuorvinTheme& GetCellBufferTheme() const { return TermTheme; }

    /** Also releases a stepped worker that waits for its next step. */
    virtual void Stop() override;

protected:
    virtual void DoWork() override;

    // Worker thread state; protected so that test stand-ins can preset it.
    /** Completed iterations; the cell buffer's layers record it when they are made. */
    uint64 IterationCount = 0;
    /** The worker's copy of the current theme. */
    FQuorvinTheme TermTheme;
    /** The current theme's font asset, kept alive for as long as this worker holds the theme. */
    TStrongObjectPtr<UFont> TermThemeFont;

private:
    void RunIteration();
    void ProcessCommands();
    void HandleCommand(const FQVScreenWorkerCommand& Command);
    /** Sequence, when not 0, is published as the applied font size's tag. */
    void ApplyFontSize(int32 Size, float Scale, uint64 Sequence = 0);
    void PublishCellSize();
    void ApplyQueuedPayloads();
    /** Asks the cell buffer for TermSize cells unless it refused the last size and would refuse this one too. */
    void SizeCellBuffer(const FIntPoint& TermSize);
    /** Notes the terminal size of a marker taken, for the frames up to its own. */
    void NoteFrameSize(const FQVFrameMarker& Marker);
    /**
     * Gives the cell buffer the size the frame was laid out for before a payload of that frame is
     * applied: each size that frames before it had, in turn, and then theirs.
     */
    void SizeCellBufferForFrame(uint64 Frame);
    void UpdateHoveredCell();
    void BuildFrameResult();
    void PublishFrameResult(const TSharedPtr<FQVRenderData>& Result);
    void ServeGlyphDumps();

    /** A new command of Type stamped with the current frame. */
    static TSharedPtr<FQVScreenWorkerCommand> MakeCommand(EQuorvinEvent Type);
    /** Queues a command made on the game thread and wakes the worker. */
    void QueueCommand(const TSharedPtr<FQVScreenWorkerCommand>& Command);
    /** Game thread's requests: the terminal ticks, and a free-running worker is woken. */
    void WakeForWork();
    /** Wakes a free-running worker; a stepped one waits for its next Step. */
    void WakeIfFreeRunning();
    /** Worker thread: a command, marker or payload is queued. */
    bool HasQueuedWork() const;
    static bool ConsumeFlag(std::atomic<int32>& Flag, bool bClear);

    /**
     * Raised by one for each late payload discarded and when a marker is refused while payloads
     * wait; set to one, when none is pending, by a producer that sheds a drawing payload.
     */
    std::atomic<int32> RedrawRequests{0};
    TQueue<TSharedPtr<FQVGlyphDump>, EQueueMode::Spsc> GlyphDumpQueue;
    TSharedPtr<FQVDebugStats> Stats;
    /** Frame of the marker whose payloads were applied last. */
    uint64 LastFrame = 0;
    /** Frame of the last applied theme command. */
    uint64 ThemeFrame = 0;
    /** Metrics of the marker applied last, with the cell buffer's size as the terminal size. */
    FQVTermMetrics LastMetrics;
    /** The cell buffer refused the size asked for last. */
    bool bSizeRefused = false;
    /** A run of frames laid out for one terminal size, by the last frame of the run. */
    struct FFrameSize
    {
        uint64 LastFrame = 0;
        FIntPoint TermSize = FIntPoint(0, 0);
    };
    /**
     * The sizes of the frames whose payloads may still be queued, oldest first, one entry per run
     * of frames of one size. A resize empties the buffer, so every frame's payloads are applied at
     * the size of that frame: what a frame drew for an earlier size cannot outlive the resize.
     */
    TArray<FFrameSize> FrameSizes;
    /** The terminal's identifier and console channel; set before the cell buffer, which copies it. */
    FQuorvinID RootID;
    FQuorvinFontAtlas FontAtlas;
    FQuorvinCellBuffer CellBuffer;

    std::atomic<int32> bThemeChanged{0};
    std::atomic<uint64> AppliedThemeSequence{0};
    std::atomic<uint64> AppliedFontSizeSequence{0};
    std::atomic<int32> bFontSizeChanged{0};
    std::atomic<int32> bPayloadsPending{0};
    std::atomic<int32> CellSizeX{-1};
    std::atomic<int32> CellSizeY{-1};
    std::atomic<int32> FontSize{-1};
    /**
     * Commands, markers and payloads queued and not yet taken, for producers that must not ask the
     * queues: raised before an item is queued and lowered after it is taken, so never too low.
     */
    std::atomic<int32> NumQueuedWork{0};
    /** Commands queued and not yet applied: raised before one is queued, lowered once it was handled. */
    std::atomic<int32> NumCommandsInFlight{0};
    std::atomic<uint64> NumCompletedIterations{0};
    /**
     * Payloads ever queued, raised before each is queued; with NumPayloadsTaken (worker thread) it
     * bounds what one iteration takes to what was queued when it took its frame marker, so payloads
     * that keep arriving cannot hold an iteration from publishing its result.
     */
    std::atomic<uint64> NumPayloadsQueued{0};
    /** Payloads ever taken from the queue; written by the worker only. */
    std::atomic<uint64> NumPayloadsTaken{0};
    /** Producers off the game thread wait on RoomForPayloads while too many payloads are queued. */
    mutable std::mutex BackPressureMutex;
    std::condition_variable RoomForPayloads;
    /** Iterations ended (stopped ones too); guarded by BackPressureMutex. */
    uint64 NumIterationsEnded = 0;
    /** Producers waiting on RoomForPayloads; guarded by BackPressureMutex. */
    int32 NumWaitingProducers = 0;
    /**
     * The terminal stopped ticking (PauseForIdleTerminal) and the game thread has not woken the
     * worker since: the last producer to stop waiting pauses the worker again.
     */
    std::atomic<int32> bTerminalPaused{0};
    /**
     * A producer waited through a whole iteration without room: until the worker takes payloads
     * again, producers finding the queue full shed drawing payloads without waiting.
     */
    std::atomic<int32> bProducersStalled{0};
    /**
     * Producer off the game thread, queue full: waits for room, for a stop, or for a whole
     * iteration of the worker. True when the payload is to be queued, false when it is released
     * unqueued (a stop, or a drawing payload shed while the worker cannot make room).
     */
    bool WaitForRoom(const FQVCellBufferPayload& Payload);
    /** Worker thread: wakes producers that wait for room once the queue has room again. */
    void ReleaseWaitingProducers();
    /** Worker thread, at the end of every iteration: wakes waiting producers to count it. */
    void EndIterationForProducers();

    TQueue<TSharedPtr<FQVScreenWorkerCommand>, EQueueMode::Spsc> CommandQueue;
    TQueue<TSharedPtr<FQVFrameMarker>, EQueueMode::Spsc> FrameMarkerQueue;
    TQueue<TSharedPtr<FQVCellBufferPayload>, EQueueMode::Mpsc> PayloadQueue;
    TQueue<FIntPoint, EQueueMode::Spsc> HoverQueue;
    /** Newest position taken from HoverQueue (worker thread). */
    FIntPoint HoverPosition = FIntPoint(-1, -1);

    /** Written by the worker under HoveredCellLock; the worker reads its own copy without it. */
    FQuorvinCell HoveredCell;
    std::atomic<int32> bHoveredCellChanged{0};
    mutable FCriticalSection HoveredCellLock;
    FCriticalSection FrameResultLock;
    TSharedPtr<FQVRenderData> FrameResult;

    const ERunMode RunMode;
    /**
     * Step hand-over: Step grants one iteration and waits on StepDone until the worker, which waits
     * on StepGate for a grant, has counted it done. Both counts are guarded by StepMutex.
     */
    std::mutex StepMutex;
    std::condition_variable StepGate;
    std::condition_variable StepDone;
    uint64 StepsGranted = 0;
    uint64 StepsDone = 0;
    std::atomic<bool> bLastStepPausedItself{false};

    /**
     * Marker hand-back for WaitForSubmittedFrame: the frame of the last marker the game thread
     * queued (game thread only), the last one an iteration took (worker only), and the last one an
     * ended iteration took, guarded by MarkerMutex and announced on MarkerDone.
     */
    uint64 SubmittedMarkerFrame = 0;
    /** Game thread only: the frame of the last marker queued in an engine frame before SubmittedMarkerFrame's. */
    uint64 EarlierSubmittedMarkerFrame = 0;
    uint64 TakenMarkerFrame = 0;
    std::mutex MarkerMutex;
    std::condition_variable MarkerDone;
    uint64 FinishedMarkerFrame = 0;
    /** How long the last iteration that took a marker ran, seconds; guarded by MarkerMutex. */
    double LastMarkerIterationSeconds = 0.0;
    /** Worker thread: when the running iteration began. */
    double IterationStartSeconds = 0.0;
    /** Worker thread, at the end of an iteration: announces the marker it took. */
    void AnnounceFinishedMarker();
};
