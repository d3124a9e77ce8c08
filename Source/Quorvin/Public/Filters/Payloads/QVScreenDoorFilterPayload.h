#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterPayload.h"
#include "QVScreenDoorFilterPayload.generated.h"

/** Blanks every second cell in a chequered pattern; fast rectangles are left alone. */
USTRUCT()
struct QUORVIN_API FQVScreenDoorFilterPayload : public FQVFilterPayload
{
    GENERATED_BODY()

public:
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override;
};
