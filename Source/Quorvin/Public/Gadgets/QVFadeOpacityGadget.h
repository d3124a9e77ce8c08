/*
 * Declares a gadget that fades its owner's master opacity from StartOpacity to TargetOpacity over
 * FadeTime seconds. When done, EndOnOwner runs FinalStep, which sets TargetOpacity exactly, so the
 * fade ends on the target whatever the last tick's step was.
 */
#pragma once

#include "CoreMinimal.h"
#include "Gadgets/QuorvinGadget.h"
#include "QVFadeOpacityGadget.generated.h"

/** Fades its owner's master opacity from where it was to TargetOpacity over FadeTime seconds. */
UCLASS(BlueprintType, Blueprintable)
class QUORVIN_API UQVFadeOpacityGadget : public UQuorvinGadget
{
    GENERATED_BODY()

public:
    /* The default 0.0 fades the owner out fully. */
    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|FadeOpacityGadget", meta = (ExposeOnSpawn = "true"))
    float TargetOpacity = 0.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|FadeOpacityGadget", meta = (ExposeOnSpawn = "true"))
    float FadeTime = 1.0f;

    UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Quorvin|FadeOpacityGadget", meta = (ExposeOnSpawn = "true"))
    float StartDelay = 0.0f;

protected:
    virtual void ExtraInit_Implementation() override;
    virtual bool OnTick_Implementation(float DeltaTime) override;
    virtual void OnDone_Implementation() override { EndOnOwner(); }
    /** The owner ends exactly at TargetOpacity. */
    virtual void FinalStep(UQuorvinScreenObject& Owner) override;

    /* The opacity the fade starts from; 1.0 is only the value before one is taken from the owner. */
    float StartOpacity = 1.0f;
    float Timer = 0.0f;
};
