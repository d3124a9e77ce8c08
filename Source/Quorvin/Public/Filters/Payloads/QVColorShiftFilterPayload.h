#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterPayload.h"
#include "QVColorShiftFilterPayload.generated.h"

/** Turns the hue of both colours of cells and fast rectangles by ShiftAmount degrees. */
USTRUCT()
struct QUORVIN_API FQVColorShiftFilterPayload : public FQVFilterPayload
{
    GENERATED_BODY()

public:
    virtual void FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor, FLinearColor& BGColor) override;
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override;
    /** A cell's new colours follow from its own colours and the snapshot alone. */
    virtual bool CanFilterRuns() const override { return true; }

    /**
     * Hue turned by Shift: the whole degrees of Hue + Shift taken round the wheel, plus the
     * fraction of Shift. Always in [0, 360), for negative and very large shifts too.
     */
    static float ShiftHue(float Hue, float Shift);
    /** Color with its hue turned by Shift (the engine's linear-RGB to HSV conversion), alpha kept. */
    static FLinearColor ShiftColor(const FLinearColor& Color, float Shift);

    float ShiftAmount = 0.0f;
};
