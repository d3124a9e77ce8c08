/*
 * Declares a filter that swaps the colours listed in ColorMap on the chosen ground planes; as a
 * TMap, ColorMap holds at most one replacement per source colour. With no OnTick, ticking never
 * asks for a rebuild.
 */
#pragma once

#include "CoreMinimal.h"
#include "Filters/QVFilterEnums.h"
#include "Filters/QuorvinFilter.h"
#include "QVReplaceColorsFilter.generated.h"

UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Replace colors of cells or rectangles."))
class QUORVIN_API UQVReplaceColorsFilter : public UQuorvinFilter
{
    GENERATED_BODY()

public:
    UQVReplaceColorsFilter();

    /** Colour to replace, exactly (all four components), and its replacement. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    TMap<FLinearColor, FLinearColor> ColorMap;

    /* Defaults to both colours of a cell. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    EQuorvinGroundPlane GroundPlane = EQuorvinGroundPlane::BackgroundAndForeground;

    virtual TSharedPtr<FQVFilterPayload> GetPayload() const override;
};
