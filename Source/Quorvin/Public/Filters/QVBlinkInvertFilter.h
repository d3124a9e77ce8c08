#pragma once

#include "CoreMinimal.h"
#include "Filters/QVBlinkFilter.h"
#include "QVBlinkInvertFilter.generated.h"

/** Blinks like the blink filter, inverting the colours while blinked out. */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Makes cells blink inverted colors in and out at a specific frequency"))
class QUORVIN_API UQVBlinkInvertFilter : public UQVBlinkFilter
{
    GENERATED_BODY()

public:
    UQVBlinkInvertFilter();

    virtual TSharedPtr<FQVFilterPayload> GetPayload() const override;
};
