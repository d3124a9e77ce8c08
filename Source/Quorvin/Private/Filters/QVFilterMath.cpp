/*
 * Two helpers: GradientColor blends Start toward End by T in the way the gradient kind selects,
 * and RandomUnit gives a pseudo-random value from std::rand.
 */
#include "Filters/QVFilterMath.h"

#include "Colors/QVColorUtils.h"

#include <cstdlib>

namespace QVFilterMath
{
FLinearColor GradientColor(EQuorvinColorGradient Gradient, const FLinearColor& Start, const FLinearColor& End, float T)
{
    switch (Gradient)
    {
    case EQuorvinColorGradient::ColorWheel_Clockwise:
        return QVColorUtils::LerpColorWheel(Start, End, T, true);
    case EQuorvinColorGradient::ColorWheel_Anticlockwise:
        return QVColorUtils::LerpColorWheel(Start, End, T, false);
    default:
        return QVColorUtils::BlendColors(Start, End, T);
    }
}

float RandomUnit()
{
    // The low 15 bits over 32767 give 0..1 inclusive; 0x7FFF yields exactly 1.0.
    return static_cast<float>(std::rand() & 0x7FFF) * (1.0f / 32767.0f);
}
} // namespace QVFilterMath
