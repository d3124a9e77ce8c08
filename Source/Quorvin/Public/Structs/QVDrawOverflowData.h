#pragma once

#include "CoreMinimal.h"
#include "QuorvinEnums.h"
#include "Structs/QVIntRect.h"
#include "QVDrawOverflowData.generated.h"

/**
 * One level of overflow handling for a drawing: Hidden drops cells outside Rect, Wrap wraps them
 * into it. A drawing carries its levels innermost first.
 */
USTRUCT(meta = (ToolTip = "DRAW OVERFLOW DATA"))
struct QUORVIN_API FQVDrawOverflowData
{
    GENERATED_BODY()

public:
    EQuorvinOverflowMode OverflowMode = EQuorvinOverflowMode::Hidden;

    /** The rectangle of this level, in terminal cells. */
    FQVIntRect Rect;
};
