#pragma once

#include "CoreMinimal.h"
#include "Filters/QVColorSweepFilter.h"
#include "QVColorStreakFilter.generated.h"

/** A streak of the gradient, one draw rect wide, travelling across its cells; moves like the sweep. */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Sweep a streak of a color gradient across cells.\nDoes not work with FastRectangles."))
class QUORVIN_API UQVColorStreakFilter : public UQVColorSweepFilter
{
    GENERATED_BODY()

public:
    UQVColorStreakFilter();

    virtual TSharedPtr<FQVFilterPayload> GetPayload() const override;
};
