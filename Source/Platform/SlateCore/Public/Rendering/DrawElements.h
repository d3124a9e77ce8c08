#pragma once

// What widgets paint: a list of boxes in absolute (window pixel) space, in painting order, each
// filled with a brush and a tint (opacity already applied). A renderer turns the list into pixels.

#include "CoreMinimal.h"
#include "Layout/Geometry.h"
#include "Styling/SlateBrush.h"

class FSlateWindowElementList;

struct SLATECORE_API FSlateDrawElement
{
    /** Adds a box covering Geometry, drawn with Brush tinted by Tint times the brush's own tint.
     *  Nothing for a null brush, a brush that does not draw, or a fully transparent tint. */
    static void MakeBox(FSlateWindowElementList& ElementList, int32 LayerId, const FGeometry& PaintGeometry,
                        const FSlateBrush* Brush, const FLinearColor& Tint = FLinearColor::White);

    FVector2D Position = FVector2D(0.0, 0.0);
    FVector2D Size = FVector2D(0.0, 0.0);
    /** Local units to pixels at the box (for brush margins). */
    float Scale = 1.0f;
    int32 LayerId = 0;
    FSlateBrush Brush;
    FLinearColor Tint = FLinearColor::White;
};

class SLATECORE_API FSlateWindowElementList
{
public:
    explicit FSlateWindowElementList(const FVector2D& InWindowSize = FVector2D(0.0, 0.0)) : WindowSize(InWindowSize) {}

    const TArray<FSlateDrawElement>& GetDrawElements() const { return Elements; }
    void AddElement(const FSlateDrawElement& Element) { Elements.Add(Element); }
    const FVector2D& GetWindowSize() const { return WindowSize; }

private:
    FVector2D WindowSize;
    TArray<FSlateDrawElement> Elements;
};
