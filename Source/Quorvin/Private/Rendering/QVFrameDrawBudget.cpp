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

bool FQVFrameDrawBudget::ShouldLeaveToNextFrame(double NowSeconds)
{
    // Frame 0 is before the first BeginFrame: no frame left its image yet.
    if (LeftInFrame != 0 && LeftInFrame + 1 == FrameIndex)
    {
        return false;
    }
    if (!HasSpentShare(NowSeconds) || GetSecondsLeft(NowSeconds) >= ExpectedDrawingSeconds)
    {
        return false;
    }
    LeftInFrame = FrameIndex;
    return true;
}

void FQVFrameDrawBudget::NoteDrawing(double Seconds)
{
    ExpectedDrawingSeconds = std::max(std::max(Seconds, 0.0), ExpectedDrawingSeconds * CostDecay);
}
