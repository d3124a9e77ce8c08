#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterPayload.h"
#include "QVInvertFilterPayload.generated.h"

/** R, G and B of both colours become 1 - value; alpha is kept. */
USTRUCT()
struct QUORVIN_API FQVInvertFilterPayload : public FQVFilterPayload
{
    GENERATED_BODY()

public:
    virtual void FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor, FLinearColor& BGColor) override;
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override;
    /** A cell's new colours follow from its own colours and the snapshot alone. */
    virtual bool CanFilterRuns() const override { return true; }
};
