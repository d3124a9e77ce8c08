#pragma once

#include "CoreMinimal.h"

/**
 * Moves a child program's queued output to its consumer on the game thread within a time budget
 * per frame. The output is handed over in slices of its bytes, and the clock is read after each
 * one (a slice may end inside a character, which the consumer keeps for the next one): a tick
 * stops once its budget is spent, and what it did not take waits, in order, for the next tick. So
 * a flood takes as much of each frame as the machine can afford, neither a fixed amount that
 * stalls a slow machine nor one that leaves a fast one idle.
 *
 * The budget is a share of the frame period (the engine's frame-rate cap, or a 60 Hz frame when
 * uncapped). The frames themselves are timed between ticks, and frames on time let the share grow
 * back after an overrun. An overrun frame in which output was taken is blamed only for what the
 * intake's own time in it (measured around its slices) accounts for: the consumer's further cost
 * lands off the frame (a worker thread the caller keeps in check by its backlog), and rendering or
 * painting that overruns by itself does not slow the output down. So the share gives up only the
 * part of the overrun its own time explains; a frame late by more than that, but on time without
 * the intake's time, leaves the share as it was; and a frame that would have been late without any
 * output taken gives the share back as a frame on time does: on a machine whose load makes most
 * frames late, one overrun of its own would otherwise keep the share small for as long as the load
 * lasts, and the output with it.
 */
class QUORVIN_API FQVTimedOutputIntake
{
public:
    /** Bytes handed over between two looks at the clock. */
    static constexpr int32 SliceBytes = 4096;
    /** The least share it keeps after overruns, so output always moves. */
    static constexpr double MinFrameShare = 0.02;
    /** How much of the intake's maximum share each frame on time gives back. */
    static constexpr double ShareRecoveryPerFrame = 0.05;
    /** A frame this much longer than its period counts as overrun (the clock's and the wait's jitter). */
    static constexpr double OverrunTolerance = 1.08;
    /** The frame aimed at when the frame rate is not capped. */
    static constexpr double UncappedFrameSeconds = 1.0 / 60.0;

    /** InMaxShare: the share of the frame period it may spend at most (MinFrameShare to 1). */
    explicit FQVTimedOutputIntake(double InMaxShare);

    /** Takes the next queued piece of output; false when none waits. */
    using FSource = TFunctionRef<bool(TArray<uint8>&)>;
    /** Consumes one slice: Count bytes from Bytes. */
    using FSink = TFunctionRef<void(const uint8* Bytes, int32 Count)>;
    /** Whether the tick may go on taking output; asked after each slice. */
    using FGoOn = TFunctionRef<bool()>;

    /**
     * At the start of a tick: the frame period aimed at (0 or less: uncapped) and the clock's time
     * now. Sets the tick's budget from the frame that ended since the last tick.
     */
    void BeginTick(double FramePeriodSeconds, double NowSeconds);
    /**
     * Hands over slices from Source to Sink, oldest first, until the tick's budget is spent, GoOn
     * says no, or Source has nothing more (at least one slice goes when output waits, whatever the
     * budget and GoOn say). Calls within one tick share its budget. Returns the bytes handed over.
     */
    int32 Take(FSource Source, FSink Sink, FGoOn GoOn);

    /** Output taken from the source that waits for the next tick. */
    bool HasPending() const { return PendingOffset < Pending.Num(); }
    double GetBudgetSeconds() const { return BudgetSeconds; }
    double GetFrameShare() const { return FrameShare; }
    double GetMaxShare() const { return MaxShare; }
    /** The time Take spent handing output over since the tick began. */
    double GetTickSeconds() const { return TickSeconds; }

private:
    /** The piece of output being handed over, and how much of it went. */
    TArray<uint8> Pending;
    int32 PendingOffset = 0;
    double MaxShare;
    double FrameShare;
    double BudgetSeconds;
    /** When the last tick began; negative before the first. */
    double LastTickSeconds = -1.0;
    /** The last tick handed output over, so its frame's length tells what taking output costs. */
    bool bTookLastTick = false;
    /** Time spent in Take since the tick began. */
    double TickSeconds = 0.0;
};
