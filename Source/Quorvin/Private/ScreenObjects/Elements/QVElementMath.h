#pragma once

#include "CoreMinimal.h"

// Cell arithmetic of the elements: sums and differences are taken in 64 bits and held at the ends
// of the int32 range instead of wrapping around.
namespace QVElementMath
{
inline int32 Saturate(int64 Value)
{
    if (Value > MAX_int32)
    {
        return MAX_int32;
    }
    return Value < MIN_int32 ? MIN_int32 : static_cast<int32>(Value);
}

inline int32 SaturatingAdd(int32 A, int32 B)
{
    return Saturate(static_cast<int64>(A) + B);
}
} // namespace QVElementMath
