/*
 * Picks 1 or -1 with equal odds from a 0-or-1 draw.
 */
#include "Utils/MathUtils.h"

int32 UQuorvinMathUtils::GetRandomSign()
{
    return FMath::RandRange(0, 1) == 1 ? 1 : -1;
}
