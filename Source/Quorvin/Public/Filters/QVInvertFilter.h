/*
 * Declares an inverting filter with no parameters of its own; without an OnTick override it never
 * asks for a rebuild.
 */
#pragma once

#include "CoreMinimal.h"
#include "Filters/QuorvinFilter.h"
#include "QVInvertFilter.generated.h"

UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Inverts the colors of cells and rectangles."))
class QUORVIN_API UQVInvertFilter : public UQuorvinFilter
{
    GENERATED_BODY()

public:
    UQVInvertFilter();

    virtual TSharedPtr<FQVFilterPayload> GetPayload() const override;
};
