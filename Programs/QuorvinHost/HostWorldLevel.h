#pragma once

// The host's small level for the world mode: a floor and a back wall, three terminal actors (a
// monitor on a desk, a wide flat panel on legs, a kiosk cabinet), each with its own command shell on
// its screen and the host's media library, placed in an arc in front of the player's start so that
// the player looks at the flat panel, and a camera (a scene capture) above the player's start, ahead
// of it and to its left, that looks down at the flat panel.

#include "CoreMinimal.h"

class AQuorvinHostWorldTerminal;
class USceneCaptureComponent2D;
class UWorld;

struct FHostWorldLevel
{
    /** Where the player starts: eye point and view direction (looking along +X). */
    static const FVector PlayerStart;
    static const FRotator PlayerStartRotation;
    /** What the view shows where no surface is. */
    static const FLinearColor SkyColor;

    /** Spawns the level into World; false with a reason when a terminal could not be made. */
    static bool Build(UWorld* World, TArray<AQuorvinHostWorldTerminal*>& OutTerminals, USceneCaptureComponent2D*& OutCamera,
                      FString& OutError);
};
