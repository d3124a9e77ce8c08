#pragma once

// Conversions between absolute (window pixel) space and the game viewport.

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "SlateBlueprintLibrary.generated.h"

UCLASS()
class UMG_API USlateBlueprintLibrary : public UBlueprintFunctionLibrary
{
    GENERATED_BODY()

public:
    /** The viewport's pixel and viewport-unit (pixels over the scale) positions of an absolute position. */
    static void AbsoluteToViewport(UObject* WorldContextObject, FVector2D AbsoluteDesktopCoordinate, FVector2D& PixelPosition,
                                   FVector2D& ViewportPosition);
};
