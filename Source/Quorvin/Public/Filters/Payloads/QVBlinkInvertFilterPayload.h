#pragma once

#include "CoreMinimal.h"
#include "Filters/Payloads/QVBlinkFilterPayload.h"
#include "QVBlinkInvertFilterPayload.generated.h"

/** Blinked out, both colours of cells and fast rectangles are inverted. */
USTRUCT()
struct QUORVIN_API FQVBlinkInvertFilterPayload : public FQVBlinkFilterPayload
{
    GENERATED_BODY()

public:
    virtual void FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor, FLinearColor& BGColor) override;
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override;
};
