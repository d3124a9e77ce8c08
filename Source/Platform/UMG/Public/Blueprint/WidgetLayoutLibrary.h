#pragma once

// Viewport queries for widgets: the viewport's size and scale, and the mouse on it.

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "WidgetLayoutLibrary.generated.h"

UCLASS()
class UMG_API UWidgetLayoutLibrary : public UBlueprintFunctionLibrary
{
    GENERATED_BODY()

public:
    /** The game viewport's size in pixels; (0, 0) without a game viewport. */
    static FVector2D GetViewportSize(UObject* WorldContextObject);
    /** Pixels per slate unit of the game viewport; 1 without one. */
    static float GetViewportScale(const UObject* WorldContextObject);
    /** The mouse in viewport units (pixels divided by the scale); (0, 0) without a game viewport. */
    static FVector2D GetMousePositionOnViewport(UObject* WorldContextObject);
};
