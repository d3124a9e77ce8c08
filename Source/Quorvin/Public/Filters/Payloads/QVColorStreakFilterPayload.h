#pragma once

#include "CoreMinimal.h"
#include "Filters/Payloads/QVColorSweepFilterPayload.h"
#include "QVColorStreakFilterPayload.generated.h"

/**
 * A band one draw rect wide whose strength ramps from 0 to 1 across it, travelling in Direction
 * and re-entering after two widths. The custom size is not used; brightness is left alone.
 */
USTRUCT()
struct QUORVIN_API FQVColorStreakFilterPayload : public FQVColorSweepFilterPayload
{
    GENERATED_BODY()

public:
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override;
};
