/*
 * The snapshot of the blink-colours filter. It inherits bBlinkedOut from the blink payload and
 * overrides both filter hooks, so that while blinked out, cells and fast rectangles take
 * ForegroundColor and BackgroundColor rather than the blank cell and the empty rectangle.
 */
#pragma once

#include "CoreMinimal.h"
#include "Filters/Payloads/QVBlinkFilterPayload.h"
#include "QVBlinkColorsFilterPayload.generated.h"

/** Blinked out, cells and fast rectangles take the filter's two colours. */
USTRUCT()
struct QUORVIN_API FQVBlinkColorsFilterPayload : public FQVBlinkFilterPayload
{
    GENERATED_BODY()

public:
    virtual void FilterRectangle(FQuorvinCellBuffer* Buffer, FQVIntRect& Rect, FLinearColor& FGColor, FLinearColor& BGColor) override;
    virtual void FilterCell(FQuorvinCellBuffer* Buffer, FQuorvinCell& Cell, const FQVCoord& Coord) override;

    FLinearColor ForegroundColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);
    FLinearColor BackgroundColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);
};
