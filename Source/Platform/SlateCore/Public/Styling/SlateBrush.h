#pragma once

// FSlateBrush: how a widget fills a rectangle: not at all, with its resource stretched over the
// whole box (Image, Box), or with only a frame along the edges (Border). The resource is an engine
// object (a texture, a render target or a material); without one the brush fills with its tint.
// The brush does not keep its resource alive: once the object is collected the brush draws as if
// it had none.

#include "CoreMinimal.h"
#include "Layout/Margin.h"
#include "Styling/SlateColor.h"
#include "UObject/Object.h"

namespace ESlateBrushDrawType
{
enum Type : uint8
{
    NoDrawType,
    Box,
    Border,
    Image,
};
} // namespace ESlateBrushDrawType

struct SLATECORE_API FSlateBrush
{
    FSlateBrush() = default;

    UObject* GetResourceObject() const { return ResourceObject.Get(); }
    void SetResourceObject(UObject* InResourceObject)
    {
        ResourceObject = InResourceObject;
        bHasResource = InResourceObject != nullptr;
    }
    /** A resource was set and has been collected since. */
    bool IsResourceGone() const { return bHasResource && ResourceObject.Get() == nullptr; }

    const FVector2D& GetImageSize() const { return ImageSize; }
    void SetImageSize(const FVector2D& InImageSize) { ImageSize = InImageSize; }

    /** Size in slate units; an image's desired size. */
    FVector2D ImageSize = FVector2D(32.0, 32.0);
    /** For Border (and Box): the frame's width on each side, as a fraction of ImageSize. */
    FMargin Margin;
    FSlateColor TintColor = FSlateColor(FLinearColor::White);
    ESlateBrushDrawType::Type DrawAs = ESlateBrushDrawType::Image;

private:
    TWeakObjectPtr<UObject> ResourceObject;
    bool bHasResource = false;
};
