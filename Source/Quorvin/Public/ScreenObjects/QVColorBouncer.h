#pragma once

#include "CoreMinimal.h"
#include "ScreenObjects/QVBouncer.h"
#include "ScreenObjects/QuorvinScreenObject.h"
#include "QVColorBouncer.generated.h"

/**
 * Coloured blocks that move diagonally, bounce off the edges of the draw rectangle, cycle their
 * colour through a gradient and leave a fading tail. Every render steps every block once; the
 * blocks step in parallel on the task threads, each touching only its own block and its own list
 * of rectangles, and the rectangles are dispatched afterwards on the game thread.
 */
UCLASS(meta = (ToolTip = "COLOR BOUNCER"))
class QUORVIN_API UQVColorBouncer : public UQuorvinScreenObject
{
    GENERATED_BODY()

public:
    UQVColorBouncer();

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Gadget")
    void AddBouncer(FIntPoint StartLocation, FIntPoint InitialVelocity, FIntPoint Size, int32 TailLen = 32, int32 NumColors = 128,
                    float BaseOpacity = 1.0f, EQuorvinColorGradient GradientType = EQuorvinColorGradient::ColorWheel_Clockwise,
                    FLinearColor StartColor = FLinearColor(0.0f, 0.0f, 1.0f, 1.0f),
                    FLinearColor EndColor = FLinearColor(0.0f, 0.5f, 0.5f, 1.0f));

    UFUNCTION(BlueprintCallable, Category = "Quorvin|Gadget", meta = (ToolTip = "Adds a bouncer with random parameters"))
    void AddRandomBouncer();

    /** Removes the newest block one of whose drawn positions covers Location (terminal cells); false when none does. */
    UFUNCTION(BlueprintCallable, Category = "Quorvin|Gadget")
    bool KillBouncerAtLocation(FIntPoint Location);

    const TArray<FQVBouncer>& GetBouncers() const { return Bouncers; }

    /** The blocks move once every this many ticks (0 and 1: every tick). */
    int32 FramesPerStep = 2;

protected:
    virtual bool OnTickStart_Implementation(float DeltaTime) override;
    virtual void OnRender_Implementation() override;

private:
    int32 FrameCounter = 0;
    TArray<FQVBouncer> Bouncers;
    int32 NextZIndex = 0;
};
