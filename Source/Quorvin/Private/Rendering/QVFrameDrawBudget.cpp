#include "Rendering/QVFrameDrawBudget.h"

#include <algorithm>
#include <limits>

void FQVFrameDrawBudget::BeginFrame(double InPeriodSeconds, double NowSeconds)
{
    PeriodSeconds = InPeriodSeconds;
    FrameStartSeconds = NowSeconds;
    ++FrameIndex;
}

double FQVFrameDrawBudget::GetDeadlineSeconds() const
{
    if (PeriodSeconds <= 0.0 || FrameStartSeconds < 0.0)
    {
        return 0.0;
    }
    return FrameStartSeconds + PeriodSeconds * DeadlineShare;
}

double FQVFrameDrawBudget::GetSecondsLeft(double NowSeconds) const
{
    if (PeriodSeconds <= 0.0 || FrameStartSeconds < 0.0)
    {
        return std::numeric_limits<double>::infinity();
    }
    return PeriodSeconds * DeadlineShare - (NowSeconds - FrameStartSeconds);
}

bool FQVFrameDrawBudget::HasSpentShare(double NowSeconds) const
{
    return PeriodSeconds > 0.0 && FrameStartSeconds >= 0.0 && NowSeconds - FrameStartSeconds >= PeriodSeconds * LeaveAfterShare;
}

double FQVFrameDrawBudget::LimitWait(double WaitSeconds, double NowSeconds) const
{
    const double Wait = std::max(WaitSeconds, 0.0);
    if (!HasSpentShare(NowSeconds))
    {
        return Wait;
    }
    return std::clamp(GetSecondsLeft(NowSeconds) - ExpectedDrawingSeconds, 0.0, Wait);
}

bool FQVFrameDrawBudget::MustDraw() const
{
    // Frame 0 is before the first BeginFrame: no frame left its image yet.
    return LeftInFrame != 0 && LeftInFrame + 1 == FrameIndex;
}

bool FQVFrameDrawBudget::ShouldLeaveToNextFrame(double NowSeconds, bool bSpentShare)
{
    if (MustDraw() || !bSpentShare || GetSecondsLeft(NowSeconds) >= ExpectedDrawingSeconds)
    {
        return false;
    }
    LeftInFrame = FrameIndex;
    return true;
}

void FQVFrameDrawBudget::NoteDrawing(double Seconds)
{
    CostSamples[NextCostSample] = std::max(Seconds, 0.0);
    NextCostSample = (NextCostSample + 1) % NumCostSamples;
    NumCostsNoted = std::min(NumCostsNoted + 1, NumCostSamples);
    // A handful of samples: each goes straight into its place among those sorted before it.
    double Sorted[NumCostSamples];
    for (int32 Count = 0; Count < NumCostsNoted; ++Count)
    {
        int32 Slot = Count;
        for (; Slot > 0 && Sorted[Slot - 1] > CostSamples[Count]; --Slot)
        {
            Sorted[Slot] = Sorted[Slot - 1];
        }
        Sorted[Slot] = CostSamples[Count];
    }
    // Of an even count the cheaper middle one: a single slow drawing among two is not expected again.
    ExpectedDrawingSeconds = Sorted[(NumCostsNoted - 1) / 2];
}

void FQVFrameDrawBudget::NotePause() { LeftInFrame = FrameIndex; }
