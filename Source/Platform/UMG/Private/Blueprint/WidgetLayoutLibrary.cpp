/*
 * Converts between desktop, viewport pixel and DPI-scaled viewport coordinates. The world's game
 * viewport supplies size and scale, and the first top-level Slate window's screen position serves
 * as the viewport's origin. Each function falls back to zeros or a scale of one when there is no
 * viewport.
 */
#include "Blueprint/WidgetLayoutLibrary.h"

#include "Blueprint/SlateBlueprintLibrary.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"

namespace
{
UGameViewportClient* ViewportOf(const UObject* WorldContextObject)
{
    // Null for a null context, a context without a world, or a world without a game viewport.
    UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    return World ? World->GetGameViewport() : nullptr;
}

/** The viewport's top-left corner in absolute space: the game window's position. */
FVector2D ViewportOrigin()
{
    if (FSlateApplication::IsInitialized() && FSlateApplication::Get().GetTopLevelWindows().Num() > 0)
    {
        return FSlateApplication::Get().GetTopLevelWindows()[0]->GetPositionInScreen();
    }
    return FVector2D(0.0, 0.0);
}
} // namespace

FVector2D UWidgetLayoutLibrary::GetViewportSize(UObject* WorldContextObject)
{
    FVector2D Size(0.0, 0.0);
    if (const UGameViewportClient* Viewport = ViewportOf(WorldContextObject))
    {
        Viewport->GetViewportSize(Size);
    }
    return Size;
}

float UWidgetLayoutLibrary::GetViewportScale(const UObject* WorldContextObject)
{
    const UGameViewportClient* Viewport = ViewportOf(WorldContextObject);
    return Viewport ? Viewport->GetDPIScale() : 1.0f;
}

FVector2D UWidgetLayoutLibrary::GetMousePositionOnViewport(UObject* WorldContextObject)
{
    const UGameViewportClient* Viewport = ViewportOf(WorldContextObject);
    if (Viewport == nullptr || !FSlateApplication::IsInitialized())
    {
        return FVector2D(0.0, 0.0);
    }
    // Example: cursor at (600, 400), window at (100, 100) and scale 2 give (250, 150).
    return (FSlateApplication::Get().GetCursorPos() - ViewportOrigin()) / Viewport->GetDPIScale();
}

void USlateBlueprintLibrary::AbsoluteToViewport(UObject* WorldContextObject, FVector2D AbsoluteDesktopCoordinate,
                                                FVector2D& PixelPosition, FVector2D& ViewportPosition)
{
    const UGameViewportClient* Viewport = ViewportOf(WorldContextObject);
    const float Scale = Viewport ? Viewport->GetDPIScale() : 1.0f;
    // The pixel position is unscaled; only ViewportPosition is divided by the scale, and with no
    // viewport the scale stays one, so both match.
    PixelPosition = AbsoluteDesktopCoordinate - ViewportOrigin();
    ViewportPosition = PixelPosition / Scale;
}
