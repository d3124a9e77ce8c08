#pragma once

#include "CoreMinimal.h"
#include "FloatLerper/QVFloatLerper.h"
#include "QVActorLerpers.generated.h"

/**
 * The four lerpers of one terminal on an actor: the pawn move's alpha (0 to 1), the screen's
 * brightness and opacity (from B, where the lerp began, to A, the target) and the viewport
 * overlay's fade (A hidden, B shown).
 */
USTRUCT()
struct QUORVIN_API FQVActorLerpers
{
    GENERATED_BODY()

    UPROPERTY()
    FQVFloatLerper PawnLerper;

    UPROPERTY()
    FQVFloatLerper BrightnessLerper;

    UPROPERTY()
    FQVFloatLerper OpacityLerper;

    UPROPERTY()
    FQVFloatLerper FadeLerper;
};
