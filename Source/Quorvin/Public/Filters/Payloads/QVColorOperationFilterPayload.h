#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterEnums.h"
#include "Filters/QVFilterPayload.h"
#include "QuorvinEnums.h"
#include "QVColorOperationFilterPayload.generated.h"

/**
 * Applies one colour operation with Color to the colours the ground plane selects; a cell's
 * foreground only when it has a glyph.
 */
USTRUCT()
struct QUORVIN_API FQVColorOperationFilterPayload : public FQVFilterPayload
{
    GENERATED_BODY()

public:
    virtual void FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor, FLinearColor& BGColor) override;
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override;

    EQuorvinColorOperation Operation = EQuorvinColorOperation::Replace;
    EQuorvinColorChannel ColorChannel = EQuorvinColorChannel::RGBA;
    FLinearColor Color = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    EQuorvinGroundPlane GroundPlane = EQuorvinGroundPlane::BackgroundAndForeground;
};
