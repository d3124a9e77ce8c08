#pragma once

// Enums of the stock filters: which colours a filter changes, which way a positional filter runs,
// and how a timed reveal measures its speed.

#include "CoreMinimal.h"
#include "QVFilterEnums.generated.h"

/** Which of a cell's colours a filter changes. */
UENUM(BlueprintType)
enum class EQuorvinGroundPlane : uint8
{
    Background = 0,
    Foreground = 1,
    BackgroundAndForeground = 2,
};

UENUM(BlueprintType)
enum class EQuorvinDirection : uint8
{
    Up = 0,
    Right = 1,
    Down = 2,
    Left = 3,
};

UENUM(BlueprintType)
enum class EQuorvinSpeedMode : uint8
{
    CellsPerSecond = 0,
    FixedTime = 1,
};
