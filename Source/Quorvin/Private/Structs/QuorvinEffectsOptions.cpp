#include "Structs/QuorvinEffectsOptions.h"

FQuorvinEffectsOptions& FQuorvinEffectsOptions::operator=(FQuorvinEffectsOptions&& Other)
{
    if (this == &Other)
    {
        return *this;
    }
    TArray<UCurveFloat*> CurvesX = MoveTemp(Other.RollSpeedCurvesX);
    TArray<UCurveFloat*> CurvesY = MoveTemp(Other.RollSpeedCurvesY);
    Other.RollSpeedCurvesX.Empty();
    Other.RollSpeedCurvesY.Empty();
    // The arrays were taken out first, so this copies only the plain fields.
    *this = static_cast<const FQuorvinEffectsOptions&>(Other);
    RollSpeedCurvesX = MoveTemp(CurvesX);
    RollSpeedCurvesY = MoveTemp(CurvesY);
    return *this;
}
