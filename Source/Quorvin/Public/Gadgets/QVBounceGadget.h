#pragma once

#include "CoreMinimal.h"
#include "Gadgets/QuorvinGadget.h"
#include "Structs/QVIntRect.h"
#include "QVBounceGadget.generated.h"

/**
 * Rect moved by Velocity over DeltaTime and bounced off Bounds' edges. Whole cells move; the
 * fraction left is kept in Remainder for the next call. Mirrors a rectangle that was inside
 * Bounds back in, puts one that was outside onto the edge, and turns Velocity and Remainder away
 * from the edge it met.
 */
QUORVIN_API FQVIntRect BounceRect(const FQVIntRect& Rect, const FQVIntRect& Bounds, FVector2D& Velocity, FVector2D& Remainder,
                                  float DeltaTime);

/** Moves its owner with a velocity, bouncing it inside its screen rect; forever when BounceTime <= 0. */
UCLASS(BlueprintType, Blueprintable)
class QUORVIN_API UQVBounceGadget : public UQuorvinGadget
{
    GENERATED_BODY()

public:
    /** Cells per second. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BounceGadget", meta = (ExposeOnSpawn = "true"))
    FVector2D InitialVelocity = FVector2D(1.0, 1.0);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BounceGadget", meta = (ExposeOnSpawn = "true"))
    float StartDelay = 0.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|BounceGadget", meta = (ExposeOnSpawn = "true", ToolTip = "Values <= 0 will cause it to bounce forever."))
    float BounceTime = -1.0f;

    const FVector2D& GetVelocity() const { return Velocity; }
    const FVector2D& GetRemainder() const { return Remainder; }

protected:
    /** Keeps the owner ticking while hidden, remembering how it was. */
    virtual void ExtraInit_Implementation() override;
    virtual bool OnTick_Implementation(float DeltaTime) override;
    virtual void OnDone_Implementation() override { EndOnOwner(); }
    /** Gives the owner back its own tick-when-hidden setting. */
    virtual void FinalStep(UQuorvinScreenObject& Owner) override;

    float Timer = 0.0f;
    FVector2D Velocity = FVector2D(0.0, 0.0);
    FVector2D Remainder = FVector2D(0.0, 0.0);
    bool bSavedTicksWhenHidden = false;
};
