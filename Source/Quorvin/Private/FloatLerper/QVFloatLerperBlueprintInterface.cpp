/*
 * Blueprint-callable helpers that drive an FQVFloatLerper: Counter runs between 0 and LerpTime,
 * bLerpToA chooses whether Tick moves it down toward A or up toward B, and GetVal maps it onto
 * LerpA..LerpB. SetCounter and Tick clamp Counter into that range; the other setters write fields
 * directly.
 */
#include "FloatLerper/QVFloatLerperBlueprintInterface.h"

#include <algorithm>

namespace
{
// Value limited to 0..LerpTime; a negative LerpTime limits to 0.
float LimitCounter(float Value, float LerpTime)
{
    return std::max(0.0f, std::min(Value, LerpTime));
}
} // namespace

float UQVFloatLerperBlueprintInterface::GetAlpha(FQVFloatLerper& Lerper)
{
    // Counter over LerpTime as it stands; a zero or negative LerpTime gives 0.
    return Lerper.LerpTime > 0.0f ? Lerper.Counter / Lerper.LerpTime : 0.0f;
}

float UQVFloatLerperBlueprintInterface::GetVal(FQVFloatLerper& Lerper, float TimeDilation)
{
    // The negated test also sends a NaN LerpTime to 0.
    if (!(Lerper.LerpTime > 0.0f))
    {
        return 0.0f;
    }
    // TimeDilation scales the alpha and negatives count as 0; e.g. A 10, B 20, Counter 1, LerpTime
    // 2 and dilation 1 give 15.
    const float Alpha = std::max(TimeDilation, 0.0f) * Lerper.Counter / Lerper.LerpTime;
    return Lerper.LerpA + (Lerper.LerpB - Lerper.LerpA) * Alpha;
}

bool UQVFloatLerperBlueprintInterface::IsDone(FQVFloatLerper& Lerper)
{
    // Done means the end being approached: Counter at or below 0 toward A, at or above LerpTime
    // toward B.
    return Lerper.bLerpToA ? !(Lerper.Counter > 0.0f) : Lerper.Counter >= Lerper.LerpTime;
}

void UQVFloatLerperBlueprintInterface::LerpToA(FQVFloatLerper& Lerper)
{
    Lerper.bLerpToA = true;
}

void UQVFloatLerperBlueprintInterface::LerpToB(FQVFloatLerper& Lerper)
{
    Lerper.bLerpToA = false;
}

void UQVFloatLerperBlueprintInterface::ReverseDirection(FQVFloatLerper& Lerper)
{
    Lerper.bLerpToA = !Lerper.bLerpToA;
}

void UQVFloatLerperBlueprintInterface::SetA(FQVFloatLerper& Lerper, float FloatA)
{
    Lerper.LerpA = FloatA;
}

void UQVFloatLerperBlueprintInterface::SetB(FQVFloatLerper& Lerper, float FloatB)
{
    Lerper.LerpB = FloatB;
}

void UQVFloatLerperBlueprintInterface::SetCounter(FQVFloatLerper& Lerper, float Set)
{
    Lerper.Counter = LimitCounter(Set, Lerper.LerpTime);
}

void UQVFloatLerperBlueprintInterface::SetCounterToA(FQVFloatLerper& Lerper)
{
    Lerper.Counter = 0.0f;
}

void UQVFloatLerperBlueprintInterface::SetCounterToB(FQVFloatLerper& Lerper)
{
    Lerper.Counter = Lerper.LerpTime;
}

// Moves Counter by DeltaTime in the current direction, clamped into 0..LerpTime, and reports
// whether that end was reached; e.g. LerpTime 1, Counter 0.8 and DeltaTime 0.3 toward B give 1 and
// true.
bool UQVFloatLerperBlueprintInterface::Tick(FQVFloatLerper& Lerper, float DeltaTime, bool bResetWhenDone,
                                            bool bReverseDirectionWhenDone)
{
    bool bDone;
    if (Lerper.bLerpToA)
    {
        Lerper.Counter = LimitCounter(Lerper.Counter - DeltaTime, Lerper.LerpTime);
        bDone = !(Lerper.Counter > 0.0f);
    }
    else
    {
        Lerper.Counter = LimitCounter(Lerper.Counter + DeltaTime, Lerper.LerpTime);
        bDone = Lerper.Counter >= Lerper.LerpTime;
    }
    if (bDone)
    {
        if (bResetWhenDone)
        {
            // The reset uses the direction before any reversal below: toward B, Counter returns to
            // 0.
            Lerper.Counter = Lerper.bLerpToA ? Lerper.LerpTime : 0.0f;
        }
        if (bReverseDirectionWhenDone)
        {
            Lerper.bLerpToA = !Lerper.bLerpToA;
        }
    }
    return bDone;
}
