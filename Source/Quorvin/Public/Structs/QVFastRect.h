#pragma once

#include "CoreMinimal.h"
#include "Structs/QVIntRect.h"

/** A coloured rectangle that the render chain draws as a whole instead of as cells. */
struct QUORVIN_API FQVFastRect
{
    /** Covered cells, X1 and Y1 exclusive, terminal coordinates. */
    FQVIntRect Rect;
    /** The layer owner's screen-object identifier; -1 where no object stored it. */
    int32 ScreenObjectID = -1;
    FLinearColor FGColor = FLinearColor::Transparent;
    /** The colour the render chain fills. */
    FLinearColor BGColor = FLinearColor::Transparent;
    /** Stacking order among the layer's cells and rectangles. */
    int32 ZIndex = 0;

    FQVFastRect() = default;
    FQVFastRect(const FQVIntRect& InRect, int32 InScreenObjectID, const FLinearColor& InFGColor,
                const FLinearColor& InBGColor, int32 InZIndex)
        : Rect(InRect), ScreenObjectID(InScreenObjectID), FGColor(InFGColor), BGColor(InBGColor), ZIndex(InZIndex)
    {
    }
};
