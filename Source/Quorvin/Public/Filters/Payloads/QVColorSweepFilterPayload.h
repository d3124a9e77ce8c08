#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterEnums.h"
#include "Filters/QVFilterPayload.h"
#include "QuorvinEnums.h"
#include "QVColorSweepFilterPayload.generated.h"

/**
 * A triangle wave of the gradient across the draw rect (or CustomSize), shifted one cell per Step
 * in Direction; it also sets each cell's brightness along the same wave.
 */
USTRUCT()
struct QUORVIN_API FQVColorSweepFilterPayload : public FQVFilterPayload
{
    GENERATED_BODY()

public:
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override;

    /** Where the cell at Coord lies on the wave, in [0, 1]. */
    float SweepPosition(const FQVCoord& Coord) const;

    EQuorvinDirection Direction = EQuorvinDirection::Right;
    EQuorvinGroundPlane GroundPlane = EQuorvinGroundPlane::Background;
    EQuorvinColorGradient GradientType = EQuorvinColorGradient::BlendColors;
    FLinearColor StartColor = FLinearColor(1.0f, 0.0f, 0.0f, 1.0f);
    FLinearColor EndColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f);
    int32 Step = 0;
    EQuorvinColorOperation Operation = EQuorvinColorOperation::Replace;
    EQuorvinColorChannel ColorChannel = EQuorvinColorChannel::RGBA;
    bool bUseCustomSize = false;
    FIntPoint CustomSize = FIntPoint(0, 0);
    float StartBrightness = 1.0f;
    float EndBrightness = 1.0f;
};
