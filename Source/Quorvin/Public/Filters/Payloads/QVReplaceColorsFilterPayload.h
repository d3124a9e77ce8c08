#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterEnums.h"
#include "Filters/QVFilterPayload.h"
#include "QVReplaceColorsFilterPayload.generated.h"

/** A colour that equals a key of the map in all four components becomes the key's value. */
USTRUCT()
struct QUORVIN_API FQVReplaceColorsFilterPayload : public FQVFilterPayload
{
    GENERATED_BODY()

public:
    virtual void FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor, FLinearColor& BGColor) override;
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override;
    /** A cell's new colours follow from its own colours and the snapshot alone. */
    virtual bool CanFilterRuns() const override { return true; }

    TMap<FLinearColor, FLinearColor> ColorMap;
    EQuorvinGroundPlane GroundPlane = EQuorvinGroundPlane::BackgroundAndForeground;

private:
    void Replace(FLinearColor& FGColor, FLinearColor& BGColor) const;
};
