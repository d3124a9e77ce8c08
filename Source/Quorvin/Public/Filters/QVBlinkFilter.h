#pragma once

#include "CoreMinimal.h"
#include "Filters/QuorvinFilter.h"
#include "QVBlinkFilter.generated.h"

struct FQVBlinkFilterPayload;

/** Hides its cells and rectangles every other BlinkRate seconds. Starts blinked in. */
UCLASS(BlueprintType, Blueprintable, meta = (ToolTip = "Makes cells blink in and out at a specific frequency"))
class QUORVIN_API UQVBlinkFilter : public UQuorvinFilter
{
    GENERATED_BODY()

public:
    UQVBlinkFilter();

    /** Seconds between two blinks. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|Filter", meta = (ExposeOnSpawn = "true"))
    float BlinkRate = 0.5f;

    UFUNCTION(BlueprintCallable, Category = "Quorvin|BlinkFilter", meta = (ToolTip = "Set the blink state to blinked in"))
    void ResetToBlinkedIn();

    UFUNCTION(BlueprintCallable, Category = "Quorvin|BlinkFilter", meta = (ToolTip = "Set the blink state to blinked out"))
    void ResetToBlinkedOut();

    virtual TSharedPtr<FQVFilterPayload> GetPayload() const override;

    bool IsBlinkedOut() const { return bBlinkedOut; }

protected:
    /** Applies a pending reset (restarting the count), else toggles once BlinkRate has passed. */
    virtual bool OnTick(float DeltaTime) override;
    /** Copies the blink state into a snapshot of this filter or a subclass. */
    void CopyBlinkState(FQVBlinkFilterPayload& Payload) const;

    bool bResetPending = false;
    float BlinkTimer = 0.0f;
    bool bBlinkedOut = false;
    bool bResetToBlinkedOut = false;
};
