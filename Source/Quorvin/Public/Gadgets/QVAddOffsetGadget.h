/*
 * Declares a gadget that moves its owner by a whole-cell AddOffset over MoveTime seconds and, when
 * done, leaves the owner exactly at its start offset plus AddOffset. The three exposed fields are
 * set at spawn; StartOffset and Timer hold the state of one run.
 */
#pragma once

#include "CoreMinimal.h"
#include "Gadgets/QuorvinGadget.h"
#include "QVAddOffsetGadget.generated.h"

/** Moves its owner by AddOffset over MoveTime seconds, then ends there. */
UCLASS(BlueprintType, Blueprintable)
class QUORVIN_API UQVAddOffsetGadget : public UQuorvinGadget
{
    GENERATED_BODY()

public:
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|AddOffsetGadget", meta = (ExposeOnSpawn = "true"))
    FIntPoint AddOffset = FIntPoint(0, 0);

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|AddOffsetGadget", meta = (ExposeOnSpawn = "true"))
    float MoveTime = 1.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|AddOffsetGadget", meta = (ExposeOnSpawn = "true"))
    float StartDelay = 0.0f;

    float GetTimer() const { return Timer; }

protected:
    virtual void ExtraInit_Implementation() override;
    virtual bool OnTick_Implementation(float DeltaTime) override;
    /* Going through EndOnOwner means DoneDelegate fires first, then FinalStep places the owner
       while it still lives. */
    virtual void OnDone_Implementation() override { EndOnOwner(); }
    /** The owner ends exactly at its start offset plus AddOffset. */
    virtual void FinalStep(UQuorvinScreenObject& Owner) override;

    /* The base FinalStep adds AddOffset to; an AddOffset of (0, 0) leaves the owner where it
       began. */
    FIntPoint StartOffset = FIntPoint(0, 0);
    float Timer = 0.0f;
};
