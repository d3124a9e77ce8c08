#pragma once

#include "CoreMinimal.h"

/**
 * Keeps a new image's drawing within what is left of a frame aimed at a fixed period. The
 * renderer's build of a new image (the chain's passes, run on the game thread and the pool) costs
 * several milliseconds; a frame that already spent much of its period (a flood of output taken
 * by the tick walk) and then draws too, or first waits for a worker that cannot answer in time,
 * ends late. The budget tells the renderer how long it may still wait for the worker's result,
 * and whether this frame should leave a new image to the next one: never two frames in a row, so
 * images keep coming however slow the machine.
 *
 * The deadline is a share of the period counted from the frame's start, leaving the rest to what
 * follows the renderer in the frame (the engine's tick, the window's paint). Without a period
 * (the frame rate not capped) there is no deadline: waits keep their length and nothing is left
 * to the next frame. Times are seconds on one clock, given by the caller.
 */
class QUORVIN_API FQVFrameDrawBudget
{
public:
    /** The share of the period the frame's work up to its drawing may fill. */
    static constexpr double DeadlineShare = 0.75;
    /**
     * The share of the period a frame must have spent before its drawing for the budget to cut its
     * wait or leave its new image to the next frame: a frame that spent less would start the next
     * one no better off, and its image would only come a frame later. Only a frame with much
     * other work (output taken) gains from leaving its image: an idle one never does.
     */
    static constexpr double LeaveAfterShare = 0.4;
    /** How many recent drawings the expected cost is the median of: one slow drawing moves it not. */
    static constexpr int32 NumCostSamples = 5;

    /** At the start of a frame: its period (0 or less: none) and the clock's time now. */
    void BeginFrame(double PeriodSeconds, double NowSeconds);

    /** The clock's time of the frame's deadline; 0 without a period or before the first frame. */
    double GetDeadlineSeconds() const;

    /** The time left before the deadline; unbounded without a period or before the first frame. */
    double GetSecondsLeft(double NowSeconds) const;

    /** Whether the frame, under a period, spent its share (LeaveAfterShare) of it by NowSeconds. */
    bool HasSpentShare(double NowSeconds) const;

    /**
     * Whether this frame must draw what is due: the frame before left its image to it or paused
     * a drawing, and deferring again would keep the screen a second frame without an image.
     */
    bool MustDraw() const;

    /**
     * Wait, shortened so that a drawing begun when it ends still fits before the deadline (0 when
     * none would), in a frame that spent its share (LeaveAfterShare) already.
     */
    double LimitWait(double WaitSeconds, double NowSeconds) const;

    /**
     * Whether a new image due now is left to the next frame: the frame had spent its share
     * (bSpentShare, judged once before any wait for the worker, so that the wait itself never makes
     * the frame leave the image it waited for), the drawing expected would end past the deadline,
     * and the frame need not draw (MustDraw).
     */
    bool ShouldLeaveToNextFrame(double NowSeconds, bool bSpentShare);

    /** As above, for a frame judged at NowSeconds alone (one that did not wait for the worker). */
    bool ShouldLeaveToNextFrame(double NowSeconds) { return ShouldLeaveToNextFrame(NowSeconds, HasSpentShare(NowSeconds)); }

    /** The time one drawing of a new image took: the next one is expected to cost the recent median. */
    void NoteDrawing(double Seconds);

    /**
     * A drawing stopped at the deadline, to go on in the next frame: counts as the frame leaving
     * its image, so the next one must draw (MustDraw) and neither defers twice in a row.
     */
    void NotePause();

    double GetExpectedDrawingSeconds() const { return ExpectedDrawingSeconds; }

private:
    double FrameStartSeconds = -1.0;
    double PeriodSeconds = 0.0;
    double ExpectedDrawingSeconds = 0.0;
    /** The latest drawings' times, oldest overwritten first; NextCostSample is where the next goes. */
    double CostSamples[NumCostSamples] = {};
    int32 NumCostsNoted = 0;
    int32 NextCostSample = 0;
    /** The frame numbered FrameIndex left its image to the next; frames are counted by BeginFrame. */
    uint64 FrameIndex = 0;
    uint64 LeftInFrame = 0;
};
