#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterPayload.h"
#include "QVBlinkFilterPayload.generated.h"

/** Blinked out, every cell becomes the blank cell and every fast rectangle an empty one. */
USTRUCT()
struct QUORVIN_API FQVBlinkFilterPayload : public FQVFilterPayload
{
    GENERATED_BODY()

public:
    virtual void FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor, FLinearColor& BGColor) override;
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override;

    bool bBlinkedOut = false;
};
