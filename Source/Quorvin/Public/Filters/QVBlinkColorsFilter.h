/*
 * A blink filter that shows two fixed colours while blinked out. It keeps the base class's timing
 * and reset handling and adds only the colours. Its GetPayload override makes the snapshot the
 * worker filters with, so colour changes reach the cells only through a new snapshot.
 */
#pragma once

#include "CoreMinimal.h"
#include "Filters/QVBlinkFilter.h"
#include "QVBlinkColorsFilter.generated.h"

/** Blinks like the blink filter, showing two fixed colours while blinked out. */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Makes cells blink the specified foreground and background colors at a specific frequency"))
class QUORVIN_API UQVBlinkColorsFilter : public UQVBlinkFilter
{
    GENERATED_BODY()

public:
    UQVBlinkColorsFilter();

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    FLinearColor BackgroundColor = FLinearColor(0.0f, 0.0f, 0.0f, 0.0f);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    FLinearColor ForegroundColor = FLinearColor(1.0f, 1.0f, 1.0f, 1.0f);

    /* Takes the background colour first, the reverse of the payload's field order, so swapped
       arguments swap the two colours without any error. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Filter")
    void SetColors(FLinearColor _BackgroundColor, FLinearColor _ForegroundColor);

    virtual TSharedPtr<FQVFilterPayload> GetPayload() const override;
};
