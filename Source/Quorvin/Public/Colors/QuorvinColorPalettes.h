#pragma once

#include "CoreMinimal.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "QuorvinEnums.h"
#include "QuorvinColorPalettes.generated.h"

/** Named colour palettes; the 16-colour CGA palette is the only one. */
UCLASS(meta = (ToolTip = "Quorvin Color Palettes"))
class QUORVIN_API UQuorvinColorPalettes : public UBlueprintFunctionLibrary
{
    GENERATED_BODY()

public:
    /**
     * The sixteen CGA colours keyed by name: Black, Red, Green, Yellow, Blue, Magenta, Cyan, White,
     * BrightBlack, BrightRed, BrightGreen, BrightYellow, BrightBlue, BrightMagenta, BrightCyan,
     * BrightWhite. Every palette value gives the CGA palette.
     */
    UFUNCTION(BlueprintPure, Category = "Quorvin|ColorPalettes",
              meta = (ToolTip = "Keys: Black, Red, Green, Yellow, Blue, Magenta, Cyan, White, BrightBlack, BrightRed, BrightGreen, BrightYellow, BrightBlue, BrightMagenta, BrightCyan, BrightWhite"))
    static TMap<FName, FLinearColor> GetColorPalette(EQuorvinColorPalette Palette);
};
