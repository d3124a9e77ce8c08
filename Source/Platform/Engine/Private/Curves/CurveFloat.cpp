/*
 * Keeps curve keys sorted by time and evaluates them by linear interpolation, holding the end
 * values outside the keyed range.
 */
#include "Curves/CurveFloat.h"

void FRichCurve::AddKey(float InTime, float InValue)
{
    // A linear scan finds the first key not earlier than InTime; a key at exactly that time gets
    // the new value instead of a duplicate.
    int32 Index = 0;
    while (Index < Keys.Num() && Keys[Index].Time < InTime)
    {
        ++Index;
    }
    if (Index < Keys.Num() && Keys[Index].Time == InTime)
    {
        Keys[Index].Value = InValue;
        return;
    }
    Keys.Insert(FRichCurveKey{InTime, InValue}, Index);
}

float FRichCurve::Eval(float InTime, float InDefaultValue) const
{
    if (Keys.Num() == 0)
    {
        return InDefaultValue;
    }
    if (InTime <= Keys[0].Time)
    {
        return Keys[0].Value;
    }
    if (InTime >= Keys.Last().Time)
    {
        return Keys.Last().Value;
    }
    // Here the first key's time < InTime < the last key's time, so the scan stops before the end;
    // for example, keys (0, 2) and (10, 6) give 4 at time 5.
    int32 Upper = 1;
    while (Keys[Upper].Time < InTime)
    {
        ++Upper;
    }
    const FRichCurveKey& A = Keys[Upper - 1];
    const FRichCurveKey& B = Keys[Upper];
    const float Alpha = (InTime - A.Time) / (B.Time - A.Time);
    return A.Value + (B.Value - A.Value) * Alpha;
}

void UCurveFloat::GetTimeRange(float& MinTime, float& MaxTime) const
{
    if (FloatCurve.Keys.Num() == 0)
    {
        MinTime = MaxTime = 0.0f;
        return;
    }
    MinTime = FloatCurve.Keys[0].Time;
    MaxTime = FloatCurve.Keys.Last().Time;
}
