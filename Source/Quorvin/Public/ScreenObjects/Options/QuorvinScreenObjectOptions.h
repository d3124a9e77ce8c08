/*
 * Bundles the per-object option groups into one struct that the editor and Blueprint edit as a
 * whole: layout and style as nested structs, plus the overflow and filter enums. A new value
 * starts with overflow Hidden and every filter applied.
 */
#pragma once

#include "CoreMinimal.h"
#include "QuorvinEnums.h"
#include "ScreenObjects/Options/QuorvinScreenObjectLayoutOptions.h"
#include "ScreenObjects/Options/QuorvinScreenObjectStyleOptions.h"
#include "QuorvinScreenObjectOptions.generated.h"

/** Every screen object's editable options: layout, style, overflow and filter mode. */
USTRUCT(BlueprintType, meta = (ToolTip = "QUORVIN SCREEN OBJECT OPTIONS"))
struct QUORVIN_API FQuorvinScreenObjectOptions
{
    GENERATED_BODY()

public:
    /* Layout and Style are held by value, so copying the options also copies every nested setting. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObjectOptions", meta = (ToolTip = "Layout options for the ScreenObject."))
    FQuorvinScreenObjectLayoutOptions Layout;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObjectOptions", meta = (ToolTip = "Style options for the ScreenObject."))
    FQuorvinScreenObjectStyleOptions Style;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObjectOptions", meta = (ToolTip = "The ScreenObject's overflow mode."))
    EQuorvinOverflowMode OverflowMode = EQuorvinOverflowMode::Hidden;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|ScreenObjectOptions", meta = (ToolTip = "All: all filters, both inherited and self. SelfOnly: self filters only. InheritedOnly: inherited filters only. None: no filters. None_Passthrough: same as None, but inherited filters will pass through to sub-objects."))
    EQuorvinFilterMode FilterMode = EQuorvinFilterMode::All;
};
